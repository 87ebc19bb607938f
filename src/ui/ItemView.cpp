#include "ui/ItemView.h"

#include "data/ExperimentItem.h"
#include "support/DateTime.h"
#include "ui/TreeIcons.h"
#include "ui/WavePlot.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// Notes are shown as they stand: no scripts run and nothing is fetched, not even local images.
class NotesBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QString joinNotes(const StringList& notes) {
    QStringList lines;
    for (const std::string& line : notes)
        lines << QString::fromStdString(line);
    return lines.join(QLatin1Char('\n'));
}

StringList splitNotes(const QString& text) {
    StringList notes;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        notes.push_back(line.toStdString());
    if (notes.size() == 1 && notes.front().empty())
        notes.clear();
    return notes;
}

QString timeText(const TExperimentItem& item) {
    QString text = QStringLiteral("Time:");
    if (item.TimeStart != 0) {
        text += QStringLiteral(" ") + QString::fromStdString(formatDateTimeIso(item.TimeStart));
        if (item.TimeEnd != 0)
            text += QStringLiteral(" - ") + QString::fromStdString(formatDateTimeIso(item.TimeEnd));
    }
    return text;
}

bool isFolderOrPlain(const TExperimentItem& item) {
    const ItemKind k = item.kind();
    return k == ItemKind::Item || k == ItemKind::Folder || k == ItemKind::File;
}

} // namespace

ItemView::ItemView(TExperimentItem& item, Recorder recordEdit, QWidget* parent)
    : QWidget(parent), item_(item), recordEdit_(std::move(recordEdit)), committed_(TItemTexts::capture(item)) {
    auto* layout = new QVBoxLayout(this);
    auto* upper = new QWidget(this);
    auto* grid = new QGridLayout(upper);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* icon = new QLabel(upper);
    const QPixmap& pm = treeIcon(item.icon);
    if (!pm.isNull())
        icon->setPixmap(pm.scaled(32, 32, Qt::KeepAspectRatio, Qt::FastTransformation));
    icon->setFixedSize(36, 36);
    grid->addWidget(icon, 0, 0, 2, 1);

    grid->addWidget(new QLabel(QStringLiteral("Title"), upper), 0, 1);
    title_ = new QLineEdit(QString::fromStdString(item.Title), upper);
    grid->addWidget(title_, 0, 2);
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        item_.Title = text.toStdString();
        edited_ = true;
        emit itemChanged(&item_);
    });
    connect(title_, &QLineEdit::editingFinished, this, &ItemView::commitEdits);

    swatch_ = new QPushButton(upper);
    swatch_->setFixedSize(28, 22);
    swatch_->setToolTip(QStringLiteral("Item colour"));
    connect(swatch_, &QPushButton::clicked, this, &ItemView::chooseColor);
    grid->addWidget(swatch_, 0, 3);
    updateSwatch();

    file_ = new QLabel(upper);
    const QString fileName = QString::fromStdString(item.fileName.string());
    file_->setText(QFontMetrics(file_->font()).elidedText(fileName, Qt::ElideMiddle, 520));
    file_->setToolTip(fileName);
    grid->addWidget(file_, 1, 1, 1, 3);

    time_ = new QLabel(timeText(item), upper);
    grid->addWidget(time_, 2, 1, 1, 3);
    grid->setColumnStretch(2, 1);
    layout->addWidget(upper);
    // Titles and notes items are all notes.
    upper->setVisible(!(item.icon == -1 || item.icon == 16) || item.kind() != ItemKind::Item);

    auto* notesHeader = new QHBoxLayout();
    notesHeader->addWidget(new QLabel(QStringLiteral("Notes"), this));
    notesHeader->addStretch(1);
    sourceSwitch_ = new QToolButton(this);
    sourceSwitch_->setText(QStringLiteral("HTML source"));
    sourceSwitch_->setCheckable(true);
    notesHeader->addWidget(sourceSwitch_);
    layout->addLayout(notesHeader);

    notesStack_ = new QStackedWidget(this);
    rendered_ = new NotesBrowser(notesStack_);
    rendered_->setOpenLinks(false);
    rendered_->setOpenExternalLinks(false);
    source_ = new QPlainTextEdit(notesStack_);
    notesStack_->addWidget(rendered_);
    notesStack_->addWidget(source_);
    layout->addWidget(notesStack_, 1);

    html_ = isFolderOrPlain(item) && item.NotesHTML;
    source_->setPlainText(joinNotes(item.Notes));
    connect(source_, &QPlainTextEdit::textChanged, this, [this] {
        item_.Notes = splitNotes(source_->toPlainText());
        edited_ = true;
    });
    source_->installEventFilter(this);
    sourceSwitch_->setVisible(html_);
    sourceSwitch_->setChecked(!html_ || item.Notes.empty());
    connect(sourceSwitch_, &QToolButton::toggled, this, [this] { showNotes(); });
    showNotes();
}

bool ItemView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == source_ && event->type() == QEvent::FocusOut)
        commitEdits();
    return QWidget::eventFilter(watched, event);
}

void ItemView::commitEdits() {
    const TItemTexts now = TItemTexts::capture(item_);
    // Only what was changed here is this view's step: a rename in the tree is a step of its own.
    if (!edited_) {
        committed_ = now;
        return;
    }
    edited_ = false;
    if (now == committed_ || !recordEdit_)
        return;
    recordEdit_(std::make_unique<TItemTextsCommand>(item_, "Edit " + now.title, committed_, now));
    committed_ = now;
}

void ItemView::reload() {
    committed_ = TItemTexts::capture(item_);
    edited_ = false;
    if (title_->text() != QString::fromStdString(item_.Title))
        title_->setText(QString::fromStdString(item_.Title));
    const QString notes = joinNotes(item_.Notes);
    if (source_->toPlainText() != notes) {
        const QSignalBlocker block(source_);
        source_->setPlainText(notes);
    }
    showNotes();
}

void ItemView::showNotes() {
    if (html_ && !sourceSwitch_->isChecked()) {
        rendered_->setHtml(joinNotes(item_.Notes));
        notesStack_->setCurrentWidget(rendered_);
    } else {
        notesStack_->setCurrentWidget(source_);
    }
}

void ItemView::updateSwatch() {
    const QColor c = colorFromRgbLow(std::uint32_t(item_.color));
    swatch_->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name()));
}

void ItemView::chooseColor() {
    const QColor chosen = QColorDialog::getColor(colorFromRgbLow(std::uint32_t(item_.color)), this);
    if (!chosen.isValid())
        return;
    item_.color = rgbColor((std::uint32_t(chosen.red()) << 16) | (std::uint32_t(chosen.green()) << 8) |
                           std::uint32_t(chosen.blue()));
    updateSwatch();
    edited_ = true;
    emit itemChanged(&item_);
    commitEdits();
}

} // namespace ordexa
