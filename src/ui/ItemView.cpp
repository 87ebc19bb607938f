/*
 * Edits one experiment item in place: title, colour and notes go straight into the item as they
 * change, and title and colour changes also raise itemChanged. committed_ holds the texts at the
 * last step. commitEdits runs when editing finishes, on a notes mode switch and after a colour
 * pick; it hands the committer the old texts when this view changed something. reload resets both
 * the baseline and the shown fields after the item changed elsewhere.
 */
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
#include <QVBoxLayout>

namespace ordexa {

namespace {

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
    // An empty editor splits into one empty line, and clearing that makes empty text mean no
    // notes. For example, "" gives {} and "a\nb" gives {"a","b"}.
    if (notes.size() == 1 && notes.front().empty())
        notes.clear();
    return notes;
}

QString timeText(const TExperimentItem& item) {
    QString text = QStringLiteral("Time:");
    // A zero start leaves just "Time:"; an end is shown only after a start.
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

// How the item's notes are shown when its view opens.
TEditMode notesMode(const TExperimentItem& item) {
    // Items other than Item, Folder and File always show plain text. The others show rendered HTML
    // only when their notes are HTML and not empty, and show the source otherwise.
    if (!isFolderOrPlain(item))
        return TEditMode::emPlain;
    return item.NotesHTML && !item.Notes.empty() ? TEditMode::emHtmlView : TEditMode::emHtmlCode;
}

// Whether the editor's mode shows the notes in the form the item has them in (empty HTML notes are
// shown as their source).
bool modeFits(TEditMode mode, const TExperimentItem& item) {
    if (!isFolderOrPlain(item))
        return mode == TEditMode::emPlain;
    const bool rendered = mode == TEditMode::emHtmlView || mode == TEditMode::emHtmlEdit;
    // For example, an item with empty HTML notes fits the source mode, which is what notesMode
    // picks for it.
    return rendered == item.NotesHTML || (!rendered && item.Notes.empty());
}

// The folder of the file the item was read from or belongs to: rendered notes may show its pictures.
QString documentFolder(const TExperimentItem& item) {
    // The nearest item up the parent chain with a file name decides; when there is none, the
    // folder is empty.
    for (const TExperimentItem* i = &item; i; i = i->parent())
        if (!i->fileName.empty())
            return QString::fromStdString(i->fileName.parent_path().string());
    return {};
}

} // namespace

ItemView::ItemView(TExperimentItem& item, Committer commit, QWidget* parent)
    : QWidget(parent), item_(item), commit_(std::move(commit)), committed_(TItemTexts::capture(item)) {
    auto* layout = new QVBoxLayout(this);
    auto* upper = new QWidget(this);
    auto* grid = new QGridLayout(upper);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* icon = new QLabel(upper);
    const QPixmap& pm = treeIcon(item.icon);
    // A missing icon leaves the label empty, but it still takes its 36×36 place.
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
    // Long names are cut in the middle to 520 pixels; the tooltip keeps the full name.
    file_->setText(QFontMetrics(file_->font()).elidedText(fileName, Qt::ElideMiddle, 520));
    file_->setToolTip(fileName);
    grid->addWidget(file_, 1, 1, 1, 3);

    time_ = new QLabel(timeText(item), upper);
    grid->addWidget(time_, 2, 1, 1, 3);
    grid->setColumnStretch(2, 1);
    layout->addWidget(upper);
    // Titles and notes items are all notes.
    upper->setVisible(!(item.icon == -1 || item.icon == 16) || item.kind() != ItemKind::Item);

    layout->addWidget(new QLabel(QStringLiteral("Notes"), this));
    notes_ = new TFrameHTML(this);
    notes_->setDocumentFolder(documentFolder(item));
    notes_->assignExpItem(&item);
    layout->addWidget(notes_, 1);
    connect(notes_, &TFrameHTML::textEdited, this, [this] {
        // shownNotes_ follows the editor so that reload can tell whether the display still matches
        // the item.
        shownNotes_ = notes_->text();
        item_.Notes = splitNotes(shownNotes_);
        edited_ = true;
    });
    // A switch of the form (the item's NotesHTML) is a step with what was typed before it.
    connect(notes_, &TFrameHTML::modeSwitched, this, [this] {
        edited_ = true;
        commitEdits();
    });
    connect(notes_, &TFrameHTML::editingFinished, this, &ItemView::commitEdits);
    showNotes();
}

void ItemView::commitEdits() {
    const TItemTexts now = TItemTexts::capture(item_);
    // Only what was changed here is this view's step: a rename in the tree is a step of its own.
    if (!edited_) {
        committed_ = now;
        return;
    }
    edited_ = false;
    // Changes undone before committing make no step; edited_ is reset either way.
    if (now == committed_ || !commit_)
        return;
    const TItemTexts before = committed_;
    committed_ = now;
    commit_(before);
}

void ItemView::reload() {
    committed_ = TItemTexts::capture(item_);
    edited_ = false;
    if (title_->text() != QString::fromStdString(item_.Title))
        title_->setText(QString::fromStdString(item_.Title));
    // The notes are shown again only when their text or form differs; otherwise the editor keeps
    // its state.
    if (joinNotes(item_.Notes) != shownNotes_ || !modeFits(notes_->mode(), item_))
        showNotes();
}

void ItemView::showNotes() {
    shownNotes_ = joinNotes(item_.Notes);
    notes_->assignText(shownNotes_, notesMode(item_));
}

void ItemView::updateSwatch() {
    const QColor c = colorFromRgbLow(std::uint32_t(item_.color));
    swatch_->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name()));
}

void ItemView::chooseColor() {
    const QColor chosen = QColorDialog::getColor(colorFromRgbLow(std::uint32_t(item_.color)), this);
    // A cancelled dialog returns an invalid colour and changes nothing.
    if (!chosen.isValid())
        return;
    // Packs the chosen colour as 0xRRGGBB before rgbColor converts it; for example, 255, 128, 0
    // gives 0xFF8000.
    item_.color = rgbColor((std::uint32_t(chosen.red()) << 16) | (std::uint32_t(chosen.green()) << 8) |
                           std::uint32_t(chosen.blue()));
    updateSwatch();
    edited_ = true;
    emit itemChanged(&item_);
    commitEdits();
}

} // namespace ordexa
