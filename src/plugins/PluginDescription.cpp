/*
 * Turns a loaded plug-in's description into text: multi-line node texts for the browser and
 * tab-separated lines for a listing. The listing walks the plug-in, then each category's
 * functions, then each function's parameters, and writes one line for each. Names, hints, the file
 * name and the default value pass through flat, so a tab or line break inside them cannot split a
 * field or a line. Type names, flags and default-value texts come from the PluginValue helpers.
 */
#include "plugins/PluginDescription.h"


namespace ordexa {

namespace {

// Each CR, LF and tab becomes a blank, so "a\tb\nc" becomes "a b c"; the length is unchanged.
std::string flat(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return text;
}

// Two uppercase hex digits, high nibble first: 0x03 gives "03" and 0xA5 gives "A5".
std::string hexByte(std::uint8_t value) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 15]};
}

} // namespace

std::string pluginNodeText(const TPluginInfo& info) {
    return info.ID + "\r\n" + info.name + "\r\n" + info.hint;
}

std::string categoryNodeText(const TFuncTypeInfo& type) {
    return type.ID;
}

std::string functionNodeText(const TFuncInfo& func) {
    return func.hint;
}

std::string parameterNodeText(const TPrmsInfo& prm) {
    return prm.hint + "\r\nType:  " + VarTypeToString(prm.varType) + "\r\nFlags: 0x" + hexByte(prm.flags) + " (" +
           FlagsToString(prm.flags) + ")" + "\r\nDefault Value = " + pluginValueText(prm.defaultValue);
}

void listPlugin(const TOrdexaPlugin& plugin, std::ostream& out) {
    const TPluginInfo& info = plugin.info();
    out << "plugin\t" << flat(plugin.fileName().string()) << "\t" << flat(info.ID) << "\t" << flat(info.name) << "\t"
        << flat(info.hint) << "\n";
    for (const TFuncTypeInfo& type : info.types)
        for (const TFuncInfo& func : type.funcs) {
            out << "function\t" << flat(type.ID) << "\t" << flat(func.name) << "\t" << flat(func.hint) << "\n";
            // Each parameter line repeats the category and function, so the line can be read on
            // its own.
            for (const TPrmsInfo& prm : func.prms)
                out << "parameter\t" << flat(type.ID) << "\t" << flat(func.name) << "\t" << flat(prm.name) << "\t"
                    << VarTypeToString(prm.varType) << "\t" << FlagsToString(prm.flags) << "\t"
                    << flat(pluginValueText(prm.defaultValue)) << "\t" << flat(prm.hint) << "\n";
        }
}

void listPluginError(const std::filesystem::path& file, const std::string& message, std::ostream& out) {
    out << "error\t" << flat(file.string()) << "\t" << flat(message) << "\n";
}

} // namespace ordexa
