/*
 * A help dialog that renders the user sections of the built-in README as Markdown, with the
 * section headings listed on the left; picking one scrolls the text to that heading. Loading of
 * resources is blocked in both the browser and its document, and following links is switched off,
 * so the dialog only ever shows the text it was given.
 */
#include "ui/HelpWindow.h"

#include "ui/logic/HelpText.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// Shows the text and nothing else: no file, no picture, no page behind a link is ever read.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

class HelpDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // The document has its own resource hook, so it is blocked as well; an empty QVariant means
    // nothing is loaded.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

const QString kHowToUse = QStringLiteral("How to use Help");

QString howToUseText() {
    // The leading blank lines keep this section apart from the end of the text it is appended to.
    return QStringLiteral("\n\n## ") + kHowToUse +
           QStringLiteral("\n\nThe list on the left holds the sections of this help; a click on one shows it. "
                          "The help is the user part of the program's README and comes with the program: "
                          "nothing is read from the network, and links are shown, not followed.\n");
}

} // namespace

QString HelpWindow::builtInReadme() {
    QFile file(QStringLiteral(":/help/README.md"));
    // A missing resource gives an empty string, which the constructor replaces with a short
    // notice.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ordexa Help"));
    setSizeGripEnabled(true);
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    contents_ = new QListWidget(split);
    text_ = new HelpBrowser(split);
    // The document is a child of the browser and is deleted with it.
    text_->setDocument(new HelpDocument(text_));
    text_->setOpenLinks(false);
    text_->setOpenExternalLinks(false);
    split->addWidget(contents_);
    split->addWidget(text_);
    // The text pane takes any extra width when the dialog is resized.
    split->setStretchFactor(1, 1);
    split->setSizes({220, 680});
    layout->addWidget(split, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);

    const QString readme = builtInReadme();
    const QString user = readme.isEmpty()
                             ? QStringLiteral("# Ordexa\n\nThis build of the program carries no help text.\n")
                             : helpUserSections(readme);
    text_->setMarkdown(user + howToUseText());
    // The headings are taken from the same text that is rendered, so each list entry can find its
    // heading in the document.
    contents_->addItems(helpHeadings(user + howToUseText()));
    // currentTextChanged fires only when the selection changes; clicking the entry that is already
    // current does not scroll again.
    connect(contents_, &QListWidget::currentTextChanged, this, &HelpWindow::showSection);
}

bool HelpWindow::showSection(const QString& heading) {
    QTextDocument* doc = text_->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Only level-2 headings are matched, by trimmed text, and the first match wins.
        if (block.blockFormat().headingLevel() == 2 && block.text().trimmed() == heading.trimmed()) {
            QTextCursor cursor(block);
            text_->setTextCursor(cursor);
            // The heading at the top of the view.
            text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
            text_->ensureCursorVisible();
            return true;
        }
    }
    // Returns false when no level-2 heading has this text.
    return false;
}

void HelpWindow::showHowToUse() {
    showSection(kHowToUse);
}

} // namespace ordexa
