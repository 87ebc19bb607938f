// The save-file question of the Save and Export dialogs: what the user typed, the type they chose,
// the name the writer gets and the question before a file is replaced.
#include "ui/SaveFileQuestion.h"

#include <gtest/gtest.h>

#include "ModalScript.h"
#include "TestHelpers.h"
#include "ui/QtTestApp.h"

#include <QMessageBox>
#include <QTimer>

#include "support/TextLines.h"

namespace ordexa {
namespace {

TEST(SaveFileQuestion, ANameWithoutExtensionGetsTheChosenTypesOne) {
    test::qtApp();
    test::TempFolder dir("save-question");
    const QString graphs = QStringLiteral("Bitmap (*.bmp);;PNG image (*.png);;SVG (*.svg);;PDF (*.pdf)");
    const QString folder = QString::fromStdString(dir.path().string()) + QStringLiteral("/");
    struct Case {
        QString filters, typed, chosen, expected;
    } cases[] = {
        {graphs, QStringLiteral("graph"), QStringLiteral("SVG (*.svg)"), QStringLiteral("graph.svg")},
        {graphs, QStringLiteral("graph"), {}, QStringLiteral("graph.bmp")},
        // An extension of the user's own is theirs, whichever type is chosen.
        {graphs, QStringLiteral("graph.png"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("graph.png")},
        {QStringLiteral("Fit settings (*.fits)"), QStringLiteral("coefs"), {}, QStringLiteral("coefs.fits")},
        {QStringLiteral("Igor ITX files (*.itx)"), QStringLiteral("C 1s.map"), {}, QStringLiteral("C 1s.map")},
        // A type of several patterns adds its first.
        {QStringLiteral("TIFF (*.tif *.tiff)"), QStringLiteral("image"), {}, QStringLiteral("image.tif")},
        {QStringLiteral("Experiment (*.exp;*.EXP)"), QStringLiteral("doc"), {}, QStringLiteral("doc.exp")},
        // A type that names no extension adds none.
        {QStringLiteral("All files (*)"), QStringLiteral("plain"), {}, QStringLiteral("plain")},
    };
    for (const Case& c : cases) {
        test::ModalScript script({test::chooseFile(folder + c.typed, c.chosen)});
        const QString file = askSaveFileName(nullptr, QStringLiteral("Save"), c.filters);
        EXPECT_EQ(script.pending(), 0u);
        EXPECT_EQ(file.toStdString(), (folder + c.expected).toStdString()) << c.typed.toStdString() << " as " << c.chosen.toStdString();
    }

    // The type asked for is shown first; Cancel gives no name but the type the user ended with, which
    // the next question may show first again.
    QString type = QStringLiteral("PNG image (*.png)");
    QString shown;
    test::ModalScript script({[&shown](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        shown = d->selectedNameFilter();
        d->selectNameFilter(QStringLiteral("PDF (*.pdf)"));
        d->reject();
    }});
    EXPECT_TRUE(askSaveFileName(nullptr, QStringLiteral("Save"), graphs, {}, &type).isEmpty());
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(shown.toStdString(), "PNG image (*.png)");
    EXPECT_EQ(type.toStdString(), "PDF (*.pdf)");
}

// Chooses `file` of type `filter` and answers the question the dialog may ask before replacing a
// file with `answer` (which sets `asked`). After No the dialog stays: it is cancelled then.
test::ModalStep chooseAndAnswer(const QString& file, const QString& filter, QMessageBox::StandardButton answer,
                                bool& asked) {
    return [=, &asked](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected a file dialog";
        // The question runs inside accept(): a timer started before it answers there.
        auto* answering = new QTimer(d);
        answering->setInterval(5);
        QObject::connect(answering, &QTimer::timeout, d, [=, &asked] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked = true;
            answering->stop();
            box->button(answer)->click();
            if (answer == QMessageBox::No)
                QTimer::singleShot(0, d, [d] { d->reject(); });
        });
        answering->start();
        d->selectNameFilter(filter);
        d->selectFile(file);
        QMetaObject::invokeMethod(d, "accept");
    };
}

// The extension is part of the name the dialog checks: a typed "graph" over an existing graph.bmp
// is asked about like the whole name would be, and No leaves the file alone.
TEST(SaveFileQuestion, TheExtensionAddedIsPartOfTheReplaceQuestion) {
    test::qtApp();
    test::TempFolder dir("save-question");
    const QString filters = QStringLiteral("Bitmap (*.bmp);;PNG image (*.png)");
    const QString typed = QString::fromStdString((dir.path() / "graph").string());
    writeFileAtomic(dir.path() / "graph.bmp", "picture");
    struct Case {
        QString filter;
        QMessageBox::StandardButton answer;
        bool asked;
        QString expected;
    } cases[] = {
        {QStringLiteral("Bitmap (*.bmp)"), QMessageBox::No, true, {}},
        {QStringLiteral("Bitmap (*.bmp)"), QMessageBox::Yes, true, typed + QStringLiteral(".bmp")},
        // Another type's extension is another file: nothing to ask.
        {QStringLiteral("PNG image (*.png)"), QMessageBox::No, false, typed + QStringLiteral(".png")},
    };
    for (const Case& c : cases) {
        bool asked = false;
        test::ModalScript script({chooseAndAnswer(typed, c.filter, c.answer, asked)});
        const QString file = askSaveFileName(nullptr, QStringLiteral("Save"), filters);
        EXPECT_EQ(script.pending(), 0u);
        EXPECT_EQ(asked, c.asked) << c.filter.toStdString();
        EXPECT_EQ(file.toStdString(), c.expected.toStdString()) << c.filter.toStdString();
    }
}

} // namespace
} // namespace ordexa
