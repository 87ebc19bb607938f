#include "ui/Application.h"

#include "acquisition/Analyzer.h"
#include "data/Startup.h"
#include "fitting/CurveCustom.h"
#include "support/Errors.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <memory>

namespace ordexa {

namespace {

// An error that escapes an event handler is reported and the program goes on.
class OrdexaApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), QStringLiteral("Ordexa"), QString::fromUtf8(e.what()));
        }
        return false;
    }
};

} // namespace

int runApplication(int argc, char** argv) {
    OrdexaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordexa"));
    QApplication::setOrganizationName(QStringLiteral("Brindle"));

    try {
        installCustomCurveLoader();
        registerAnalyzerStartup();
        dataInit();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Ordexa"),
                              QStringLiteral("Ordexa cannot start: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }

    int result = 0;
    {
        auto window = std::make_unique<MainWindow>();
        const QStringList args = QApplication::arguments();
        for (int i = 1; i < args.size(); ++i) {
            QString error;
            if (!window->showDataFile(QFileInfo(args[i]).absoluteFilePath(), &error))
                QMessageBox::warning(window.get(), QStringLiteral("Ordexa"), error);
        }
        window->show();
        result = app.exec();
    }

    try {
        dataFinalize();
    } catch (const std::exception& e) {
        // The settings could not be written back: say so where the user started the program.
        fprintf(stderr, "ordexa: %s\n", e.what());
        result = result ? result : 1;
    }
    return result;
}

} // namespace ordexa
