/*
 * Registers the program with the desktop under the user's data folder. registerFileTypes writes
 * three files there (the desktop entry, the MIME package and the icon) and stops at the first one
 * that fails. Only after all three are written does it run the two cache-update tools, each only
 * if it can be found.
 */
#include "ui/FileTypeRegistration.h"

#include "support/Errors.h"
#include "support/TextLines.h"
#include "ui/logic/DesktopIntegration.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ordexa {

namespace {

void writeFile(const QString& path, const std::string& text) {
    // Creates any missing parent folders before the file is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFileAtomic(std::filesystem::path(path.toStdString()), text);
}

void runIfPresent(const QString& tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.start(program, {folder});
    // Waits up to 20 seconds; neither the exit code nor a timeout is checked, so the tool's
    // outcome never changes what registerFileTypes returns.
    process.waitForFinished(20000);
}

} // namespace

QString userDataHome() {
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg);
    return QDir::home().filePath(QStringLiteral(".local/share"));
}

bool registerFileTypes(const QString& dataHome, const QString& exe, QString* error) {
    const QDir home(dataHome);
    try {
        writeFile(home.filePath(QStringLiteral("applications/ordexa.desktop")),
                  desktopEntryText(exe.toStdString()));
        writeFile(home.filePath(QStringLiteral("mime/packages/ordexa.xml")), mimeInfoText());
        writeFile(home.filePath(QStringLiteral("icons/hicolor/scalable/apps/ordexa.svg")), programIconSvg());
    } catch (const EOrdexaError& e) {
        if (error)
            *error = QString::fromStdString(e.message());
        return false;
    }
    // These run only when every file was written, because the catch above returns first.
    runIfPresent(QStringLiteral("update-mime-database"), home.filePath(QStringLiteral("mime")));
    runIfPresent(QStringLiteral("update-desktop-database"), home.filePath(QStringLiteral("applications")));
    return true;
}

} // namespace ordexa
