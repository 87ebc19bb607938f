/*
 * Builds a scan (TXPD) from 2D detector waves through the TVGImport held in import_. Its three
 * panes in a splitter are the wave and calibration lists, the settings in a scroll area, and the
 * VGImportDisplay. Each text field is registered through addField with a key and a parser that
 * writes straight into import_.settings. settingsToFields copies the settings into the widgets,
 * fieldsToSettings parses them back and marks invalid fields red, and update, called after nearly
 * every edit, recomputes the derived values and checks, colours the labels, enables OK and redraws
 * the selected wave. OK runs makeXPD, and the caller takes the scan through takeResult after the
 * dialog is accepted.
 */
#include "ui/VGImportForm.h"

#include "data/XPD.h"
#include "support/AppFolders.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "ui/SaveFileQuestion.h"
#include "ui/VGImportDisplay.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace ordexa {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

std::filesystem::path toPath(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

const QString kWaveFilters = QStringLiteral(
    "Igor Text files (*.itx);;Igor binary files (*.ibw);;All supported Igor files (*.itx *.ibw);;"
    "Csv and text files (*.csv *.dat *.txt);;All files (*)");
const QString kSettingsFilter = QStringLiteral("VG 2D Import settings (*.vg2d)");

// A setting typed as text: the parser of its kind, writing the field when the text is one.
std::function<bool(const QString&)> realInto(double& field) {
    // The lambda keeps a reference to `field`, so the field must outlive the parser. Here each one
    // is a member of import_.settings, which lives with the form. Text that doesn't parse leaves
    // the field as it was and returns false.
    return [&field](const QString& text) {
        double v = 0;
        if (!tryParseDouble(text.toStdString(), v))
            return false;
        field = v;
        return true;
    };
}

std::function<bool(const QString&)> integerInto(int& field) {
    return [&field](const QString& text) {
        int v = 0;
        if (!tryParseInt(text.toStdString(), v))
            return false;
        field = v;
        return true;
    };
}

// Colours are taken from a default QPalette, so switching red off restores the standard colours.
// Base covers edit backgrounds, WindowText label text and Text edit text.
void setRed(QWidget* w, bool red) {
    QPalette p = w->palette();
    const QPalette standard;
    p.setColor(QPalette::Base, red ? QColor(255, 170, 170) : standard.color(QPalette::Base));
    p.setColor(QPalette::WindowText, red ? QColor(Qt::red) : standard.color(QPalette::WindowText));
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : standard.color(QPalette::Text));
    w->setPalette(p);
}

// Editable, so a title not yet in the history can be typed. The history's entries are the choices.
QComboBox* historyCombo(QWidget* parent, const HistoryList& history) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    for (const std::string& entry : history.entries())
        combo->addItem(qs(entry));
    return combo;
}

} // namespace

// Both histories are sections of the same history.ini.
TVGImportForm::TVGImportForm(QWidget* parent)
    : QDialog(parent), yTitleHistory_(configFile("history.ini"), "VG YChannelTitle"),
      scannedTitleHistory_(configFile("history.ini"), "VG ScannedAxisTitle") {
    setWindowTitle(QStringLiteral("VG 2D detector import"));
    // If the defaults fail to load, the two history loads after them are skipped as well.
    try {
        import_.settings = TVGSettings::loadDefaults();
        yTitleHistory_.load();
        scannedTitleHistory_.load();
    } catch (const EOrdexaError&) {
        // Unreadable defaults or history: the dialog opens with the built-in ones.
    }
    // The widgets must exist before settingsToFields writes them. update then fills the derived
    // labels and the OK state.
    buildLayout();
    settingsToFields();
    update();
    resize(1500, 900);
}

TVGImportForm::~TVGImportForm() = default;

void TVGImportForm::buildLayout() {
    auto* main = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(buildDataPanel());
    auto* scroll = new QScrollArea(split);
    scroll->setWidget(buildSettingsPanel());
    scroll->setWidgetResizable(true);
    split->addWidget(scroll);
    // The display is created after the panels, and their lambdas that use display_ only run when a
    // signal fires.
    display_ = new VGImportDisplay(split);
    split->addWidget(display_);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 5);
    main->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    auto* saveSettings = new QPushButton(QStringLiteral("Save settings ..."), this);
    auto* loadSettings = new QPushButton(QStringLiteral("Load settings ..."), this);
    auto* saveDefaults = new QPushButton(QStringLiteral("Save current settings as default values"), this);
    bottom->addWidget(saveSettings);
    bottom->addWidget(loadSettings);
    bottom->addWidget(saveDefaults);
    bottom->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel);
    main->addLayout(bottom);

    connect(saveSettings, &QPushButton::clicked, this, &TVGImportForm::saveSettings);
    connect(loadSettings, &QPushButton::clicked, this, &TVGImportForm::loadSettings);
    connect(saveDefaults, &QPushButton::clicked, this, &TVGImportForm::saveDefaults);
    // OK goes through acceptImport, so the dialog stays open when a field is invalid or the
    // conversion fails.
    connect(ok_, &QPushButton::clicked, this, &TVGImportForm::acceptImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Moves the scan out. It is null before a successful OK, and a second call also returns null.
std::unique_ptr<TXPD> TVGImportForm::takeResult() {
    return std::move(result_);
}

QWidget* TVGImportForm::buildDataPanel() {
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);

    auto* data = new QGroupBox(QStringLiteral("2D detector waves"), panel);
    auto* dataBox = new QVBoxLayout(data);
    auto* load = new QPushButton(QStringLiteral("Load 2D detector waves ..."), data);
    dataBox->addWidget(load);
    dataList_ = new QListWidget(data);
    dataBox->addWidget(dataList_, 1);
    showSum_ = new QPushButton(QStringLiteral("Show sum"), data);
    dataBox->addWidget(showSum_);
    box->addWidget(data, 2);

    auto* intensity = new QGroupBox(QStringLiteral("Intensity calibration"), panel);
    auto* intBox = new QVBoxLayout(intensity);
    auto* loadInt = new QPushButton(QStringLiteral("Load intensity calibration wave ..."), intensity);
    intBox->addWidget(loadInt);
    auto* fromBck = new QPushButton(QStringLiteral("Intensity calibration from background"), intensity);
    intBox->addWidget(fromBck);
    auto* bckForm = new QFormLayout;
    bckFrom_ = new QDoubleSpinBox(intensity);
    bckFrom_->setDecimals(3);
    bckSmooth_ = new QSpinBox(intensity);
    bckSmooth_->setRange(0, 1000);
    bckForm->addRow(QStringLiteral("Bck. Ek from: [eV]"), bckFrom_);
    bckForm->addRow(QStringLiteral("Bck. smooth: [channels]"), bckSmooth_);
    intBox->addLayout(bckForm);
    intList_ = new QListWidget(intensity);
    intBox->addWidget(intList_, 1);
    applyInt_ = new QCheckBox(QStringLiteral("Apply"), intensity);
    intBox->addWidget(applyInt_);
    auto* thresholdForm = new QFormLayout;
    intBox->addLayout(thresholdForm);
    // This field sits on the data panel but is in the same fields_ list, so it is parsed with all
    // the others.
    addField(thresholdForm, "Treshold: [%]", "Treshold", realInto(import_.settings.treshold));
    usable_ = new QLabel(intensity);
    intBox->addWidget(usable_);
    box->addWidget(intensity, 2);

    auto* shift = new QGroupBox(QStringLiteral("Energy shift calibration"), panel);
    auto* shiftBox = new QVBoxLayout(shift);
    auto* loadShift = new QPushButton(QStringLiteral("Load energy shift calibration wave ..."), shift);
    shiftBox->addWidget(loadShift);
    enFile_ = new QLabel(shift);
    shiftBox->addWidget(enFile_);
    applyShift_ = new QCheckBox(QStringLiteral("Apply"), shift);
    shiftBox->addWidget(applyShift_);
    box->addWidget(shift);

    connect(load, &QPushButton::clicked, this, &TVGImportForm::loadWaves);
    connect(dataList_, &QListWidget::currentRowChanged, this, [this] { showSelectedWave(); });
    // Clearing the row first makes currentRowChanged show an empty display, and it stops update
    // from redrawing a selected wave over the sum, since update redraws only when a row is
    // selected.
    connect(showSum_, &QPushButton::clicked, this, [this] {
        dataList_->setCurrentRow(-1);
        display_->showWave(import_.sumWave.get(), "Sum of all waves", import_);
    });
    connect(loadInt, &QPushButton::clicked, this, &TVGImportForm::loadIntensityWaves);
    // The spin box values are copied into import_ before the calibration is computed. refreshLists
    // then shows the resulting calibration entries.
    connect(fromBck, &QPushButton::clicked, this, [this] {
        import_.bckEkFrom = bckFrom_->value();
        import_.bckSmooth = bckSmooth_->value();
        import_.intensityFromBackground();
        refreshLists();
        update();
    });
    connect(applyInt_, &QCheckBox::toggled, this, [this](bool on) {
        import_.applyIntensityCalibration = on;
        update();
    });
    connect(applyShift_, &QCheckBox::toggled, this, [this](bool on) {
        import_.applyEnergyShift = on;
        update();
    });
    connect(loadShift, &QPushButton::clicked, this, &TVGImportForm::loadEnergyShift);
    return panel;
}

QWidget* TVGImportForm::buildSettingsPanel() {
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    // The parsers below capture `s` by reference. It refers to import_.settings, which lives as
    // long as the form.
    TVGSettings& s = import_.settings;

    auto* region = new QGroupBox(QStringLiteral("Region"), panel);
    auto* regionForm = new QFormLayout(region);
    // Any text is a valid title.
    addField(regionForm, "Title:", "Title", [&s](const QString& t) {
        s.title = t.toStdString();
        return true;
    });
    addField(regionForm, "Fermi edge [eV]:", "FermiEdge", realInto(s.fermiEdge));
    binding_ = new QCheckBox(QStringLiteral("Binding energy"), region);
    regionForm->addRow(binding_);
    addField(regionForm, "Ek-axis start [eV]:", "EkStart", realInto(s.ekStart));
    addField(regionForm, "Ek-axis step [eV]:", "EkStep", realInto(s.ekStep));
    box->addWidget(region);

    auto* titles = new QGroupBox(QStringLiteral("Axis titles"), panel);
    auto* titleForm = new QFormLayout(titles);
    yTitle_ = historyCombo(titles, yTitleHistory_);
    scannedTitle_ = historyCombo(titles, scannedTitleHistory_);
    titleForm->addRow(QStringLiteral("Detector Y-channel:"), yTitle_);
    titleForm->addRow(QStringLiteral("Scanned axis:"), scannedTitle_);
    box->addWidget(titles);

    auto* channels = new QGroupBox(QStringLiteral("Y-channels (polar angle)"), panel);
    auto* channelForm = new QFormLayout(channels);
    addField(channelForm, "Y-channel of normal/minimum:", "YMin", integerInto(s.yMin));
    addField(channelForm, "Y-channel of maximum", "YMax", integerInto(s.yMax));
    addField(channelForm, "Step per Y-slice [axis units]:", "AnglePerSlice", realInto(s.anglePerSlice));
    addField(channelForm, "Y-slice reduction (use odd no.)", "YReduction", integerInto(s.yReduction));
    auto* method = new QHBoxLayout;
    sum_ = new QRadioButton(QStringLiteral("Sum"), channels);
    avg_ = new QRadioButton(QStringLiteral("Avg"), channels);
    auto* group = new QButtonGroup(channels);
    group->addButton(sum_);
    group->addButton(avg_);
    method->addWidget(sum_);
    method->addWidget(avg_);
    method->addStretch(1);
    channelForm->addRow(method);
    polStep_ = new QLabel(channels);
    polMax_ = new QLabel(channels);
    usedRows_ = new QLabel(channels);
    channelForm->addRow(QStringLiteral("Polar step:"), polStep_);
    channelForm->addRow(QStringLiteral("Polar maximum:"), polMax_);
    channelForm->addRow(QStringLiteral("Used Y-channels:"), usedRows_);
    box->addWidget(channels);

    auto* scanned = new QGroupBox(QStringLiteral("Scanned axis"), panel);
    auto* scannedForm = new QFormLayout(scanned);
    addField(scannedForm, "Start [axis units]:", "ScannedStart", realInto(s.scannedStart));
    addField(scannedForm, "Step [axis units]:", "ScannedStep", realInto(s.scannedStep));
    azMax_ = new QLabel(scanned);
    scannedForm->addRow(QStringLiteral("End:"), azMax_);
    box->addWidget(scanned);

    auto* intensity = new QGroupBox(QStringLiteral("Intensity settings"), panel);
    auto* intensityForm = new QFormLayout(intensity);
    applySettings_ = new QCheckBox(QStringLiteral("Apply intensity settings"), intensity);
    intensityForm->addRow(applySettings_);
    addField(intensityForm, "Dwell time [s]:", "DwellTime", realInto(s.dwellTime));
    addField(intensityForm, "Sweeps:", "Sweeps", integerInto(s.sweeps));
    addField(intensityForm, "Pass energy [eV]:", "EPass", realInto(s.ePass));
    addField(intensityForm, "Pass energy coeficient:", "EPassCoeficient", realInto(s.ePassCoeficient));
    tpc_ = new QLabel(intensity);
    intensityForm->addRow(QStringLiteral("Time per channel:"), tpc_);
    box->addWidget(intensity);
    box->addStretch(1);

    for (QCheckBox* c : {binding_, applySettings_})
        connect(c, &QCheckBox::toggled, this, [this] { update(); });
    // Only sum_ is connected. In the button group, checking avg_ unchecks sum_, so this one signal
    // covers both buttons.
    connect(sum_, &QRadioButton::toggled, this, [this] { update(); });
    for (QComboBox* c : {yTitle_, scannedTitle_})
        connect(c, &QComboBox::currentTextChanged, this, [this] { update(); });
    return panel;
}

// textEdited fires only on the user's typing, not on setText, so settingsToFields filling the
// fields doesn't trigger update through them.
QLineEdit* TVGImportForm::addField(QFormLayout* form, const char* caption, const char* key,
                                   std::function<bool(const QString&)> apply) {
    auto* edit = new QLineEdit(form->parentWidget());
    form->addRow(QLatin1String(caption), edit);
    fields_.push_back({key, edit, std::move(apply)});
    connect(edit, &QLineEdit::textEdited, this, [this] { update(); });
    return edit;
}

// A linear search comparing the key's characters. An unknown key gives null.
QLineEdit* TVGImportForm::field(const char* key) const {
    for (const Field& f : fields_)
        if (std::string_view(f.key) == key)
            return f.edit;
    return nullptr;
}

void TVGImportForm::settingsToFields() {
    const TVGSettings& s = import_.settings;
    // setChecked and setCurrentText below do emit toggled and currentTextChanged, which are
    // connected to update. Without this guard, update would parse the half-filled widgets back
    // into the settings.
    dontupdate_ = true;
    const auto set = [this](const char* key, const std::string& text) { field(key)->setText(qs(text)); };
    set("Treshold", formatGeneral(s.treshold));
    set("Title", s.title);
    set("FermiEdge", formatGeneral(s.fermiEdge));
    set("EkStart", formatGeneral(s.ekStart));
    set("EkStep", formatGeneral(s.ekStep));
    set("YMin", formatInt(s.yMin));
    set("YMax", formatInt(s.yMax));
    set("AnglePerSlice", formatGeneral(s.anglePerSlice));
    set("YReduction", formatInt(s.yReduction));
    set("ScannedStart", formatGeneral(s.scannedStart));
    set("ScannedStep", formatGeneral(s.scannedStep));
    set("DwellTime", formatGeneral(s.dwellTime));
    set("Sweeps", formatInt(s.sweeps));
    set("EPass", formatGeneral(s.ePass));
    set("EPassCoeficient", formatGeneral(s.ePassCoeficient));
    binding_->setChecked(s.binding);
    (s.yReductionSum ? sum_ : avg_)->setChecked(true);
    applySettings_->setChecked(s.applyIntensitySettings);
    yTitle_->setCurrentText(qs(s.yChannelTitle));
    scannedTitle_->setCurrentText(qs(s.scannedAxisTitle));
    dontupdate_ = false;
}

// Every field is parsed even after a failure, so each invalid one turns red. A valid field writes
// its value, and an invalid one leaves the setting unchanged. The non-text widgets are copied in
// any case.
bool TVGImportForm::fieldsToSettings() {
    bool allValid = true;
    for (const Field& f : fields_) {
        const bool valid = f.apply(f.edit->text().trimmed());
        setRed(f.edit, !valid);
        allValid = allValid && valid;
    }
    TVGSettings& s = import_.settings;
    s.binding = binding_->isChecked();
    s.yReductionSum = sum_->isChecked();
    s.applyIntensitySettings = applySettings_->isChecked();
    s.yChannelTitle = yTitle_->currentText().toStdString();
    s.scannedAxisTitle = scannedTitle_->currentText().toStdString();
    return allValid;
}

// Runs after nearly every edit. It first parses the fields so that everything below reads current
// settings.
void TVGImportForm::update() {
    if (dontupdate_)
        return;
    const bool fieldsValid = fieldsToSettings();
    // Binding energy is offered only with a positive Fermi edge.
    binding_->setEnabled(import_.settings.fermiEdge > 0);
    // The threshold may have changed: the usable rows follow it.
    import_.computeIntWave();
    usable_->setText(qs(import_.usableRangeText()));
    applyInt_->setText(qs(import_.applyCaption()));

    const TVGDerived d = import_.derived();
    const TVGCheck c = import_.check();
    polStep_->setText(QStringLiteral(" %1°  (%2 steps)").arg(qs(formatFixed(d.polStep, 6))).arg(d.polCount));
    polMax_->setText(QStringLiteral(" %1°  (%2=max.pol.Y-ch.)").arg(qs(formatFixed(d.polMax, 6))).arg(d.last));
    usedRows_->setText(QStringLiteral(" %1  -  %2").arg(d.ych1).arg(d.ych2));
    azMax_->setText(QStringLiteral(" %1").arg(qs(formatFixed(d.azMax, 6))));
    tpc_->setText(QStringLiteral(" %1 s").arg(qs(formatFixed(d.tpc, 6))));
    // The three row labels share one check, so they turn red together.
    for (QLabel* l : {polStep_, polMax_, usedRows_})
        setRed(l, !c.rows);
    setRed(azMax_, !c.scanned);
    setRed(tpc_, !c.timePerChannel);
    setRed(usable_, import_.applyIntensityCalibration && !c.calibration);
    // OK needs both parseable fields and the import's own check. The tooltip gives the check's
    // reason, or the parse failure.
    ok_->setEnabled(fieldsValid && c.ok());
    ok_->setToolTip(fieldsValid ? qs(c.reason) : QStringLiteral("A field holds no value of its kind"));
    // Redraws the selected wave so the overlays follow the new calibration. With no row selected,
    // such as while the sum is shown, the display is left as it is.
    if (dataList_->currentRow() >= 0)
        showSelectedWave();
}

// Reloads every widget from import_. It selects the first wave only when there are waves and
// nothing is selected yet.
void TVGImportForm::showImport() {
    settingsToFields();
    refreshLists();
    applyInt_->setChecked(import_.applyIntensityCalibration);
    applyShift_->setChecked(import_.applyEnergyShift);
    enFile_->setText(qs(import_.enWaveFileName));
    update();
    if (!import_.waves.empty() && dataList_->currentRow() < 0)
        dataList_->setCurrentRow(0);
}

void TVGImportForm::refreshLists() {
    // Signals are blocked during the refill, so neither clearing nor reselecting triggers
    // showSelectedWave.
    const QSignalBlocker block(dataList_);
    const int current = dataList_->currentRow();
    dataList_->clear();
    for (int i = 0; i < int(import_.waves.size()); ++i) {
        auto* item = new QListWidgetItem(qs(import_.waveListText(i)), dataList_);
        if (import_.waveSizeDiffers(i))
            item->setForeground(Qt::red);
    }
    // The previous row is clamped to the new list, e.g. row 3 with two waves left becomes 1. An
    // empty list, or no previous selection, gives -1.
    dataList_->setCurrentRow(std::min(current, dataList_->count() - 1));
    intList_->clear();
    for (int i = 0; i < int(import_.intWaves.size()); ++i) {
        auto* item = new QListWidgetItem(qs(import_.intWaveListText(i)), intList_);
        if (import_.intWaveLengthDiffers(i))
            item->setForeground(Qt::red);
    }
    // The range is ordered either way, so a negative energy step still gives a valid range.
    // QDoubleSpinBox clamps the stored start into it.
    if (!import_.waves.empty()) {
        // The background start follows the energy range of the first wave.
        const TDouble2DWave& first = *import_.waves.front().wave;
        const double a = first.DimInfo[0].start;
        const double b = DimIndex2Value(first.DimInfo[0], first.xLen() - 1);
        bckFrom_->setRange(std::min(a, b), std::max(a, b));
        bckFrom_->setSingleStep(std::fabs(first.DimInfo[0].step));
        bckFrom_->setValue(import_.bckEkFrom);
    }
}

// A row outside the list shows the empty display.
void TVGImportForm::showSelectedWave() {
    const int row = dataList_->currentRow();
    if (row < 0 || row >= int(import_.waves.size())) {
        display_->showWave(nullptr, {}, import_);
        return;
    }
    const TVGImport::Image& image = import_.waves[std::size_t(row)];
    display_->showWave(image.wave.get(), image.fileName, import_);
}

// All failures go into one warning, one file per line.
void TVGImportForm::reportFailures(const std::vector<std::string>& failures) {
    if (failures.empty())
        return;
    QString text = QStringLiteral("These files could not be read:");
    for (const std::string& f : failures)
        text += QStringLiteral("\n") + qs(f);
    QMessageBox::warning(this, windowTitle(), text);
}

void TVGImportForm::loadWaves() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Load 2D detector waves ..."), QString(), kWaveFilters);
    if (files.isEmpty())
        return;
    std::vector<std::filesystem::path> paths;
    for (const QString& f : files)
        paths.push_back(toPath(f));
    // Files that fail are collected, and the rest still load.
    const std::vector<std::string> failures = import_.loadWaves(paths);
    // The fields are re-read from the settings after loading. A wave is then selected, and the
    // display is updated before the warning shows.
    settingsToFields();
    refreshLists();
    dataList_->setCurrentRow(import_.waves.empty() ? -1 : 0);
    update();
    reportFailures(failures);
}

void TVGImportForm::loadIntensityWaves() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Load intensity calibration wave ..."), QString(), QStringLiteral("Igor ITX files (*.itx)"));
    if (files.isEmpty())
        return;
    std::vector<std::filesystem::path> paths;
    for (const QString& f : files)
        paths.push_back(toPath(f));
    const std::vector<std::string> failures = import_.loadIntensityWaves(paths);
    refreshLists();
    update();
    reportFailures(failures);
}

void TVGImportForm::loadEnergyShift() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load energy shift calibration wave ..."),
                                                      QString(), QStringLiteral("Igor ITX files (*.itx)"));
    if (file.isEmpty())
        return;
    // On failure the label keeps the previous file's name.
    try {
        import_.loadEnergyShift(toPath(file));
        enFile_->setText(qs(import_.enWaveFileName));
    } catch (const EOrdexaError& e) {
        reportFailures({toPath(file).filename().string() + ": " + e.message()});
    }
    update();
}

void TVGImportForm::saveSettings() {
    const QString file = askSaveFileName(this, QStringLiteral("Save settings ..."), kSettingsFilter);
    if (file.isEmpty())
        return;
    // Typed values are parsed first so that the saved file holds them. Fields that don't parse
    // keep their previous values.
    fieldsToSettings();
    try {
        import_.settings.saveToFile(toPath(file));
    } catch (const EOrdexaError& e) {
        QMessageBox::warning(this, windowTitle(), qs(e.message()));
    }
}

void TVGImportForm::loadSettings() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load settings ..."), QString(), kSettingsFilter);
    if (file.isEmpty())
        return;
    try {
        import_.settings.loadFromFile(toPath(file));
    } catch (const EOrdexaError& e) {
        QMessageBox::warning(this, windowTitle(), qs(e.message()));
    }
    // The fields are re-read whether or not the load succeeded.
    settingsToFields();
    update();
}

void TVGImportForm::saveDefaults() {
    // As with saving to a file, typed values are parsed first, and invalid fields keep their
    // previous values.
    fieldsToSettings();
    try {
        import_.settings.saveAsDefaults();
    } catch (const EOrdexaError& e) {
        QMessageBox::warning(this, windowTitle(), qs(e.message()));
    }
}

void TVGImportForm::acceptImport() {
    // An invalid field stops the import here, without a message. fieldsToSettings has already
    // marked it red.
    if (!fieldsToSettings())
        return;
    try {
        result_ = import_.makeXPD();
    } catch (const EOrdexaError& e) {
        QMessageBox::warning(this, windowTitle(), qs(e.message()));
        return;
    }
    // The titles enter the histories only after makeXPD has succeeded.
    yTitleHistory_.add(import_.settings.yChannelTitle);
    scannedTitleHistory_.add(import_.settings.scannedAxisTitle);
    try {
        yTitleHistory_.save();
        scannedTitleHistory_.save();
    } catch (const EOrdexaError&) {
        // The history is a convenience: the import stands without it.
    }
    accept();
}

} // namespace ordexa
