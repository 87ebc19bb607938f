#pragma once
// What the plug-in browser shows for each node of a plug-in's description, and the one-line listing
// of ordexa-cli.
#include "plugins/OrdexaPlugin.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace ordexa {

// ID, name and hint on three lines.
std::string pluginNodeText(const TPluginInfo& info);
// The category's ID.
std::string categoryNodeText(const TFuncTypeInfo& type);
// The function's hint.
std::string functionNodeText(const TFuncInfo& func);
// The hint, then "Type:", "Flags: 0x.. (...)" and "Default Value = " lines.
std::string parameterNodeText(const TPrmsInfo& prm);

// One tab-separated line per plug-in, function and parameter:
//   plugin    FILE  ID  NAME  HINT
//   function  CATEGORY  FUNCTION  HINT
//   parameter CATEGORY  FUNCTION  NAME  TYPE  FLAGS  DEFAULT  HINT
// Line breaks inside texts become blanks.
void listPlugin(const TOrdexaPlugin& plugin, std::ostream& out);
//   error     FILE  MESSAGE
void listPluginError(const std::filesystem::path& file, const std::string& message, std::ostream& out);

} // namespace ordexa
