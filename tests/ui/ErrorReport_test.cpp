// The report of an unhandled error: its lines in their order, the class name of the error, and the
// window it is shown in (title, text, OK closes it).
#include "support/Errors.h"
#include "ui/ErrorReport.h"

#include <gtest/gtest.h>

#include "ui/QtTestApp.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace ordexa;

TEST(ErrorReport, NamesTheErrorItsClassTheVersionAndTheCallStack) {
    test::qtApp();
    const EFileError error("Cannot open file \"x.exp\".");
    // The class name is the error type's name with no namespace prefix.
    EXPECT_EQ(exceptionClassName(error), QStringLiteral("EFileError"));

    const QStringList lines = errorReportText(QString::fromUtf8(error.what()), exceptionClassName(error),
                                              QStringLiteral("  #0 main"))
                                  .split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Cannot open file \"x.exp\"."));
    EXPECT_EQ(lines[3],
              QStringLiteral("If this error can be reproduced, please write me how. It would be very"));
    EXPECT_EQ(lines[4],
              QStringLiteral("helpful if you can send me sample of your data where this error occurs."));
    EXPECT_EQ(lines[5], QStringLiteral("Thanks a lot!"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("Ordexa version ")));
    EXPECT_EQ(lines[8], QStringLiteral("EFileError: Cannot open file \"x.exp\"."));
    EXPECT_EQ(lines.last(), QStringLiteral("  #0 main"));
}

TEST(ErrorReport, IsShownInAResizableTextWindowThatOkCloses) {
    test::qtApp();
    QString title, text;
    bool closed = false;
    // The zero-delay timer fires inside the modal loop of showErrorReport. It records the dialog
    // and clicks OK so that the call returns; an ASSERT failing here only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        EXPECT_TRUE(dialog->isSizeGripEnabled());
        auto* edit = dialog->findChild<QPlainTextEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly());
        text = edit->toPlainText();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        closed = true;
    });
    showErrorReport(QStringLiteral("boom"), QStringLiteral("ERangeError"), QStringLiteral("  #0 f"), nullptr);
    // closed is true only if the timer ran and clicked OK before showErrorReport returned.
    EXPECT_TRUE(closed);
    EXPECT_EQ(title, QStringLiteral("Ordexa Application Error"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("boom\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ERangeError: boom")));
}
