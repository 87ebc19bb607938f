#include "ui/Application.h"

#include "context/CoreContext.h"
#include "support/Errors.h"
#include "ui/ErrorReport.h"
#include "ui/MainWindow.h"
#include "workspace/Workspace.h"
#include "ui/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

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
            showErrorReport(e, activeWindow());
        } catch (...) {
            showErrorReport(QStringLiteral("Unknown error"), QStringLiteral("unknown"), currentCallStack(),
                            activeWindow());
        }
        return false;
    }
};

// The files named on the command line, made absolute against the folder the program was started
// in (which is never changed afterwards).
QStringList commandLineFiles() {
    QStringList files;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        if (!args[i].isEmpty())
            files << QFileInfo(args[i]).absoluteFilePath();
    return files;
}

} // namespace

int runApplication(int argc, char** argv) {
    OrdexaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordexa"));
    QApplication::setOrganizationName(QStringLiteral("Brindle"));

    const QStringList files = commandLineFiles();
    // A program already running takes the files and this start ends.
    if (SingleInstance::sendToRunning(files))
        return 0;

    std::unique_ptr<CoreContext> core;
    try {
        core = std::make_unique<CoreContext>();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Ordexa"),
                              QStringLiteral("Ordexa cannot start: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    }

    int result = 0;
    {
        TWorkspace workspace(*core);
        auto window = std::make_unique<MainWindow>(workspace);
        SingleInstance instance;
        if (instance.listen()) {
            QObject::connect(&instance, &SingleInstance::openRequested, window.get(),
                             &MainWindow::openRequested);
            QObject::connect(&instance, &SingleInstance::activationRequested, window.get(),
                             [w = window.get()] {
                                 w->raise();
                                 w->activateWindow();
                             });
        } else {
            fprintf(stderr, "ordexa: cannot listen on %s; a second start will open a second window\n",
                    SingleInstance::defaultServerName().toLocal8Bit().constData());
        }
        window->show();
        if (!files.isEmpty())
            QTimer::singleShot(0, window.get(), [w = window.get(), files] { w->openFiles(files, 0, false); });
        result = app.exec();
    }

    try {
        core->finish();
    } catch (const std::exception& e) {
        // The settings could not be written back: say so where the user started the program.
        fprintf(stderr, "ordexa: %s\n", e.what());
        result = result ? result : 1;
    }
    return result;
}

} // namespace ordexa
