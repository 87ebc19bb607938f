#pragma once
// The start of a window benchmark: the offscreen platform unless the caller chose one, the settings
// and side files of the run in a temporary folder of its own (the XDG folders point there, so that
// the user's own settings are neither read nor changed), then the application and the core context.
// The folder goes with the object, after the core has finished writing into it.
//
//   WindowBench bench(argc, argv, "scan-image");
//   TWorkspace workspace(bench.core());
//   MainWindow window(workspace);
#include "context/CoreContext.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

class WindowBench {
public:
    WindowBench(int& argc, char** argv, const std::string& tag) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        std::string pattern = "/tmp/ordexa-" + tag + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "no temporary folder %s\n", pattern.c_str());
            std::exit(1);
        }
        folder_ = pattern;
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder_.string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder_.string()));
        app_ = std::make_unique<QApplication>(argc, argv);
        core_ = std::make_unique<ordexa::CoreContext>();
    }
    ~WindowBench() {
        core_.reset();
        app_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    WindowBench(const WindowBench&) = delete;
    WindowBench& operator=(const WindowBench&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    ordexa::CoreContext& core() { return *core_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<ordexa::CoreContext> core_;
};
