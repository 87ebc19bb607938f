#pragma once
// TFrameXPD, the scan set-up view: where the grid of a scan is defined before it is measured (the
// angle ranges of a diffraction map, the photon-energy range of a photon-energy scan, the ranges and
// search factors of the monochromator scans, the sequence settings of a time scan). "Accept" checks
// and freezes the set-up and prepares the scan for its measurement, "Clear" discards its data and
// makes the set-up editable again.
//
// The controls are bound to the scan's set-up parameters (frAzB .. frPrm9) by the binder
// (ui/logic/VokData.h); what the view decides is in ui/logic/ScanSetupRules.h, Accept and Clear are
// commands of the core (data/ScanSetup.h). What is typed becomes one step of the document's undo when
// the window asks (commitEdits), before Accept and Clear.
#include "data/ScanSetup.h"
#include "ui/logic/ScanSetupRules.h"
#include "ui/logic/VokData.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ordexa {

class IBoundControl;
class IRegionViewHost;
class InstrumentJobs;
class ItemView;
class TRadioGroupBox;
class TXPD;

class TFrameXPD : public QWidget {
    Q_OBJECT
public:
    TFrameXPD(TXPD& scan, IRegionViewHost& host, QWidget* parent = nullptr);
    ~TFrameXPD() override;

    TXPD& scan() const { return xpd_; }
    // Binds the view to the scan again and lays it out (after an undo changed the scan).
    void reload();
    // "&Accept" and "&Clear".
    void accept();
    void clear();
    // What was typed since the last step becomes one step of undo.
    void commitEdits();

    // --- for tests ---------------------------------------------------------------------------------
    // The edit bound to the set-up parameter `field` in the group shown for the scan's kind.
    QLineEdit* edit(int field) const;
    QString pointsText() const;
    QString headerText() const;
    QCheckBox* adaptiveBox() const { return adaptive_; }
    QComboBox* quantityBox() const { return quantity_; }
    TRadioGroupBox* moveWithBox() const { return moveWith_; }
    TRadioGroupBox* searchBox() const { return search_; }
    // The groups shown for the scan's kind ("angles", "adaptive", "sequence", "max sequence",
    // "monochromator", "photon range") and the captions of the angle columns and the delay.
    QStringList shownGroups() const;
    QString captionsText() const;
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* clearButton() const { return clear_; }
    TVokData& binder() { return binder_; }

signals:
    // The scan was accepted or cleared: its other views follow.
    void scanChanged();
    // The title changed: the tree shows it again.
    void itemChanged(TExperimentItem* item);

private:
    QLineEdit* boundEdit(QWidget* parent, int field);
    void build();
    void layoutForKind();
    void setReadOnly(QWidget* container, bool readOnly, const std::vector<QWidget*>& except = {});
    void freezeEdit(QLineEdit* edit, bool readOnly);
    void anglesChanged(int field);
    void photonRangeChanged();
    void adaptiveRule();
    void showAdaptivePlan();
    void checkOptimisationFrom();
    void moveWithClicked();
    void moveNow();
    void setHandler(QWidget* control, std::function<void()> handler);

    TXPD& xpd_;
    IRegionViewHost& host_;
    TVokData binder_;
    std::vector<std::unique_ptr<IBoundControl>> controls_;
    TScanSetupValues committed_;
    bool dontupdate_ = false;

    QLabel* header_ = nullptr;
    QWidget* angles_ = nullptr;
    QLabel* azCaption_ = nullptr;
    QLabel* polCaption_ = nullptr;
    QLabel* anglePoints_ = nullptr;
    QWidget* adaptiveGroup_ = nullptr;
    QCheckBox* adaptive_ = nullptr;
    QLineEdit* minStep_ = nullptr;
    QPushButton* viewPlan_ = nullptr;
    QWidget* sequence_ = nullptr;
    QLabel* delayCaption_ = nullptr;
    QGroupBox* searchFactors_ = nullptr;
    TRadioGroupBox* search_ = nullptr;
    QWidget* maxSequence_ = nullptr;
    QGroupBox* monochromator_ = nullptr;
    TRadioGroupBox* moveWith_ = nullptr;
    QLineEdit* optimisationFrom_ = nullptr;
    QGroupBox* photonRange_ = nullptr;
    QComboBox* quantity_ = nullptr;
    QLabel* photonPoints_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* clear_ = nullptr;
    ItemView* notes_ = nullptr;
    InstrumentJobs* jobs_ = nullptr;
    // The edits of each field, by the group they sit in.
    std::map<int, QLineEdit*> angleEdits_, photonEdits_, sequenceEdits_, monoEdits_;
};

} // namespace ordexa
