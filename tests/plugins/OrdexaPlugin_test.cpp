// The plug-in loader against test plug-ins built in the tree: every refusal with its own text and
// the library unloaded, the copied description, look-ups, checked calls, progress, and no unload
// while a call runs.
#include "support/Progress.h"
#include "plugins/OrdexaPlugin.h"

#include <gtest/gtest.h>

#include "FakeVendorLibraries.h"
#include "TestHelpers.h"

#include <dlfcn.h>

#include <chrono>
#include <string>
#include <thread>

namespace ordexa {
namespace {

// ORDEXA_FAKE_PLUGIN_DIR is a compile definition, so each module name becomes an absolute path
// ending in ".so".
std::string fakePlugin(const std::string& name) {
    return std::string(ORDEXA_FAKE_PLUGIN_DIR) + "/" + name + ".so";
}

bool isLoaded(const std::string& path) {
    // RTLD_NOLOAD returns a handle only if the library is already loaded and never loads it;
    // dlclose drops the reference this call added.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return false;
    ::dlclose(h);
    return true;
}

// The plug-in is built and destroyed inside the try, and the exception text is returned;
// "(loaded)" means no exception was thrown.
std::string loadError(const std::string& path) {
    try {
        TOrdexaPlugin plugin(path);
    } catch (const EOrdexaPluginException& e) {
        return e.what();
    }
    return "(loaded)";
}

// Each module is fake_plugin.cpp built with one fault define. isLoaded after each refusal shows
// that the loader unloaded the library again.
TEST(OrdexaPluginLoad, EveryFaultHasItsOwnTextAndLeavesNothingLoaded) {
    struct Case {
        std::string module;
        std::string message;
    };
    const Case cases[] = {
        {"fake_plugin_no_id", "Not Ordexa Plugin Library"},
        {"fake_plugin_hyphen_id", "Bad Ordexa Plugin Identifier (\"ordexa-plugin\")"},
        {"fake_plugin_no_info", "Plugin error - missing GetPluginInfo function"},
        {"fake_plugin_null_info", "Plugin error - empty PluginInfo structure"},
        {"fake_plugin_bad_types",
         "Plugin error - bad PluginInfo structure: category count 3 exceeds the 2 entries of its array"},
        {"fake_plugin_bad_funcs", "Plugin error - bad PluginInfo structure: function of category \"Operation\" "
                                  "count 4 exceeds the 3 entries of its array"},
        {"fake_plugin_bad_prms",
         "Plugin error - bad PluginInfo structure: parameter of function \"Echo\" count -1 is negative"},
        {"fake_plugin_old_abi", "Plugin error - unsupported interface version 0 (this program speaks version 1)"},
    };
    for (const Case& c : cases) {
        const std::string path = fakePlugin(c.module);
        EXPECT_EQ(loadError(path), c.message) << c.module;
        EXPECT_FALSE(isLoaded(path)) << c.module;
    }
}

TEST(OrdexaPluginLoad, MissingOrRelativeFilesAreNotLoaded) {
    test::TempFolder folder("plugin");
    const std::string missing = (folder / "nothing.so").string();
    // rfind with position 0 checks only that the message starts with this text.
    EXPECT_EQ(loadError(missing).rfind("Error loading plugin library \"" + missing + "\"", 0), 0u);
    // A bare name would be searched for by the system loader: refused before that.
    EXPECT_EQ(loadError("fake_plugin.so").rfind("Error loading plugin library \"fake_plugin.so\"", 0), 0u);
    // Neither refused attempt may have loaded the in-tree library.
    EXPECT_FALSE(isLoaded(fakePlugin("fake_plugin")));
}

TEST(OrdexaPluginLoad, DescriptionIsCopiedWithNullTextsAsEmpty) {
    TOrdexaPlugin plugin(fakePlugin("fake_plugin")); // its ID differs only in letter case
    const TPluginInfo& info = plugin.info();
    EXPECT_EQ(plugin.pluginName(), "fake");
    EXPECT_EQ(info.name, "Fake plug-in");
    EXPECT_EQ(info.hint, "");
    ASSERT_EQ(info.types.size(), 2u);
    EXPECT_EQ(info.types[0].ID, "Operation");
    ASSERT_EQ(info.types[0].funcs.size(), 3u);
    const TFuncInfo& echo = info.types[0].funcs[0];
    EXPECT_EQ(echo.name, "Echo");
    ASSERT_EQ(echo.prms.size(), 2u);
    EXPECT_EQ(echo.prms[0].name, "value");
    EXPECT_EQ(VarTypeToString(echo.prms[0].varType), "Integer");
    EXPECT_EQ(pluginValueText(echo.prms[0].defaultValue), "7");
    EXPECT_EQ(FlagsToString(echo.prms[1].flags), "OUT");
    EXPECT_EQ(pluginValueText(echo.prms[1].defaultValue), "");
    // funcs[2] is Missing, whose parameter has a null hint and a string default.
    const TPrmsInfo& text = info.types[0].funcs[2].prms[0];
    EXPECT_EQ(text.hint, "");
    EXPECT_EQ(pluginValueText(text.defaultValue), "seven");
    EXPECT_EQ(FlagsToString(text.flags), "IN+OUT");
    // The Calc category's function has null name and hint texts, which are copied as empty
    // strings.
    EXPECT_EQ(info.types[1].funcs[0].name, "");
    EXPECT_EQ(info.types[1].funcs[0].hint, "");
}

TEST(OrdexaPluginLookup, IndexesAndExports) {
    TOrdexaPlugin plugin(fakePlugin("fake_plugin"));
    // Category names are matched regardless of letter case; an unknown category gives -1.
    EXPECT_EQ(plugin.getCategoryIndex("operation"), 0);
    EXPECT_EQ(plugin.getCategoryIndex("CALC"), 1);
    EXPECT_EQ(plugin.getCategoryIndex("Other"), -1);
    EXPECT_EQ(plugin.getFunctionIndex(0, "echo"), 0);
    // An unknown function in a known category gives -2, not -1.
    EXPECT_EQ(plugin.getFunctionIndex(0, "Nothing"), -2);
    EXPECT_EQ(plugin.getFunctionIndex(2, "Echo"), -1); // the category count itself
    EXPECT_EQ(plugin.getFunctionIndex(-1, "Echo"), -1);
    EXPECT_EQ(plugin.getFunctionIndex("Other", "Echo"), -1);
    EXPECT_TRUE(plugin.hasFunction("OPERATION", "block"));
    EXPECT_FALSE(plugin.hasFunction("Operation", "Nothing"));
    EXPECT_NE(plugin.loadFunction("Operation", "Echo"), nullptr);
    EXPECT_EQ(plugin.loadFunction("Operation", "Missing"), nullptr); // described, not exported
    // Index 3 is one past Operation's three functions.
    EXPECT_EQ(plugin.loadFunction(0, 3), nullptr);
}

// Records every percent and caption it receives and answers each progress event with the scripted
// answer.
class ScriptedProgress : public IProgress {
public:
    ProgressAnswer answer = ProgressAnswer::Continue;
    std::vector<double> percents;
    std::vector<std::string> captions;
    ProgressAnswer FitEvent(double percent) override {
        percents.push_back(percent);
        return answer;
    }
    void ProgressCaption(const std::string& text) override { captions.push_back(text); }
};

TEST(OrdexaPluginCall, ArgumentsAreCheckedAgainstTheDescriptionBeforeTheCall) {
    TOrdexaPlugin plugin(fakePlugin("fake_plugin"));
    std::int32_t value = 21;
    double result = 0;
    const TPluginArg good[] = {{ORDEXA_VT_INTEGER, &value}, {ORDEXA_VT_DOUBLE, &result}};
    // Echo doubles the value: 21 becomes 42 in result.
    EXPECT_EQ(plugin.invokeOperation("Echo", good), 0);
    EXPECT_EQ(result, 42);

    // Returns the exception text, or "(called)" when the call went through.
    auto error = [&](std::span<const TPluginArg> args) {
        try {
            plugin.invokeOperation("echo", args);
        } catch (const EOrdexaPluginException& e) {
            return std::string(e.what());
        }
        return std::string("(called)");
    };
    const TPluginArg tooFew[] = {{ORDEXA_VT_INTEGER, &value}};
    EXPECT_EQ(error(tooFew), "Plugin function \"Operation_Echo\" takes 2 parameters, 1 given");
    const TPluginArg wrongType[] = {{ORDEXA_VT_DOUBLE, &result}, {ORDEXA_VT_DOUBLE, &result}};
    EXPECT_EQ(error(wrongType), "Plugin function \"Operation_Echo\": parameter 1 \"value\" is Integer, Double given");
    const TPluginArg noValue[] = {{ORDEXA_VT_INTEGER, &value}, {ORDEXA_VT_DOUBLE, nullptr}};
    EXPECT_EQ(error(noValue), "Plugin function \"Operation_Echo\": parameter 2 \"result\" has no value");

    // Neither an unknown function nor a described one without an export throws; both return -1.
    // Missing's single string argument passes the check first.
    EXPECT_EQ(plugin.invokeOperation("Unknown", good), -1);
    std::string text = "x";
    const char* textPointer = text.c_str();
    const TPluginArg missingArgs[] = {{ORDEXA_VT_STRING, &textPointer}};
    EXPECT_EQ(plugin.invokeOperation("Missing", missingArgs), -1);
}

TEST(OrdexaPluginCall, ProgressReachesTheDisplayAndAStopReachesThePlugin) {
    TOrdexaPlugin plugin(fakePlugin("fake_plugin"));
    // The loader's callback goes to the plug-in, which Echo then calls with 0.5, "fake" and
    // "echo"; the display receives 50 and the caption "fake echo".
    plugin.SetProgressProc(&ordexaPluginProgress);
    ScriptedProgress progress;
    ProgressScope scope(progress);
    std::int32_t value = 1;
    double result = 0;
    const TPluginArg args[] = {{ORDEXA_VT_INTEGER, &value}, {ORDEXA_VT_DOUBLE, &result}};
    EXPECT_EQ(plugin.invokeOperation("Echo", args), ORDEXA_RESULT_OK);
    EXPECT_EQ(progress.percents, std::vector<double>{50});
    EXPECT_EQ(progress.captions, std::vector<std::string>{"fake echo"});
    progress.answer = ProgressAnswer::UserBreak; // Escape pressed
    result = 0;
    // A break answer makes the callback return nonzero, so Echo returns STOPPED before it writes
    // result, which stays 0.
    EXPECT_EQ(plugin.invokeOperation("Echo", args), ORDEXA_RESULT_STOPPED);
    EXPECT_EQ(result, 0);
}

TEST(OrdexaPluginCall, NoUnloadWhileACallRuns) {
    const std::string path = fakePlugin("fake_plugin");
    auto plugin = std::make_unique<TOrdexaPlugin>(path);
    // A second handle to the copy that is already loaded gives access to the control exports;
    // closing it at once leaves the plug-in's own reference in place.
    void* controls = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(controls, nullptr);
    const auto release = reinterpret_cast<void (*)()>(::dlsym(controls, "fake_plugin_release"));
    const auto blocking = reinterpret_cast<bool (*)()>(::dlsym(controls, "fake_plugin_blocking"));
    ::dlclose(controls);
    ASSERT_TRUE(release && blocking);

    int result = 0;
    std::thread call([&] { result = plugin->invokeOperation("Block", {}); });
    // Waits until Operation_Block is running, so that the reset below happens mid-call.
    while (!blocking())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    plugin.reset(); // the plug-in object goes while its function runs
    // The library must still be loaded while its function runs.
    EXPECT_TRUE(isLoaded(path));
    release();
    call.join();
    EXPECT_EQ(result, 42);
    // Once the call has returned 42, the last reference is gone and the library is unloaded.
    EXPECT_FALSE(isLoaded(path));
}

TEST(PluginValues, TypeNamesFlagsAndValueTexts) {
    const std::pair<std::uint16_t, const char*> names[] = {
        {2, "Smallint"}, {3, "Integer"}, {4, "Single"}, {5, "Double"}, {6, "Currency"},  {7, "Date"},
        {8, "OleStr"},   {11, "Boolean"}, {16, "ShortInt"}, {17, "Byte"}, {18, "Word"}, {19, "LongWord"},
        {20, "Int64"},   {256, "String"}, {ORDEXA_VT_WAVE2D, "Wave2d"}, {99, "Unknown type 99"},
    };
    for (auto [type, name] : names)
        EXPECT_EQ(VarTypeToString(type), name);
    EXPECT_EQ(FlagsToString(0), "");
    EXPECT_EQ(FlagsToString(1), "IN");
    // 1 gives IN and 3 gives IN+OUT.
    EXPECT_EQ(FlagsToString(3), "IN+OUT");

    const std::int64_t currency = 12345678;
    const std::int16_t yes = -1;
    const std::int8_t small = -5;
    const float single = 0.5f;
    double data[1] = {0};
    const OrdexaWave2DRecord record{100, 50, data, 0, 1, 0, 1};
    // 12345678 is shown as 1234.5678, four decimal places.
    EXPECT_EQ(pluginValueText(getPrmValue(&currency, ORDEXA_VT_CURRENCY)), "1234.5678");
    // A boolean -1 is shown as True.
    EXPECT_EQ(pluginValueText(getPrmValue(&yes, ORDEXA_VT_BOOLEAN)), "True");
    EXPECT_EQ(pluginValueText(getPrmValue(&small, ORDEXA_VT_SHORTINT)), "-5");
    EXPECT_EQ(pluginValueText(getPrmValue(&single, ORDEXA_VT_SINGLE)), "0.5");
    // The record's first two fields, 100 and 50, appear as the size.
    EXPECT_EQ(pluginValueText(getPrmValue(&record, ORDEXA_VT_WAVE2D)), "Wave2D[100x50]");
    EXPECT_EQ(pluginValueText(TWave2DVariant{}), "Wave2D[NULL]");
    // A null pointer and the unknown type 99 both give an empty text.
    EXPECT_EQ(pluginValueText(getPrmValue(nullptr, ORDEXA_VT_DOUBLE)), "");
    EXPECT_EQ(pluginValueText(getPrmValue(&currency, 99)), "");
}

} // namespace
} // namespace ordexa
