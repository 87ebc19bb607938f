// The open command between two starts of the program: its parsing, and the hand-over through the
// owner-only socket, from a thread of this process and from a second ordexa process.
#include "ui/SingleInstance.h"
#include "ui/logic/InstanceMessage.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "ui/QtTestApp.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <thread>

using namespace ordexa;

TEST(InstanceMessage, OnlyTheExactOpenFormWithAnAbsolutePathIsTaken) {
    // One input line with the path and filter index it must give.
    struct Case {
        const char* line;
        const char* path; // nullptr: refused
        int filterIndex;
    };
    // The command name is matched in any case, a quote inside the path stays part of it, and a
    // .CLS file gets filter index 10 where the others get 0.
    const Case cases[] = {
        {"open(\"/data/a.exp\")", "/data/a.exp", 0},
        {"OPEN(\"/data/cluster.CLS\")", "/data/cluster.CLS", 10},
        {"Open(\"/with \"quote\".xps\")", "/with \"quote\".xps", 0},
        {" open(\"/data/a.exp\")", nullptr, 0}, // leading blank
        {"close(\"/data/a.exp\")", nullptr, 0}, // another command
        {"open", nullptr, 0},                   // no argument
        {"open()", nullptr, 0},
        {"open(/data/a.exp)", nullptr, 0},      // not quoted
        {"open(\"data/a.exp\")", nullptr, 0},   // relative
        {"open(\"/data/a.exp\") ", nullptr, 0}, // trailing text
        {"open(\"/a\tb\")", nullptr, 0},        // control character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto request = parseOpenMacro(c.line);
        if (!c.path) {
            EXPECT_FALSE(request.has_value());
            continue;
        }
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->path.string(), c.path);
        EXPECT_EQ(request->filterIndex, c.filterIndex);
    }
    // openMacro builds the line parseOpenMacro accepts and gives "" for a relative path or one
    // holding a line break, the same inputs the parser refuses.
    EXPECT_EQ(openMacro("/x/y z.exp"), "open(\"/x/y z.exp\")");
    EXPECT_EQ(parseOpenMacro(openMacro("/x/y z.exp"))->path, "/x/y z.exp");
    EXPECT_EQ(openMacro("relative.exp"), "");
    EXPECT_EQ(openMacro("/line\nbreak.exp"), "");
}

TEST(SingleInstance, ASecondStartHandsItsFilesOverThroughAnOwnerOnlySocket) {
    test::qtApp();
    test::TempFolder folder("instance");
    const QString name = QString::fromStdString((folder / "ordexa.socket").string());
    auto server = std::make_unique<SingleInstance>();
    ASSERT_TRUE(server->listen(name));
    struct stat st {};
    ASSERT_EQ(::stat(name.toLocal8Bit().constData(), &st), 0);
    // Masking with 077 keeps only the group and other permission bits, so any of them set fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket must be the owner's only";

    // The spy records each openRequested emission with its path and filter index.
    QSignalSpy opened(server.get(), &SingleInstance::openRequested);
    bool sent = false;
    // The sender runs on its own thread because the server only takes the connection while this
    // thread's event loop runs, which the QTRY macro below does while it waits.
    std::thread second([&] { sent = SingleInstance::sendToRunning({"/data/a.exp", "/data/b.cls"}, name); });
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, 5000);
    // Joining before sent is read.
    second.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(opened[0][0].toString(), "/data/a.exp");
    EXPECT_EQ(opened[0][1].toInt(), 0);
    EXPECT_EQ(opened[1][0].toString(), "/data/b.cls");
    // The lower-case .cls also gets filter index 10.
    EXPECT_EQ(opened[1][1].toInt(), 10);

    // Nobody listens any more: the sender says so and a new server takes the name over.
    server.reset();
    // Constructed before the old name is probed, but listening only after sendToRunning has
    // reported no one there.
    SingleInstance later;
    EXPECT_FALSE(SingleInstance::sendToRunning({"/x"}, name, 300));
    // The name left behind by the destroyed server does not keep a new server from listening on
    // it.
    EXPECT_TRUE(later.listen(name));
}

TEST(SingleInstance, TheProgramStartedTwiceOpensTheFileInTheFirst) {
    test::qtApp();
    // The ordexa program is looked for in the folder of the command-line program.
    const QString ordexa = QFileInfo(QString::fromStdString(test::cliProgram())).dir().filePath(QStringLiteral("ordexa"));
    if (!QFileInfo(ordexa).isExecutable())
        GTEST_SKIP() << "the ordexa program is not built";
    test::TempFolder runtime("runtime");
    // The runtime folder is made the owner's only before it is used for the socket.
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    // With XDG_RUNTIME_DIR set, listen() without a name must place its socket under this folder,
    // as checked below.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
    SingleInstance first;
    ASSERT_TRUE(first.listen());
    EXPECT_TRUE(first.serverName().startsWith(QString::fromStdString(runtime.path().string())));
    QSignalSpy opened(&first, &SingleInstance::openRequested);

    QProcess second;
    second.setWorkingDirectory(QString::fromStdString(runtime.path().string()));
    // The second start is given a relative name and runs in the runtime folder.
    second.start(ordexa, {QStringLiteral("relative/name.exp")});
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 15000);
    // The second process must end by itself after the hand-over, with exit code 0.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 15000);
    EXPECT_EQ(second.exitCode(), 0);
    // The relative name was made absolute against the second start's working folder.
    EXPECT_EQ(opened[0][0].toString(), QString::fromStdString((runtime / "relative/name.exp").string()));
    // Cleared so that later tests in this process do not use the temporary folder.
    qunsetenv("XDG_RUNTIME_DIR");
}
