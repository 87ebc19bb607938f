#pragma once
// TOrdexaPlugin: one loaded plug-in library with a checked copy of its description, the look-up of
// its functions by category and name, and calls checked against the description.
#include "plugins/OrdexaPluginAbi.h"
#include "plugins/PluginValue.h"
#include "support/Errors.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class EOrdexaPluginException : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

struct TPrmsInfo {
    std::string name;
    std::string hint;
    std::uint16_t varType = 0;
    TPluginValue defaultValue;
    std::uint8_t flags = 0;
};

struct TFuncInfo {
    std::string name;
    std::string hint;
    std::vector<TPrmsInfo> prms;
};

struct TFuncTypeInfo {
    std::string ID;
    std::vector<TFuncInfo> funcs;
};

struct TPluginInfo {
    std::string ID;
    std::string name;
    std::string hint;
    std::vector<TFuncTypeInfo> types;
};

// One argument of a call: the parameter type the caller means and a pointer to the value.
struct TPluginArg {
    std::uint16_t varType = 0;
    void* value = nullptr;
};

class TOrdexaPlugin {
public:
    // Loads the library at an absolute path and copies its description; EOrdexaPluginException
    // with the reason otherwise, the library unloaded again.
    explicit TOrdexaPlugin(const std::filesystem::path& pluginFileName);
    ~TOrdexaPlugin();
    TOrdexaPlugin(const TOrdexaPlugin&) = delete;
    TOrdexaPlugin& operator=(const TOrdexaPlugin&) = delete;

    const TPluginInfo& info() const { return FPluginInfo; }
    const std::filesystem::path& fileName() const { return FPluginFileName; }
    // The description's ID.
    const std::string& pluginName() const { return FPluginName; }

    // Index of the first category with that ID (case ignored); -1 when none.
    int getCategoryIndex(std::string_view category) const;
    // -1 for a category index outside the categories, -2 for an unknown name (case ignored).
    int getFunctionIndex(int categoryIndex, std::string_view functionName) const;
    int getFunctionIndex(std::string_view category, std::string_view functionName) const;
    bool hasFunction(std::string_view category, std::string_view functionName) const;
    // The export category ID + "_" + function name; null when the library has none.
    OrdexaPluginFunction loadFunction(int categoryIndex, int functionIndex) const;
    OrdexaPluginFunction loadFunction(std::string_view category, std::string_view functionName) const;

    // Calls a described function. The arguments must match its parameters in number and type
    // (EOrdexaPluginException before the call otherwise); returns the function's result, or -1
    // when the library does not export it.
    int invoke(int categoryIndex, int functionIndex, std::span<const TPluginArg> args) const;
    // invoke for the function `name` of category "Operation"; -1 when there is none.
    int invokeOperation(std::string_view name, std::span<const TPluginArg> args) const;

    // Hands the progress callback to the library when it exports "SetProgressProc".
    void SetProgressProc(OrdexaProgressProc proc) const;

private:
    struct Library;
    // Shared with every call in progress, so that the library stays loaded until the last call
    // returns even when the plug-in object goes first.
    std::shared_ptr<Library> FLibraryHandle;
    TPluginInfo FPluginInfo;
    std::filesystem::path FPluginFileName;
    std::string FPluginName;
};

// The program's progress callback for plug-ins: fraction·100 to the current progress display,
// source and message as its caption; non-zero when the user asked to stop.
extern "C" int32_t ordexaPluginProgress(double fraction, const char* source, const char* message);

} // namespace ordexa
