/*
 * Builds as plain strings the three texts through which the desktop knows the program: a desktop
 * entry whose Exec line runs the given command followed by %F, a shared-mime-info package that
 * names the three document types by their file patterns, and a small SVG icon. Only the Exec line
 * varies; the other texts are fixed.
 */
#include "ui/logic/DesktopIntegration.h"

namespace ordexa {

namespace {
// Exec keys quote a path with blanks or special characters.
std::string quoteExec(const std::string& exec) {
    // A command with no blank, tab, double quote, apostrophe, backslash, dollar or backquote goes
    // in unquoted; any one of them puts the whole command in double quotes, so /opt/my app comes
    // out as "/opt/my app".
    if (exec.find_first_of(" \t\"'\\$`") == std::string::npos)
        return exec;
    std::string out = "\"";
    for (char c : exec) {
        // Two backslash characters go in before each of these four characters: one escapes the
        // character inside the quotes, and the entry's string values escape that backslash once
        // more.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += "\\\\";
        out += c;
    }
    return out + "\"";
}
} // namespace

std::string desktopEntryText(const std::string& exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Ordexa\n"
           "GenericName=Electron spectroscopy\n"
           "Comment=Scientific data measurement and processing\n"
           "Exec=" +
           quoteExec(exec) +
           " %F\n"
           "Icon=ordexa\n"
           "Terminal=false\n"
           "Categories=Education;Science;Physics;DataVisualization;Qt;\n"
           "MimeType=application/x-ordexa-experiment;application/x-ordexa-region;application/"
           "x-ordexa-scan;\n";
}

std::string mimeInfoText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-ordexa-experiment\">\n"
           "    <comment>Experiment file of Ordexa application</comment>\n"
           "    <sub-class-of type=\"text/plain\"/>\n"
           "    <icon name=\"ordexa\"/>\n"
           "    <glob pattern=\"*.exp\"/>\n"
           "  </mime-type>\n"
           "  <mime-type type=\"application/x-ordexa-region\">\n"
           "    <comment>XPS Region file of Ordexa application</comment>\n"
           "    <sub-class-of type=\"text/plain\"/>\n"
           "    <icon name=\"ordexa\"/>\n"
           "    <glob pattern=\"*.xps\"/>\n"
           "  </mime-type>\n"
           "  <mime-type type=\"application/x-ordexa-scan\">\n"
           "    <comment>XPD file of Ordexa application</comment>\n"
           "    <icon name=\"ordexa\"/>\n"
           "    <glob pattern=\"*.xpd\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string programIconSvg() {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
           "  <rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"10\" fill=\"#1c3f7a\"/>\n"
           "  <path d=\"M8 50 L20 48 L26 44 L30 20 L34 44 L40 47 L46 38 L49 46 L56 49\" fill=\"none\" "
           "stroke=\"#ffd84a\" stroke-width=\"3.5\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n"
           "  <line x1=\"8\" y1=\"54\" x2=\"56\" y2=\"54\" stroke=\"#ffffff\" stroke-width=\"2\"/>\n"
           "</svg>\n";
}

} // namespace ordexa
