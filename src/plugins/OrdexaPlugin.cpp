/*
 * Loads a plug-in shared library, checks its identity export, and then copies the description the
 * library returns into owned strings and vectors, refusing counts that do not fit their arrays.
 * Look-ups go by category, then function name, with case ignored. An index pair maps to the export
 * "category_function", which is resolved in the library on each call. invoke checks the arguments
 * against the copied description and passes the library an array of value pointers. The library is
 * held through a shared_ptr that every call copies. ordexaPluginProgress carries plug-in progress
 * back to the program's display.
 */
#include "plugins/OrdexaPlugin.h"

#include "support/Progress.h"
#include "support/DynamicLibrary.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <cmath>

namespace ordexa {

// Holding the library in a struct behind a shared_ptr lets calls share ownership of it and keeps
// TDynamicLibrary out of the header.
struct TOrdexaPlugin::Library {
    TDynamicLibrary library;
};

namespace {

// More entries than any description needs; a larger count is a broken description, not a
// reason to walk through memory.
constexpr std::int32_t kMaxEntries = 100000;

[[noreturn]] void badDescription(const std::string& detail) {
    throw EOrdexaPluginException("Plugin error - bad PluginInfo structure: " + detail);
}

// A count must lie within its array, and the array must be there when the count is not 0.
template <class T>
std::span<const T> checkedArray(std::int32_t count, const T* items, std::int32_t length, const std::string& what) {
    // The checks run in this order: a negative count, a count above the declared array length (or
    // a negative length), a count above kMaxEntries, and a null array. For example, count 3 with
    // length 2 is refused.
    if (count < 0)
        badDescription(what + " count " + formatInt(count) + " is negative");
    if (length < 0 || count > length)
        badDescription(what + " count " + formatInt(count) + " exceeds the " + formatInt(length) +
                       " entries of its array");
    if (count > kMaxEntries)
        badDescription(what + " count " + formatInt(count) + " is too large");
    if (count > 0 && !items)
        badDescription(what + " array is missing");
    // The span points into the library's memory, which is why copyDescription copies every entry
    // out of it before returning.
    return {items, std::size_t(count)};
}

TPluginInfo copyDescription(const OrdexaPluginInfo& src) {
    // The version is checked before any other field is read, so a description of another interface
    // version is refused before its fields are used.
    if (src.abiVersion != ORDEXA_PLUGIN_ABI_VERSION)
        throw EOrdexaPluginException("Plugin error - unsupported interface version " + formatInt(src.abiVersion) +
                                     " (this program speaks version " + formatInt(ORDEXA_PLUGIN_ABI_VERSION) + ")");
    // Every text is turned into a std::string through pluginText, so the copied description keeps
    // no pointer into the library.
    TPluginInfo info{pluginText(src.ID), pluginText(src.name), pluginText(src.hint), {}};
    for (const OrdexaFuncTypeInfo& t : checkedArray(src.typeCount, src.types.items, src.types.length, "category")) {
        TFuncTypeInfo type{pluginText(t.ID), {}};
        // The label carries the category ID into the error text, for example "function of category
        // "X" count 5 exceeds the 2 entries of its array".
        const std::string where = "function of category \"" + type.ID + "\"";
        for (const OrdexaFuncInfo& f : checkedArray(t.funcCount, t.funcs.items, t.funcs.length, where)) {
            TFuncInfo func{pluginText(f.name), pluginText(f.hint), {}};
            const std::string of = "parameter of function \"" + func.name + "\"";
            for (const OrdexaPrmInfo& p : checkedArray(f.prmCount, f.prms.items, f.prms.length, of))
                func.prms.push_back({pluginText(p.name), pluginText(p.hint), p.varType,
                                     getPrmValue(p.defaultValue, p.varType), p.flags});
            type.funcs.push_back(std::move(func));
        }
        info.types.push_back(std::move(type));
    }
    return info;
}

std::string exportName(const TFuncTypeInfo& type, const TFuncInfo& func) {
    // For example, category "Operation" and function "Add" give the export "Operation_Add", with
    // the case as the description spells it even though look-ups ignore case.
    return type.ID + "_" + func.name;
}

void checkArguments(const std::string& function, const TFuncInfo& func, std::span<const TPluginArg> args) {
    const std::string named = "Plugin function \"" + function + "\"";
    // The count is checked before any type. Then each argument must match its parameter's type
    // exactly and carry a non-null value, and errors name the parameter by its 1-based position.
    if (args.size() != func.prms.size())
        throw EOrdexaPluginException(named + " takes " + formatInt(static_cast<long long>(func.prms.size())) + " parameters, " +
                                     formatInt(static_cast<long long>(args.size())) + " given");
    for (std::size_t i = 0; i < args.size(); ++i) {
        const TPrmsInfo& p = func.prms[i];
        const std::string parameter = named + ": parameter " + formatInt(static_cast<long long>(i + 1)) + " \"" + p.name + "\"";
        if (args[i].varType != p.varType)
            throw EOrdexaPluginException(parameter + " is " + VarTypeToString(p.varType) + ", " +
                                         VarTypeToString(args[i].varType) + " given");
        if (!args[i].value)
            throw EOrdexaPluginException(parameter + " has no value");
    }
}

} // namespace

TOrdexaPlugin::TOrdexaPlugin(const std::filesystem::path& pluginFileName)
    : FLibraryHandle(std::make_shared<Library>()), FPluginFileName(pluginFileName) {
    TDynamicLibrary& lib = FLibraryHandle->library;
    if (!lib.load(pluginFileName))
        throw EOrdexaPluginException("Error loading plugin library \"" + pluginFileName.string() + "\"\n" +
                                     lib.loadError());
    // Every failure below leaves through the exception: the handle goes with it, unloading the library.
    const auto pluginID = lib.function<OrdexaPluginIDFunc>("OrdexaPluginID");
    if (!pluginID)
        throw EOrdexaPluginException("Not Ordexa Plugin Library");
    // The identifier is compared with ASCII case ignored.
    const std::string id = pluginText(pluginID());
    if (!sameTextAscii(id, ORDEXA_PLUGIN_ID))
        throw EOrdexaPluginException("Bad Ordexa Plugin Identifier (\"" + id + "\")");
    const auto getInfo = lib.function<OrdexaGetPluginInfoFunc>("GetPluginInfo");
    if (!getInfo)
        throw EOrdexaPluginException("Plugin error - missing GetPluginInfo function");
    const OrdexaPluginInfo* info = getInfo();
    if (!info)
        throw EOrdexaPluginException("Plugin error - empty PluginInfo structure");
    // If the copy throws, the constructor fails and the handle goes with it, unloading the
    // library. The name is set only after a good copy.
    FPluginInfo = copyDescription(*info);
    FPluginName = FPluginInfo.ID;
}

TOrdexaPlugin::~TOrdexaPlugin() = default;

int TOrdexaPlugin::getCategoryIndex(std::string_view category) const {
    for (std::size_t i = 0; i < FPluginInfo.types.size(); ++i)
        if (sameTextAscii(FPluginInfo.types[i].ID, category))
            return int(i);
    return -1;
}

int TOrdexaPlugin::getFunctionIndex(int categoryIndex, std::string_view functionName) const {
    // A -1 from getCategoryIndex arrives here and is returned unchanged, so an unknown category
    // gives -1 and an unknown function gives -2.
    if (categoryIndex < 0 || categoryIndex >= int(FPluginInfo.types.size()))
        return -1;
    const auto& funcs = FPluginInfo.types[std::size_t(categoryIndex)].funcs;
    for (std::size_t i = 0; i < funcs.size(); ++i)
        if (sameTextAscii(funcs[i].name, functionName))
            return int(i);
    return -2;
}

int TOrdexaPlugin::getFunctionIndex(std::string_view category, std::string_view functionName) const {
    return getFunctionIndex(getCategoryIndex(category), functionName);
}

bool TOrdexaPlugin::hasFunction(std::string_view category, std::string_view functionName) const {
    // Both negative codes count as absent.
    return getFunctionIndex(category, functionName) >= 0;
}

OrdexaPluginFunction TOrdexaPlugin::loadFunction(int categoryIndex, int functionIndex) const {
    // The bounds check turns the negative codes from the look-ups into a null result instead of an
    // out-of-range index.
    if (categoryIndex < 0 || categoryIndex >= int(FPluginInfo.types.size()) || functionIndex < 0 ||
        functionIndex >= int(FPluginInfo.types[std::size_t(categoryIndex)].funcs.size()))
        return nullptr;
    const TFuncTypeInfo& type = FPluginInfo.types[std::size_t(categoryIndex)];
    const std::string name = exportName(type, type.funcs[std::size_t(functionIndex)]);
    // The export is looked up in the library on every call; nothing is cached.
    return FLibraryHandle->library.function<OrdexaPluginFunction>(name.c_str());
}

OrdexaPluginFunction TOrdexaPlugin::loadFunction(std::string_view category, std::string_view functionName) const {
    const int c = getCategoryIndex(category);
    return loadFunction(c, getFunctionIndex(c, functionName));
}

int TOrdexaPlugin::invoke(int categoryIndex, int functionIndex, std::span<const TPluginArg> args) const {
    // The call keeps its own reference to the library: no unload while it runs.
    const std::shared_ptr<Library> keepLoaded = FLibraryHandle;
    const OrdexaPluginFunction function = loadFunction(categoryIndex, functionIndex);
    if (!function)
        return -1;
    const TFuncTypeInfo& type = FPluginInfo.types[std::size_t(categoryIndex)];
    const TFuncInfo& func = type.funcs[std::size_t(functionIndex)];
    // Arguments are checked only after the export is found, so a missing export returns -1 without
    // checking them.
    checkArguments(exportName(type, func), func, args);
    std::vector<void*> pointers;
    pointers.reserve(args.size());
    for (const TPluginArg& a : args)
        pointers.push_back(a.value);
    // The second argument is the highest index: three arguments pass 2, and none pass -1.
    return function(pointers.data(), std::int32_t(pointers.size()) - 1);
}

int TOrdexaPlugin::invokeOperation(std::string_view name, std::span<const TPluginArg> args) const {
    // Without an "Operation" category, c is -1, so loadFunction returns null and invoke returns
    // -1.
    const int c = getCategoryIndex("Operation");
    return invoke(c, getFunctionIndex(c, name), args);
}

void TOrdexaPlugin::SetProgressProc(OrdexaProgressProc proc) const {
    // The export is optional; when the library lacks it, nothing happens.
    if (const auto set = FLibraryHandle->library.function<OrdexaSetProgressProcFunc>("SetProgressProc"))
        set(proc);
}

extern "C" int32_t ordexaPluginProgress(double fraction, const char* source, const char* message) {
    IProgress& progress = currentProgress();
    progress.ProgressCaption(pluginText(source) + " " + pluginText(message));
    // A NaN or infinite fraction shows as 0%, and 0.25 shows as 25.
    const double percent = std::isfinite(fraction) ? fraction * 100 : 0;
    // A 1 tells the plug-in that the user asked to stop.
    return isUserBreak(progress.FitEvent(percent)) ? 1 : 0;
}

} // namespace ordexa
