// The notes editor: its modes and tool bar, the style head and body around stored notes, switching a
// source to rendered HTML, rich-text editing in place, resources (only pictures in the document's
// folder; never the network or another folder), scripts (never run, never shown, never lost), and
// what the window records: one step of the document's undo per edit, including the switch of form.
#include "data/CommandStack.h"
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"
#include "ui/FrameHTML.h"
#include "ui/ItemView.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/NotesHtml.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>

using namespace ordexa;
using namespace ordexa::test;

namespace {

QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

void writePng(const std::filesystem::path& file) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(q(file), "PNG"));
}

} // namespace

TEST(NotesHtml, StoredNotesGetTheStyleHeadAndABodyWhenTheyHaveNone) {
    const QString head = notesStyleHead();
    EXPECT_EQ(head, QStringLiteral("<HEAD><style type=\"text/css\">  p {margin-top: 0px; margin-bottom: 0px}</style></HEAD>"));
    struct Case {
        QString text, loaded;
    };
    const Case cases[] = {
        {QStringLiteral("word"), head + QStringLiteral("<BODY>word</BODY>")},
        {QStringLiteral("<body>x</body>"), head + QStringLiteral("<body>x</body>")},
        // Letter case and leading blanks do not matter; the text itself is kept as it is.
        {QStringLiteral("  \n<BoDy>x</BoDy>"), head + QStringLiteral("  \n<BoDy>x</BoDy>")},
        // A body with attributes is not "<body>": it is wrapped like any fragment.
        {QStringLiteral("<body class=a>x"), head + QStringLiteral("<BODY><body class=a>x</BODY>")},
        {QString(), head + QStringLiteral("<BODY></BODY>")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapNotesHtml(c.text), c.loaded) << c.text.toStdString();

    EXPECT_EQ(bodyInnerHtml(QStringLiteral("<html><head/><body style=\"x\">\n<p>a</p></body></html>")),
              QStringLiteral("<p>a</p>"));
    EXPECT_EQ(bodyInnerHtml(QStringLiteral("<BODY><p>a &lt;/body&gt;</p></BODY>")), QStringLiteral("<p>a &lt;/body&gt;</p>"));
    EXPECT_EQ(bodyInnerHtml(QStringLiteral("no body")), QStringLiteral("no body"));
}

TEST(NotesHtml, OnlyFilesInsideTheDocumentsFolderMayBeLoaded) {
    TempFolder root("notes-res");
    const std::filesystem::path doc = root.path() / "doc";
    const std::filesystem::path other = root.path() / "other";
    std::filesystem::create_directories(doc / "pics");
    std::filesystem::create_directories(other);
    writePng(doc / "pics" / "in.png");
    writePng(other / "out.png");
    std::filesystem::create_symlink(other / "out.png", doc / "link.png");
    const QString folder = q(doc);
    const QString inside = q(std::filesystem::canonical(doc / "pics" / "in.png"));
    struct Case {
        QString url;
        QString folder;
        QString file; // empty: refused
    };
    const Case cases[] = {
        {QStringLiteral("pics/in.png"), folder, inside},
        {QUrl::fromLocalFile(q(doc / "pics" / "in.png")).toString(), folder, inside},
        {QStringLiteral("../other/out.png"), folder, {}},
        {QStringLiteral("pics/../../other/out.png"), folder, {}},
        {QUrl::fromLocalFile(q(other / "out.png")).toString(), folder, {}},
        {QStringLiteral("link.png"), folder, {}},         // a link that leads out
        {QStringLiteral("/etc/passwd"), folder, {}},
        {QStringLiteral("http://example.org/pics/in.png"), folder, {}},
        {QStringLiteral("https://example.org/in.png"), folder, {}},
        {QStringLiteral("//example.org/pics/in.png"), folder, {}},
        {QStringLiteral("file://example.org/pics/in.png"), folder, {}},
        {QStringLiteral("pics/missing.png"), folder, {}},
        {QStringLiteral("pics"), folder, {}},              // a folder is no file
        {QStringLiteral("pics/in.png"), QString(), {}},    // a document not saved yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(notesResourceFile(QUrl(c.url), c.folder), c.file) << c.url.toStdString();
}

TEST(NotesEditor, EachModeHasItsControlAndToolBar) {
    qtApp();
    TFrameHTML frame;
    frame.resize(400, 300);
    frame.show();
    struct Case {
        TEditMode mode;
        bool text, html, readOnly, toolBar, wrap;
    };
    const Case cases[] = {
        {TEditMode::emNone, false, false, false, false, false},
        {TEditMode::emPlainReadOnly, true, false, true, false, false},
        {TEditMode::emPlain, true, false, false, false, false},
        {TEditMode::emHtmlReadOnly, false, true, true, false, false},
        {TEditMode::emHtmlView, false, true, true, true, false},
        {TEditMode::emHtmlEdit, false, true, false, true, false},
        {TEditMode::emHtmlCode, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        frame.assignText(QStringLiteral("<p>one</p>"), c.mode);
        EXPECT_EQ(frame.mode(), c.mode);
        EXPECT_EQ(frame.textControl() != nullptr, c.text);
        EXPECT_EQ(frame.htmlControl() != nullptr, c.html);
        if (frame.textControl()) {
            EXPECT_EQ(frame.textControl()->isReadOnly(), c.readOnly);
        }
        if (frame.htmlControl()) {
            EXPECT_EQ(frame.htmlControl()->isReadOnly(), c.readOnly);
        }
        EXPECT_EQ(frame.toolBar()->isVisible(), c.toolBar);
        EXPECT_EQ(frame.wordWrapAction()->isVisible(), c.wrap);
        if (QToolButton* b = frame.modeButton(c.mode)) {
            EXPECT_TRUE(b->isChecked());
        }
        // What the mode gives back: the text itself, the rendered body, or nothing.
        if (c.text) {
            EXPECT_EQ(frame.text(), QStringLiteral("<p>one</p>"));
        } else if (c.html) {
            EXPECT_TRUE(frame.text().contains(QStringLiteral("one")) && frame.text().contains(QStringLiteral("<p")));
        } else {
            EXPECT_TRUE(frame.text().isEmpty());
        }
    }
    // The source wraps by default; unwrapped it scrolls sideways.
    frame.assignText(QStringLiteral("x"), TEditMode::emHtmlCode);
    EXPECT_EQ(frame.textControl()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    frame.wordWrapButton()->click();
    EXPECT_EQ(frame.textControl()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(frame.textControl()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(NotesEditor, TheEditedSourceIsRenderedUnderViewAndTheItemBecomesHtml) {
    qtApp();
    TExperimentFolder folder;
    TFrameHTML frame;
    frame.assignExpItem(&folder);
    frame.show();
    frame.assignText(QStringLiteral("plain words"), TEditMode::emHtmlCode);
    int edits = 0;
    QObject::connect(&frame, &TFrameHTML::textEdited, [&] { ++edits; });
    frame.textControl()->setPlainText(QStringLiteral("<p>Sputtered <b>twice</b></p>"));
    EXPECT_EQ(edits, 1);
    frame.modeButton(TEditMode::emHtmlView)->click();
    ASSERT_NE(frame.htmlControl(), nullptr);
    EXPECT_EQ(frame.mode(), TEditMode::emHtmlView);
    EXPECT_EQ(frame.htmlControl()->toPlainText(), QStringLiteral("Sputtered twice"));
    EXPECT_TRUE(folder.NotesHTML);
    // Back to the source unchanged: the typed source, not the editor's rewrite of it.
    frame.modeButton(TEditMode::emHtmlCode)->click();
    EXPECT_EQ(frame.textControl()->toPlainText(), QStringLiteral("<p>Sputtered <b>twice</b></p>"));
    EXPECT_FALSE(folder.NotesHTML);

    // Edited in place: what was typed comes back as the body's HTML, and the source shows it.
    frame.modeButton(TEditMode::emHtmlEdit)->click();
    ASSERT_NE(frame.htmlControl(), nullptr);
    EXPECT_FALSE(frame.htmlControl()->isReadOnly());
    frame.htmlControl()->setFocus();
    frame.htmlControl()->moveCursor(QTextCursor::End);
    QTest::keyClicks(frame.htmlControl(), QStringLiteral(" and annealed"));
    EXPECT_TRUE(frame.changed());
    EXPECT_TRUE(frame.text().contains(QStringLiteral(" and annealed"))) << frame.text().toStdString();
    EXPECT_TRUE(frame.text().contains(QStringLiteral("font-weight")));
    EXPECT_FALSE(frame.text().contains(QStringLiteral("<body"), Qt::CaseInsensitive));
    frame.modeButton(TEditMode::emHtmlCode)->click();
    EXPECT_TRUE(frame.textControl()->toPlainText().contains(QStringLiteral(" and annealed")));
}

TEST(NotesEditor, RenderedNotesShowPicturesOfTheDocumentsFolderAndNothingFromOutside) {
    qtApp();
    TempFolder root("notes-pics");
    const std::filesystem::path doc = root.path() / "doc";
    const std::filesystem::path other = root.path() / "other";
    std::filesystem::create_directories(doc);
    std::filesystem::create_directories(other);
    writePng(doc / "in.png");
    writePng(other / "out.png");
    const QString outside = QUrl::fromLocalFile(q(other / "out.png")).toString();
    const QString note = QStringLiteral("<p><img src=\"in.png\"><img src=\"%1\"><img src=\"../other/out.png\">"
                                        "<img src=\"http://127.0.0.1:9/x.png\"></p>")
                             .arg(outside);
    TFrameHTML frame;
    frame.setDocumentFolder(q(doc));
    frame.resize(400, 200);
    frame.show();
    for (TEditMode mode : {TEditMode::emHtmlView, TEditMode::emHtmlEdit, TEditMode::emHtmlReadOnly}) {
        SCOPED_TRACE(int(mode));
        frame.assignText(note, mode);
        QTextDocument* d = frame.htmlControl()->document();
        // Laid out and painted, as the user sees it: whatever the document took is in its cache now.
        frame.grab();
        EXPECT_FALSE(d->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("in.png"))).isNull());
        EXPECT_TRUE(d->resource(QTextDocument::ImageResource, QUrl(outside)).isNull());
        EXPECT_TRUE(d->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("../other/out.png"))).isNull());
        EXPECT_TRUE(d->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://127.0.0.1:9/x.png"))).isNull());
    }
    // Not saved yet: nothing at all.
    frame.setDocumentFolder(QString());
    frame.assignText(note, TEditMode::emHtmlView);
    frame.grab();
    EXPECT_TRUE(frame.htmlControl()->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("in.png"))).isNull());
}

TEST(NotesEditor, AScriptIsNeitherRunNorShownAndStaysInTheNote) {
    qtApp();
    TExperimentFolder folder;
    folder.Title = "Scripted";
    folder.NotesHTML = true;
    folder.Notes = {"<p>kept</p><script>document.title='ran'; alert('x')</script>"};
    ItemView view(folder, {});
    view.show();
    ASSERT_EQ(view.notes()->mode(), TEditMode::emHtmlView);
    const QString shown = view.notes()->htmlControl()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("kept")));
    EXPECT_FALSE(shown.contains(QStringLiteral("alert")));
    EXPECT_NE(view.notes()->htmlControl()->document()->metaInformation(QTextDocument::DocumentTitle), QStringLiteral("ran"));
    view.commitEdits();
    EXPECT_EQ(folder.Notes.front(), "<p>kept</p><script>document.title='ran'; alert('x')</script>");
}

TEST(NotesEditor, InTheWindowEachEditIsOneStepAndUndoBringsBackTheFormToo) {
    qtApp();
    TestCore core("notes-window");
    ScriptedPrompter prompter;
    MainWindow window(core.workspace());
    window.setPrompter(&prompter);
    window.resize(1000, 700);
    window.show();
    // Focus moves (and its events come) only in the active window.
    QApplication::setActiveWindow(&window);
    TExperimentFile doc;
    doc.Title = "Notes";
    auto folder = std::make_unique<TExperimentFolder>();
    folder->Title = "Day 1";
    doc.addChild(std::move(folder));
    auto plain = std::make_unique<TExperimentItem>();
    plain->Title = "Sputtering";
    plain->icon = 8;
    doc.addChild(std::move(plain));
    const std::filesystem::path file = core.folder() / "notes.exp";
    doc.saveToTxtFile(file);
    window.openFiles({q(file)}, 0, false);
    TExperimentItem* opened = window.model().roots().back().get();
    TExperimentItem* day = opened->child(0);
    auto show = [&](TExperimentItem* item) {
        window.selectItem(item);
        window.updateViews();
        return qobject_cast<ItemView*>(window.currentView());
    };
    ItemView* view = show(day);
    ASSERT_NE(view, nullptr);
    TFrameHTML* notes = view->notes();
    ASSERT_EQ(notes->mode(), TEditMode::emHtmlCode); // empty notes: their source
    notes->textControl()->setFocus();
    QTest::keyClicks(notes->textControl(), QStringLiteral("<p>LEED sharp</p>"));
    EXPECT_EQ(day->Notes, (StringList{"<p>LEED sharp</p>"}));
    // Every key changed the notes; none was a step yet.
    TCommandStack& history = window.histories().stackFor(*opened);
    EXPECT_EQ(history.count(), 0u);
    // "View" ends the typing: one step with the notes and their new form.
    notes->modeButton(TEditMode::emHtmlView)->click();
    EXPECT_TRUE(day->NotesHTML);
    EXPECT_EQ(history.count(), 1u);
    EXPECT_EQ(history.undoText(), "Edit Day 1");
    shot(&window, "notes-view");

    // In place: typing, then leaving the editor for the tree, is one more step.
    notes->modeButton(TEditMode::emHtmlEdit)->click();
    notes->htmlControl()->setFocus();
    notes->htmlControl()->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes->htmlControl(), QStringLiteral(" (1x1)"));
    EXPECT_EQ(history.count(), 1u);
    shot(&window, "notes-edit");
    // The focus leaving the editor (told directly: which window is active in a long test run is not
    // this test's to decide).
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(notes->htmlControl(), &out);
    EXPECT_EQ(history.count(), 2u);
    std::string joined;
    for (const std::string& line : day->Notes)
        joined += line + "\n";
    EXPECT_NE(joined.find("LEED sharp (1x1)"), std::string::npos) << joined;

    // Undo twice: the typing in place, then the source and its form; the view follows.
    window.undo();
    EXPECT_EQ(day->Notes, (StringList{"<p>LEED sharp</p>"}));
    EXPECT_TRUE(day->NotesHTML);
    window.undo();
    EXPECT_TRUE(day->Notes.empty());
    EXPECT_FALSE(day->NotesHTML);
    EXPECT_EQ(notes->mode(), TEditMode::emHtmlCode);
    EXPECT_EQ(notes->text(), QString());
    EXPECT_FALSE(window.isChanged(*opened));

    // A log item's notes are HTML too; a region's would be plain text (RegionView's header).
    view = show(opened->child(1));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->notes()->toolBar()->isVisible());
    window.setPrompter(nullptr);
}
