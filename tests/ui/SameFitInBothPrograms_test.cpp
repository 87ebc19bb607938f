// ordexa-cli and the window start the core the same way from the same settings folder, so a model
// with a custom curve from CustomCurves.ini fits to the same coefficients in the batch tool as in the
// window's process.
#include "context/CoreContext.h"
#include "workspace/Workspace.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "ui/MainWindow.h"
#include "ui/RegionView.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "TestHelpers.h"
#include "ui/QtTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

// XDG_CONFIG_HOME and XDG_DATA_HOME point at `home` for the lifetime of the object.
class UserFolders {
public:
    explicit UserFolders(const fs::path& home) {
        for (int i = 0; i < 2; ++i) {
            if (const char* v = std::getenv(names_[i]))
                saved_[i] = v;
            ::setenv(names_[i], home.c_str(), 1);
        }
    }
    ~UserFolders() {
        for (int i = 0; i < 2; ++i)
            saved_[i] ? ::setenv(names_[i], saved_[i]->c_str(), 1) : ::unsetenv(names_[i]);
    }

private:
    const char* names_[2] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::optional<std::string> saved_[2];
};

// A Lorentzian on a constant, written as a custom curve: the fit has no closed-form derivatives for
// it, and the built-in names know nothing of it.
constexpr const char* kCurves = "CustomCurve lorbase      ' a Lorentzian on a constant\r\n"
                                "pos: 285, 280, 290\r\n"
                                "amp: 1000, 0, INF\r\n"
                                "wid: 1, 0.01, 10\r\n"
                                "base: 0\r\n"
                                "y = amp / (1 + sqr(2*(x-pos)/wid)) + base\r\n"
                                "area = amp*wid*Pi/2\r\n";

constexpr const char* kModel = "[Ordexa Fit settings]\r\n"
                               "PeakType lorbase\r\n"
                               "pos\t284.6\tFalse\t280\t290\t\r\n"
                               "amp\t900\tFalse\t0\tINF\t\r\n"
                               "wid\t1.4\tFalse\t0.01\t10\t\r\n"
                               "base\t30\tFalse\t-INF\tINF\t\r\n";

fs::path writeRegion(const fs::path& file) {
    TXPSRegion region;
    region.Title = "C 1s";
    region.AxisBind = true;
    for (int i = 0; i <= 120; ++i) {
        const double x = 290 - 0.1 * i;
        const double d = 2 * (x - 285.2) / 1.1;
        // A little ripple, so that the fit has a residual to carry.
        region.DispData.add(x, 1250 / (1 + d * d) + 40 + 3 * std::sin(7.0 * i));
    }
    region.DispData.setFullRange();
    region.EStart = 290;
    region.EEnd = 278;
    region.EStep = -0.1;
    region.saveToTxtFile(file);
    return file;
}

StringList tabFields(const std::string& line) {
    StringList fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

TXPSRegion* openedRegion(MainWindow& window) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        if (auto* view = qobject_cast<RegionView*>(window.currentView()))
            return &view->region();
    }
    return nullptr;
}

} // namespace

TEST(SameFitInBothPrograms, ACustomCurveModelFitsToTheSameCoefficients) {
    qtApp();
    TempFolder home("same-fit");
    const fs::path config = home / "Brindle" / "Ordexa";
    fs::create_directories(config);
    writeFileAtomic(config / "CustomCurves.ini", kCurves);
    const fs::path doc = writeRegion(home / "c1s.xps");
    const fs::path model = home / "lorbase.fit";
    writeFileAtomic(model, kModel);

    // The batch tool, as a script runs it.
    const CliResult cli = runCommandLine("XDG_CONFIG_HOME='" + home.path().string() + "' XDG_DATA_HOME='" +
                                         home.path().string() + "' " + test::cliProgram() + " fit '" + doc.string() +
                                         "' 'C 1s' --method lm --model '" + model.string() + "' 2>&1");
    ASSERT_EQ(cli.status, 0) << cli.out;
    const StringList lines = splitLines(cli.out);

    // The window's process: the core started as the program starts it, the document opened in the
    // window, the same engine on the region the window shows.
    UserFolders folders(home.path());
    CoreContext core;
    ASSERT_EQ(core.fit().customCurveNames, StringList{"lorbase"});
    ScriptedPrompter prompter;
    TWorkspace workspace(core);
    MainWindow window(workspace);
    window.setPrompter(&prompter);
    window.openFiles({QString::fromStdString(doc.string())}, 0, false);
    TXPSRegion* region = openedRegion(window);
    ASSERT_NE(region, nullptr);
    TFitRequest request;
    request.method = &levenbergMarquardtFitMethod();
    request.modelFile = model;
    const TFitResult result = workspace.fitRegion(*region, request).result;
    ASSERT_EQ(result.outcome, TFitOutcome::converged);
    TMultiPeakCurve& fitted = region->fitcurve;
    ASSERT_EQ(fitted.coefCount, 4);

    // Coefficient name, value and standard error, then chi2: the same text, digit for digit.
    ASSERT_GE(lines.size(), 5u) << cli.out;
    for (int g = 0; g < fitted.coefCount; ++g) {
        const StringList fields = tabFields(lines[std::size_t(g)]);
        ASSERT_GE(fields.size(), 3u) << lines[std::size_t(g)];
        EXPECT_EQ(fields[0], fitted.getCoefExp(g));
        EXPECT_EQ(fields[1], formatGeneral(*fitted.getCoef(g))) << fields[0];
        EXPECT_EQ(fields[2], formatGeneral(result.uncertainty->coef[std::size_t(g)].error)) << fields[0];
    }
    EXPECT_EQ(lines[4], "chi2\t" + formatGeneral(result.chi2));
    // And the fit found the peak that was put there.
    EXPECT_NEAR(*fitted.getCoef(0), 285.2, 0.01);
    window.setPrompter(nullptr);
}
