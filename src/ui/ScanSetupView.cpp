/*
 * Edits the setup of one scan before it is taken. The panel holds groups of number edits, check
 * boxes and choice boxes, each tagged with a setup field and bound through binder_ to the scan's
 * frmData. layoutForKind asks scanSetupLayout which groups and captions the scan kind needs, and
 * makes the bound controls read-only once the scan is valid. Handlers on the controls recompute
 * the point counts, the adaptive step plan and the optimisation start, and write a few values
 * straight into the scan. accept and clear first commit pending edits against the committed_
 * snapshot, then run the workspace action through the host and reload.
 */
#include "ui/ScanSetupView.h"

#include "acquisition/Instruments.h"
#include "acquisition/Manipulator.h"
#include "acquisition/Monochromator.h"
#include "acquisition/ScanLimits.h"
#include "data/AdaptiveAzStep.h"
#include "data/XPD.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/BoundControls.h"
#include "ui/InstrumentJobs.h"
#include "ui/ItemView.h"
#include "ui/RegionViewHost.h"
#include "ui/TextWindow.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ordexa {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// An edit of a number, as narrow as its numbers need.
QLineEdit* numberEdit(QWidget* parent) {
    // Sized to the text -0000.0000 in the edit's font plus 12 pixels, so a signed number with four
    // decimals fits.
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000.0000")) + 12);
    return edit;
}

} // namespace

// The order matters. committed_ is the snapshot that later commits are compared with, build
// creates the tagged widgets that loadControls binds, and handlers are attached only after the
// fill from frmData, with both dontupdate flags raised just for that fill. layoutForKind runs
// last, once values and handlers exist.
TFrameXPD::TFrameXPD(TXPD& scan, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), xpd_(scan), host_(host), committed_(TScanSetupValues::of(scan)) {
    jobs_ = new InstrumentJobs(this);
    build();
    dontupdate_ = true;
    controls_ = loadControls(this, binder_, true);
    binder_.dontupdate = true;
    binder_.assignPartVA(0, xpd_.frmData, frPrm9, frAzB);
    binder_.dontupdate = false;
    dontupdate_ = false;

    // The backlash edits of both axes get no handler; every other angle edit passes its field to
    // anglesChanged.
    for (const auto& [field, edit] : angleEdits_)
        if (field != frAzB && field != frPolB)
            setHandler(edit, [this, f = field] { anglesChanged(f); });
    for (const auto& [field, edit] : photonEdits_)
        setHandler(edit, [this] { photonRangeChanged(); });
    setHandler(adaptive_, [this] { adaptiveRule(); });
    // edit() searches the shown groups' maps first, so these handlers are attached only when the
    // frPrm1 or frPrm3 edit it finds belongs to the adaptive group. In a layout with a shown
    // sequence group, the sequence edits are found instead and nothing is attached here.
    for (QWidget* w : {static_cast<QWidget*>(edit(frPrm1)), static_cast<QWidget*>(edit(frPrm3))})
        if (w && adaptiveGroup_->isAncestorOf(w))
            setHandler(w, [this] { anglesChanged(frPrm1); });
    setHandler(optimisationFrom_, [this] { checkOptimisationFrom(); });
    setHandler(moveWith_, [this] { moveWithClicked(); });
    // The monochromator step edit writes the scan's azStep at once, keeping the old value when the
    // text is not a number.
    setHandler(monoEdits_[frAzStep], [this] { xpd_.azStep = binder_.getReal(setupSlot(frAzStep), xpd_.azStep); });
    // Text that is not a number reads as -1 and, like any negative value, is ignored. Other values
    // round half to even, so 2.5 gives 2 and 3.5 gives 4.
    setHandler(sequenceEdits_[frPolB], [this] {
        const double n = binder_.getReal(setupSlot(frPolB), -1);
        if (n >= 0)
            xpd_.polB = roundHalfEven(n);
    });
    layoutForKind();
}

TFrameXPD::~TFrameXPD() = default;

// A control that loadControls did not bind gets no handler, without notice.
void TFrameXPD::setHandler(QWidget* control, std::function<void()> handler) {
    if (IBoundControl* c = boundControlOf(controls_, control))
        binder_.setHandler(c, std::move(handler));
}

// The tag is what loadControls uses to bind the edit to its setup field.
QLineEdit* TFrameXPD::boundEdit(QWidget* parent, int field) {
    QLineEdit* e = numberEdit(parent);
    setBoundTag(e, setupTag(field));
    return e;
}

// Builds every group once and leaves their visibility to layoutForKind. One field number can be
// tagged in several groups: frAzStep appears in the angle, adaptive, monochromator and photon
// groups, and frPolB serves as backlash, maximum sequence length and scanned quantity. The map a
// lookup uses therefore decides which edit is meant.
void TFrameXPD::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    header_ = new QLabel(this);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    layout->addWidget(header_);

    // The angles of a map: a column per axis.
    angles_ = new QWidget(this);
    auto* grid = new QGridLayout(angles_);
    grid->setContentsMargins(0, 0, 0, 0);
    azCaption_ = new QLabel(angles_);
    polCaption_ = new QLabel(angles_);
    grid->addWidget(azCaption_, 0, 1);
    grid->addWidget(polCaption_, 0, 2);
    const std::pair<const char*, std::pair<int, int>> rows[] = {{"Backlash", {frAzB, frPolB}},
                                                                {"From", {frAzFrom, frPolFrom}},
                                                                {"To", {frAzTo, frPolTo}},
                                                                {"Step", {frAzStep, frPolStep}}};
    int row = 1;
    for (const auto& [caption, fields] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), angles_), row, 0);
        // Each row puts the azimuth field in column 1 and the polar field in column 2, below the
        // captions that layoutForKind sets.
        grid->addWidget(angleEdits_[fields.first] = boundEdit(angles_, fields.first), row, 1);
        grid->addWidget(angleEdits_[fields.second] = boundEdit(angles_, fields.second), row, 2);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("Points"), angles_), row, 0);
    anglePoints_ = new QLabel(QStringLiteral("?"), angles_);
    grid->addWidget(anglePoints_, row, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    layout->addWidget(angles_);

    // The adaptive azimuth step.
    adaptiveGroup_ = new QWidget(this);
    auto* ag = new QGridLayout(adaptiveGroup_);
    ag->setContentsMargins(0, 0, 0, 0);
    adaptive_ = new QCheckBox(QStringLiteral("Adaptive Az-step"), adaptiveGroup_);
    // frPrm4 is also the tag of the Step x search factor in the sequence group.
    setBoundTag(adaptive_, setupTag(frPrm4));
    ag->addWidget(adaptive_, 0, 0, 1, 2);
    ag->addWidget(new QLabel(QStringLiteral("Az-step for pol"), adaptiveGroup_), 1, 0);
    ag->addWidget(boundEdit(adaptiveGroup_, frPrm1), 1, 1);
    ag->addWidget(new QLabel(QStringLiteral("min step"), adaptiveGroup_), 2, 0);
    // Only shows the azimuth step: read-only, and looks it, whatever the group's state.
    minStep_ = boundEdit(adaptiveGroup_, frAzStep);
    freezeEdit(minStep_, true);
    ag->addWidget(minStep_, 2, 1);
    ag->addWidget(new QLabel(QStringLiteral("max step"), adaptiveGroup_), 3, 0);
    ag->addWidget(boundEdit(adaptiveGroup_, frPrm3), 3, 1);
    viewPlan_ = new QPushButton(QStringLiteral("View..."), adaptiveGroup_);
    ag->addWidget(viewPlan_, 4, 0);
    ag->setColumnStretch(2, 1);
    connect(viewPlan_, &QPushButton::clicked, this, [this] { showAdaptivePlan(); });
    layout->addWidget(adaptiveGroup_);

    // The sequence settings of the monochromator scans and the time scan.
    sequence_ = new QWidget(this);
    auto* sg = new QGridLayout(sequence_);
    sg->setContentsMargins(0, 0, 0, 0);
    delayCaption_ = new QLabel(sequence_);
    sg->addWidget(delayCaption_, 0, 0);
    sg->addWidget(sequenceEdits_[frPrm1] = boundEdit(sequence_, frPrm1), 0, 1);
    searchFactors_ = new QGroupBox(QStringLiteral("Range search factors"), sequence_);
    auto* fg = new QGridLayout(searchFactors_);
    const std::pair<const char*, int> factors[] = {
        {"Expand", frPrm2}, {"Dwell /", frPrm3}, {"Step x", frPrm4}, {"Epass x", frPrm5}};
    int f = 0;
    for (const auto& [caption, field] : factors) {
        fg->addWidget(new QLabel(QString::fromLatin1(caption), searchFactors_), f, 0);
        fg->addWidget(sequenceEdits_[field] = boundEdit(searchFactors_, field), f, 1);
        ++f;
    }
    search_ = new TRadioGroupBox(QStringLiteral("Search"), {QStringLiteral("peak"), QStringLiteral("fermi edge")},
                                 searchFactors_);
    setBoundTag(search_, setupTag(frPrm6));
    // The radio group spans all f factor rows, beside them.
    fg->addWidget(search_, 0, 2, f, 1);
    fg->setColumnStretch(3, 1); // the factors stay beside their captions
    sg->addWidget(searchFactors_, 1, 0, 1, 3);
    maxSequence_ = new QWidget(sequence_);
    auto* mg = new QHBoxLayout(maxSequence_);
    mg->setContentsMargins(0, 0, 0, 0);
    mg->addWidget(new QLabel(QStringLiteral("Max. sequence length "), maxSequence_));
    mg->addWidget(sequenceEdits_[frPolB] = boundEdit(maxSequence_, frPolB));
    mg->addStretch(1);
    sg->addWidget(maxSequence_, 2, 0, 1, 3);
    sg->setColumnStretch(2, 1);
    layout->addWidget(sequence_);

    // The monochromator of the optimisation.
    monochromator_ = new QGroupBox(QStringLiteral("Monochromator"), this);
    auto* og = new QGridLayout(monochromator_);
    moveWith_ = new TRadioGroupBox(QStringLiteral("Move with"),
                                   {QStringLiteral("SetEnergy"), QStringLiteral("PM"), QStringLiteral("PG")},
                                   monochromator_);
    // The chosen axis is stored in field frAzTo; moveWithClicked copies that field into the scan's
    // azEnd.
    setBoundTag(moveWith_, setupTag(frAzTo));
    og->addWidget(moveWith_, 0, 0, 3, 1);
    og->addWidget(new QLabel(QStringLiteral("From"), monochromator_), 0, 1);
    // The From edit is kept both as optimisationFrom_, which checkOptimisationFrom colours, and in
    // monoEdits_.
    og->addWidget(optimisationFrom_ = monoEdits_[frAzFrom] = boundEdit(monochromator_, frAzFrom), 0, 2);
    og->addWidget(new QLabel(QStringLiteral("Step"), monochromator_), 1, 1);
    og->addWidget(monoEdits_[frAzStep] = boundEdit(monochromator_, frAzStep), 1, 2);
    auto* moveNowButton = new QPushButton(QStringLiteral("Move now!"), monochromator_);
    og->addWidget(moveNowButton, 2, 1, 1, 2);
    connect(moveNowButton, &QPushButton::clicked, this, [this] { moveNow(); });
    og->setColumnStretch(3, 1);
    layout->addWidget(monochromator_);

    // The photon-energy range.
    photonRange_ = new QGroupBox(QStringLiteral("Monochromator"), this);
    auto* pg = new QGridLayout(photonRange_);
    pg->addWidget(new QLabel(QStringLiteral("Scan"), photonRange_), 0, 0);
    quantity_ = new QComboBox(photonRange_);
    quantity_->addItems({QStringLiteral("Energy"), QStringLiteral("PM"), QStringLiteral("PG"), QStringLiteral("Cff")});
    // The scanned quantity shares the frPolB tag with the maximum sequence length edit.
    setBoundTag(quantity_, setupTag(frPolB));
    pg->addWidget(quantity_, 0, 1);
    const std::pair<const char*, int> range[] = {{"From", frAzFrom}, {"To", frAzTo}, {"Step", frAzStep}};
    int r = 1;
    for (const auto& [caption, field] : range) {
        pg->addWidget(new QLabel(QString::fromLatin1(caption), photonRange_), r, 0);
        pg->addWidget(photonEdits_[field] = boundEdit(photonRange_, field), r, 1);
        ++r;
    }
    pg->addWidget(new QLabel(QStringLiteral("Points"), photonRange_), r, 0);
    photonPoints_ = new QLabel(QStringLiteral("?"), photonRange_);
    pg->addWidget(photonPoints_, r, 1);
    pg->setColumnStretch(2, 1);
    layout->addWidget(photonRange_);

    auto* buttons = new QHBoxLayout;
    accept_ = new QPushButton(QStringLiteral("&Accept"), this);
    clear_ = new QPushButton(QStringLiteral("&Clear"), this);
    buttons->addWidget(accept_);
    buttons->addWidget(clear_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(accept_, &QPushButton::clicked, this, &TFrameXPD::accept);
    connect(clear_, &QPushButton::clicked, this, &TFrameXPD::clear);

    // The notes view hands back the item texts from before an edit, and the commit runs through
    // host_.runAction like the scan's other changes.
    notes_ = new ItemView(
        xpd_,
        [this](const TItemTexts& before) {
            host_.runAction(xpd_, [&] { return host_.workspace().commitItemEdit(xpd_, before); });
        },
        this);
    connect(notes_, &ItemView::itemChanged, this, &TFrameXPD::itemChanged);
    layout->addWidget(notes_, 1);
}

// Finds the edit bound to a field. It looks first in the maps of the groups the layout shows, in
// the order photon range, monochromator, angles, sequence; then, for frPrm1 and frPrm3, among the
// adaptive group's edits by tag; otherwise it returns nullptr. The layout is asked as if there
// were no manual axis manipulator. Example: frAzStep in a layout without the photon or
// monochromator group returns the angle edit.
QLineEdit* TFrameXPD::edit(int field) const {
    const TScanSetupLayout l = scanSetupLayout(xpd_, false);
    for (const auto* edits : {l.photonRange ? &photonEdits_ : nullptr, l.monochromator ? &monoEdits_ : nullptr,
                              l.angles ? &angleEdits_ : nullptr, l.sequence ? &sequenceEdits_ : nullptr})
        if (edits)
            if (auto it = edits->find(field); it != edits->end())
                return it->second;
    if (field == frPrm1 || field == frPrm3)
        for (QLineEdit* e : adaptiveGroup_->findChildren<QLineEdit*>())
            if (e->property(kBoundTagProperty).toInt() == setupTag(field))
                return e;
    return nullptr;
}

// Points of a CIS scan come from the photon range; every other kind uses the angle grid.
QString TFrameXPD::pointsText() const {
    return xpd_.typ == rtCIS ? photonPoints_->text() : anglePoints_->text();
}

QString TFrameXPD::headerText() const {
    return header_->text();
}

QStringList TFrameXPD::shownGroups() const {
    QStringList shown;
    const std::pair<const char*, const QWidget*> groups[] = {
        {"angles", angles_},         {"adaptive", adaptiveGroup_},           {"sequence", sequence_},
        {"max sequence", maxSequence_}, {"monochromator", monochromator_}, {"photon range", photonRange_}};
    // isVisibleTo tests against this panel, so the answer holds even while the panel itself is
    // hidden.
    for (const auto& [name, group] : groups)
        if (group->isVisibleTo(this))
            shown << QString::fromLatin1(name);
    return shown;
}

QString TFrameXPD::captionsText() const {
    // Captions joined with a bar, in the order azimuth, polar, delay.
    return azCaption_->text() + QLatin1Char('|') + polCaption_->text() + QLatin1Char('|') + delayCaption_->text();
}

// A read-only edit takes the panel's button colour as its background, so frozen fields look unlike
// editable ones; unfreezing restores the panel's base colour.
void TFrameXPD::freezeEdit(QLineEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, readOnly ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
    edit->setPalette(p);
}

// Walks only direct children, so nested groups such as searchFactors_ and maxSequence_ need calls
// of their own. Untagged widgets and those in except are skipped; edits are frozen, check boxes
// and radio groups disabled, and other widgets left alone.
void TFrameXPD::setReadOnly(QWidget* container, bool readOnly, const std::vector<QWidget*>& except) {
    for (QWidget* w : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->property(kBoundTagProperty).toInt() == 0 ||
            std::find(except.begin(), except.end(), w) != except.end())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            freezeEdit(e, readOnly);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<TRadioGroupBox*>(w)) {
            w->setEnabled(!readOnly);
        }
    }
}

void TFrameXPD::layoutForKind() {
    const TScanSetupLayout l = scanSetupLayout(xpd_, manualAxisManipulator());
    header_->setText(qs(l.header));
    azCaption_->setText(qs(l.azCaption));
    polCaption_->setText(qs(l.polCaption));
    delayCaption_->setText(qs(l.delayCaption));
    angles_->setVisible(l.angles);
    adaptiveGroup_->setVisible(l.adaptive);
    sequence_->setVisible(l.sequence);
    maxSequence_->setVisible(l.maxSequence);
    monochromator_->setVisible(l.monochromator);
    photonRange_->setVisible(l.photonRange);
    // Accept works only before the scan is valid and Clear only after; both handlers check the
    // same flag again.
    accept_->setEnabled(!xpd_.valid);
    clear_->setEnabled(xpd_.valid);

    const bool frozen = xpd_.valid;
    // A CIS scan has only the photon range and its quantity to freeze; its points text is
    // refreshed before returning.
    if (xpd_.typ == rtCIS) {
        setReadOnly(photonRange_, frozen);
        quantity_->setEnabled(!frozen);
        photonRangeChanged();
        return;
    }
    setReadOnly(angles_, frozen);
    setReadOnly(sequence_, frozen);
    setReadOnly(searchFactors_, frozen);
    setReadOnly(maxSequence_, frozen);
    if (l.adaptive)
        adaptiveRule();
    // Set after adaptiveRule, which leaves adaptive_ out of its own freeze.
    adaptive_->setEnabled(l.adaptiveEnabled && !frozen);
    if (l.monochromator)
        checkOptimisationFrom();
    // MC1D scans have no angle grid to count.
    if (xpd_.typ != rtMC1D)
        anglesChanged(-1);
}

// Takes a new snapshot for the next commit, refills the controls from frmData with dontupdate
// raised, then lays the panel out again for a possibly changed state.
void TFrameXPD::reload() {
    committed_ = TScanSetupValues::of(xpd_);
    binder_.dontupdate = true;
    binder_.assignPartVA(0, xpd_.frmData, frPrm9, frAzB);
    binder_.dontupdate = false;
    layoutForKind();
    notes_->reload();
}

// Only a change of either step field passes its binder slot to gridPointsText; field -1, a
// backlash field or frPrm1 passes -1. The adaptive plan is counted only while its group is visible
// and the box is checked.
void TFrameXPD::anglesChanged(int field) {
    if (xpd_.typ == rtMC1D)
        return;
    const bool adaptive = adaptiveGroup_->isVisibleTo(this) && frmBool(binder_.getValue(setupSlot(frPrm4)));
    const int changed = field == frAzStep || field == frPolStep ? setupSlot(field) : -1;
    anglePoints_->setText(qs(gridPointsText(binder_, xpd_, changed, adaptive)));
}

void TFrameXPD::photonRangeChanged() {
    photonPoints_->setText(qs(photonPointsText(binder_)));
}

void TFrameXPD::adaptiveRule() {
    const bool checked = frmBool(binder_.getValue(setupSlot(frPrm4)));
    // The adaptive edits are editable only while the box is checked and the scan is not yet valid.
    // The box itself and the min step edit, which stays read-only, are left out.
    setReadOnly(adaptiveGroup_, !(checked && !xpd_.valid), {adaptive_, minStep_});
    // The plan can be viewed whenever the box is checked, even on a valid scan.
    viewPlan_->setEnabled(checked);
    fillAdaptiveDefaults(binder_, xpd_.valid);
    anglesChanged(-1);
}

void TFrameXPD::showAdaptivePlan() {
    // The points text is refreshed before the plan listing is shown in a fixed-width window.
    anglesChanged(-1);
    showTextWindow(this, QStringLiteral("Az step vs. Pol angle"), qs(azStepListing(planAdaptiveAzSteps(xpd_))),
                   {420, 480}, TextWindowFont::Fixed);
}

void TFrameXPD::checkOptimisationFrom() {
    // An out-of-range start is marked yellow and not written to the scan. An in-range start
    // becomes azStart, keeping the old value when the text is not a number.
    const bool inRange = optimisationFromInRange(binder_, readScanLimits());
    QPalette p = optimisationFrom_->palette();
    p.setColor(QPalette::Base, inRange ? palette().color(QPalette::Base) : QColor(Qt::yellow));
    optimisationFrom_->setPalette(p);
    if (inRange)
        xpd_.azStart = binder_.getReal(setupSlot(frAzFrom), xpd_.azStart);
}

void TFrameXPD::moveWithClicked() {
    // With a monochromator, the From field takes its current position on the chosen axis, read
    // from the atomics; without one, From keeps its text.
    if (TMonochromator* mono = monochromator()) {
        const std::string name = optimisationAxisName(binder_);
        const double value = name == "PM" ? mono->pm.load() : name == "PG" ? mono->pg.load() : mono->energy.load();
        binder_.setValue(setupSlot(frAzFrom), TFrmValue(value));
    }
    checkOptimisationFrom();
    // The chosen axis, stored in frAzTo, becomes azEnd; unreadable text gives 0.
    xpd_.azEnd = binder_.getReal(setupSlot(frAzTo), 0);
}

void TFrameXPD::moveNow() {
    // An empty or unparsable From reads as NaN and only beeps.
    const double target = binder_.getReal(setupSlot(frAzFrom), std::nan(""));
    if (std::isnan(target)) {
        QApplication::beep();
        return;
    }
    TMonochromator* mono = monochromator();
    if (!mono)
        return;
    const std::string name = optimisationAxisName(binder_);
    // Any name other than PM or PG moves by energy.
    const TMonoAxis axis = name == "PM" ? TMonoAxis::axisPM : name == "PG" ? TMonoAxis::axisPG : TMonoAxis::axisE;
    // A move takes seconds: it runs on the instruments' helper thread; its error comes back here.
    jobs_->run([mono, axis, target] { mono->SetEnergy(axis, target); },
               [this](const QString& error) {
                   // An empty text means no error was reported, so nothing is shown.
                   if (!error.isEmpty())
                       host_.viewPrompter().showMessage(error.toStdString(), PromptKind::Error);
               });
}

void TFrameXPD::commitEdits() {
    // The notes are committed first, then the setup fields as a difference from committed_; the
    // fresh snapshot makes the next commit start from this state.
    notes_->commitEdits();
    host_.runAction(xpd_, [&] { return host_.workspace().commitScanSetup(xpd_, committed_); });
    committed_ = TScanSetupValues::of(xpd_);
}

void TFrameXPD::accept() {
    if (xpd_.valid)
        return;
    commitEdits();
    // A false result from runAction stops here without reload or signal, while the edits committed
    // above stay committed.
    if (!host_.runAction(xpd_, [&] {
            host_.workspace().acceptScan(xpd_, readScanLimits());
            return true;
        }))
        return;
    reload();
    emit scanChanged();
}

void TFrameXPD::clear() {
    if (!xpd_.valid)
        return;
    commitEdits();
    if (!host_.runAction(xpd_, [&] {
            // Clearing is told whether the axis manipulator is manual, as the layout is.
            host_.workspace().clearScan(xpd_, manualAxisManipulator());
            return true;
        }))
        return;
    reload();
    emit scanChanged();
}

} // namespace ordexa
