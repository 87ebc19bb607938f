#pragma once
// A core context in a temporary settings folder with a workspace on it, for the workspace suites.
#include "TestHelpers.h"
#include "context/CoreContext.h"
#include "support/AppFolders.h"
#include "support/TextLines.h"
#include "workspace/Workspace.h"

#include <filesystem>
#include <memory>

namespace ordexa::test {

class WorkspaceFixture : public testing::Test {
protected:
    WorkspaceFixture() {
        std::filesystem::create_directories(temp_ / "config");
        // No demo catalogue: its "gauss" would take the place of the documents' built-in Gauss peak.
        writeFileAtomic(temp_ / "config" / "CustomCurves.ini", "' no custom curves\r\n");
        AppFolders folders;
        folders.exeDir = withTrailingSeparator(executablePath().parent_path());
        folders.configDir = withTrailingSeparator(temp_ / "config");
        folders.commonDir = withTrailingSeparator(temp_ / "data");
        folders.configResolved = folders.commonResolved = true;
        core_ = std::make_unique<CoreContext>(folders, CoreRole::Batch);
        workspace_ = std::make_unique<TWorkspace>(*core_);
    }
    ~WorkspaceFixture() override {
        workspace_.reset();
        core_->finish();
    }

    std::filesystem::path file(const std::string& name) const { return temp_ / name; }

    TempFolder temp_{"workspace"};
    std::unique_ptr<CoreContext> core_;
    std::unique_ptr<TWorkspace> workspace_;
    TWorkspace& ws() { return *workspace_; }
};

inline const std::filesystem::path kRegionFixture = std::filesystem::path(test::fixtures()) / "regions" / "c1s.xps";
inline const std::filesystem::path kDocumentFixture = std::filesystem::path(test::fixtures()) / "documents" / "nested.exp";

} // namespace ordexa::test
