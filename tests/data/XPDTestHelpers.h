#pragma once
// What the scan suites share: the fixtures, a loaded scan, scripted load options and answers.
#include "data/LoadOptions.h"
#include "support/Progress.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ordexa::test {

inline std::filesystem::path scanFixture(const std::string& name) {
    return std::filesystem::path(test::fixtures()) / "scans" / name;
}

// One hand-written file of each scan kind, for suites that run over all of them; a case is named
// after its file ("mcmapxpd").
inline auto everyScanKindFile() {
    return ::testing::Values("map-acq.xpd", "edac-map.xpd", "cis.xpd", "mc-map.xpd", "mc-seq.xpd",
                             "time-seq.xpd");
}
inline std::string scanFileCaseName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    std::erase_if(name, [](char c) { return c == '-' || c == '.'; });
    return name;
}

// A scan file, text or binary, read into a new scan.
inline std::unique_ptr<TXPD> openScan(const std::filesystem::path& file) {
    auto scan = std::make_unique<TXPD>();
    scan->loadFromFile(file);
    return scan;
}

class ScriptedLoadOptions : public ILoadOptions {
public:
    bool loadForm = true;
    bool copyForm = false;
    const TXPD* shown = nullptr;
    bool loadXPDFormData() const override { return loadForm; }
    bool copyXPDFormData() const override { return copyForm; }
    const TXPD* displayedScan() const override { return shown; }
};

// Answers Yes/No questions and text questions from scripts, and records what was asked.
class ScriptedPrompter : public IPrompter {
public:
    bool yesNo = false;
    std::string text; // the answer to a text question; empty: keep the offered text
    bool cancelText = false;
    std::vector<std::string> questions;

    bool askYesNo(const std::string& q, PromptKind) override {
        questions.push_back(q);
        return yesNo;
    }
    void showMessage(const std::string&, PromptKind) override {}
    bool askText(const std::string& caption, const std::string& prompt, std::string& value) override {
        questions.push_back(caption + "|" + prompt + "|" + value);
        if (cancelText)
            return false;
        if (!text.empty())
            value = text;
        return true;
    }
};

} // namespace ordexa::test
