// The save-file question of the views' own files (graphs, Igor Text, fit coefficients, import
// settings): what the user typed, the type they chose, and the name the writer gets.
#include "ui/SaveFileQuestion.h"

#include <gtest/gtest.h>

#include "ModalScript.h"
#include "TestHelpers.h"
#include "ui/QtTestApp.h"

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
        // A type that names no extension adds none.
        {QStringLiteral("All files (*)"), QStringLiteral("plain"), {}, QStringLiteral("plain")},
    };
    for (const Case& c : cases) {
        test::ModalScript script({test::chooseFile(folder + c.typed, c.chosen)});
        const QString file = askSaveFileName(nullptr, QStringLiteral("Save"), c.filters);
        EXPECT_EQ(script.pending(), 0u);
        EXPECT_EQ(file, folder + c.expected) << c.typed.toStdString() << " as " << c.chosen.toStdString();
    }

    // Cancel: no name, nothing added.
    test::ModalScript script({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
    EXPECT_TRUE(askSaveFileName(nullptr, QStringLiteral("Save"), graphs).isEmpty());
    EXPECT_EQ(script.pending(), 0u);
}

} // namespace
} // namespace ordexa
