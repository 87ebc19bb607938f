// The region view's settings: typed fields, arrow and drag steps, values picked on the chart, the
// energy axis, the excitation energy, the lens mode, the acquisition mode and the cross section from
// the database. Every change is stored in the region at once and recorded for undo when the field is
// left.
#include "ui/RegionView.h"

#include "acquisition/Analyzer.h"
#include "data/ScanRegion.h"
#include "data/XPD.h"
#include "data/CrossSections.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/ItemView.h"
#include "ui/RegionFieldEdit.h"
#include "ui/RegionViewHost.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace ordexa {

namespace {

// These captions are also undo labels for beginEdit. Dwell and SmartDwell share a caption, so
// back-to-back edits of the two merge into one undo step.
QString fieldCaption(RegionField field) {
    switch (field) {
    case RegionField::Start:
        return QStringLiteral("Start [eV]");
    case RegionField::End:
        return QStringLiteral("End [eV]");
    case RegionField::Step:
        return QStringLiteral("Step [eV]");
    case RegionField::Pass:
        return QStringLiteral("Pass energy");
    case RegionField::Dwell:
    case RegionField::SmartDwell:
        return QStringLiteral("Dwell [ms]");
    case RegionField::Sweeps:
        return QStringLiteral("Sweeps");
    case RegionField::Snapshots:
        return QStringLiteral("Snapshots");
    case RegionField::WorkFunction:
        return QStringLiteral("Work function");
    case RegionField::DetectorVoltage:
        return QStringLiteral("Detector voltage");
    case RegionField::Cross:
        return QStringLiteral("Cross sec.");
    case RegionField::Asym:
        return QStringLiteral("Asymmetry");
    case RegionField::Shift:
        return QStringLiteral("Charge shift");
    case RegionField::AreaCoef:
        return QStringLiteral("Area coef.");
    case RegionField::CoreLevel:
        return QStringLiteral("Core level");
    }
    return {};
}

} // namespace

RegionFieldEdit* RegionView::fieldEdit(RegionField field) const {
    const auto it = fields_.find(field);
    // Returns null for a field that has no edit in this view.
    return it == fields_.end() ? nullptr : it->second;
}

// An empty refusal from the workspace means the change is allowed. Otherwise the reason is shown
// as an error and the caller must back out.
bool RegionView::refuseWhileMeasured() {
    const std::string refusal = host_.workspace().lockRefusal(*region_);
    if (refusal.empty())
        return false;
    host_.viewPrompter().showMessage(refusal, PromptKind::Error);
    return true;
}

// --- the typed-settings session ----------------------------------------------------------------------

void RegionView::beginEdit(const QString& label, unsigned parts) {
    // Repeated changes with the same label and parts continue the open session, so a run of typing
    // becomes one undo step. A core level filled in from the title forces a new step instead.
    if (editBefore_ && editLabel_ == label && editBefore_->parts == parts && !levelFromTitle_)
        return;
    commitEdits();
    // The before-state is captured here, so callers must call beginEdit before they change the
    // region.
    editBefore_ = TRegionState::capture(*region_, parts);
    editLabel_ = label;
}

void RegionView::commitEdits() {
    // The header's title, notes and colour first: a core level the title filled in goes with it.
    header_->commitEdits();
    commitSession();
}

void RegionView::commitSession() {
    // Cleared even when no session is open, so a title-filled level only ever affects the next
    // beginEdit.
    levelFromTitle_ = false;
    if (!editBefore_)
        return;
    // Moved out and cleared before the action runs, so a re-entrant commit finds no session. The
    // undo text reads, for example, "Edit Sweeps".
    TRegionState before = std::move(*editBefore_);
    editBefore_.reset();
    TXPSRegion& region = *region_;
    const std::string text = "Edit " + editLabel_.toStdString();
    host_.runAction(region, [&] { return host_.workspace().commitRegionEdit(region, text, before); });
}

// --- fields ----------------------------------------------------------------------------------------------

void RegionView::fieldEdited(RegionFieldEdit* edit) {
    // Ignores edits fired while values are being loaded.
    if (dontRepaint_)
        return;
    if (refuseWhileMeasured()) {
        // Reloading puts the stored values back over the refused text.
        loadValues();
        return;
    }
    beginEdit(fieldCaption(edit->field()));
    const QString cross = fields_[RegionField::Cross]->text();
    const FieldOutcome outcome = applyRegionField(*region_, edit->field(), edit->text().toStdString(),
                                                  maxDetectorVoltage(), cross.toStdString());
    // typing_ is set only while applyOutcome runs, so repaintChart leaves this field's text alone.
    typing_ = edit->field();
    applyOutcome(edit, outcome);
    typing_.reset();
}

void RegionView::applyOutcome(RegionFieldEdit* edit, const FieldOutcome& outcome) {
    const RegionField field = edit->field();
    // The other fields are refilled, with the edited field passed so its own text stays as typed.
    if (outcome.refillOthers)
        loadValues(field);
    edit->setState(outcome.accepted ? RegionFieldEdit::State::Good : RegionFieldEdit::State::Bad);
    if (outcome.otherBorderAccepted) {
        // The partner of Start is End; any other field is paired with Start.
        RegionFieldEdit* other = fields_[field == RegionField::Start ? RegionField::End : RegionField::Start];
        other->setState(*outcome.otherBorderAccepted ? RegionFieldEdit::State::Good
                                                     : RegionFieldEdit::State::Bad);
    }
    if (outcome.lookupCross)
        loadCrossSection();
    if (outcome.redraw || outcome.refillOthers)
        repaintChart();
}

// No text means there is no step for this field or value, and nothing changes. Otherwise the step
// goes through fieldEdited, just as typing does.
void RegionView::fieldStep(RegionFieldEdit* edit, bool up, bool shift, bool ctrl) {
    const std::optional<std::string> text =
        stepFieldText(edit->field(), edit->text().toStdString(), up, shift, ctrl);
    if (!text)
        return;
    edit->setText(QString::fromStdString(*text));
    fieldEdited(edit);
}

// --- axis, excitation, lens mode, acquisition mode
// -----------------------------------------------------------

void RegionView::axisChosen(bool binding) {
    if (dontRepaint_ || binding == region_->AxisBind)
        return;
    if (refuseWhileMeasured()) {
        loadValues();
        return;
    }
    // Committed before and after, so the axis switch and everything it converts form one undo step
    // of their own.
    commitEdits();
    // One step of undo for the switch with everything it converts.
    const bool convert = convert_->isChecked();
    // A region of a scan takes the scan's spectra of it along to the other axis.
    const bool inScan = convert && owningScan(*region_);
    // Scan spectra are captured only when they will actually be converted.
    beginEdit(binding ? QStringLiteral("Binding") : QStringLiteral("Kinetic"),
              rpSettings | rpData | (inScan ? rpScanSpectra : 0u));
    if (convert) {
        int index = 0;
        if (TXPD* scan = owningScan(*region_, &index))
            scan->switchEnergyAxis(index);
        // Converting switches the owning scan's spectra too. Without conversion, only the axis
        // flag changes.
        region_->switchAxis(nullptr, false);
    } else
        region_->AxisBind = binding;
    commitEdits();
    loadValues();
    // The data changed sides of the axis, so the table is reloaded as well.
    loadGrid();
}

void RegionView::excitationEdited(const QString& text) {
    if (dontRepaint_)
        return;
    if (refuseWhileMeasured()) {
        loadValues();
        return;
    }
    const std::optional<ExcitationChoice> choice = parseExcitation(text.toStdString());
    QPalette pal = excitation_->lineEdit()->palette();
    // Unparsable text turns the box red and stores nothing. The open session is committed later,
    // when the box loses focus.
    pal.setColor(QPalette::Base, choice ? QColor(Qt::white) : QColor(255, 0, 0));
    excitation_->lineEdit()->setPalette(pal);
    if (!choice)
        return;
    beginEdit(QStringLiteral("Excitation energy"));
    region_->UseMono = choice->useMono;
    region_->EExcit = choice->value;
}

void RegionView::lensModeChosen(const QString& text) {
    if (dontRepaint_)
        return;
    if (refuseWhileMeasured()) {
        loadValues();
        return;
    }
    beginEdit(QStringLiteral("Lens Mode"));
    // The session stays open and is committed by the next commitEdits.
    region_->Mode = text.toStdString();
}

void RegionView::modePageChanged(int page) {
    // Page 1 is smart mode, and nothing happens when the page already matches the region.
    if (dontRepaint_ || (page == 1) == region_->Smart)
        return;
    if (refuseWhileMeasured()) {
        loadValues();
        return;
    }
    beginEdit(QStringLiteral("Smart"));
    region_->Smart = page == 1;
    commitEdits();
    // Repaints so the snapshot pattern appears or disappears.
    repaintChart();
}

void RegionView::convUsesWFToggled(bool on) {
    if (dontRepaint_)
        return;
    if (refuseWhileMeasured()) {
        loadValues();
        return;
    }
    beginEdit(QStringLiteral("Use Work function"));
    region_->AxisConvUsesWF = on;
    commitEdits();
}

void RegionView::fillLensModes() {
    std::vector<std::string> names;
    AnalyzerLensModeNames(names);
    // The guard is held while the combo box changes so its signals start no edits. The previous
    // value is restored, so fills nested inside another guarded load keep that load guarded.
    const bool was = dontRepaint_;
    dontRepaint_ = true;
    lensMode_->clear();
    for (const std::string& n : names)
        lensMode_->addItem(QString::fromStdString(n));
    lensMode_->setEditText(QString::fromStdString(region_->Mode));
    dontRepaint_ = was;
}

void RegionView::fillExcitation() {
    const QString text = QString::fromStdString(excitationText(*region_));
    const bool was = dontRepaint_;
    dontRepaint_ = true;
    int index = excitation_->findText(text);
    // Text not yet in the list is added, so the current value can always be selected.
    if (index < 0) {
        excitation_->addItem(text);
        index = excitation_->count() - 1;
    }
    excitation_->setCurrentIndex(index);
    excitation_->setEditText(text);
    QPalette pal = excitation_->lineEdit()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    excitation_->lineEdit()->setPalette(pal);
    dontRepaint_ = was;
}

// --- cross sections -------------------------------------------------------------------------------------

void RegionView::loadCrossSection() {
    if (refuseWhileMeasured())
        return;
    double cross = 0, asym = 0;
    bool found = false;
    try {
        found = findCross(region_->Level, region_->EExcit, cross, asym);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    if (!found)
        return;
    // Written with 4 significant digits, as the fields show them.
    beginEdit(QStringLiteral("Cross sec."));
    // Rounds through text to 4 significant digits, keeping the raw value if the text does not
    // parse back. For example, 0.123456 is stored as 0.1235.
    region_->Cross = strToFloatDefEx(formatGeneral(cross, 4), cross);
    region_->Asym = strToFloatDefEx(formatGeneral(asym, 4), asym);
    commitEdits();
    loadValues();
}

} // namespace ordexa
