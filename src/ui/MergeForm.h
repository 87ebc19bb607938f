#pragma once
// The dialog "Merging Data: destination is ...": the main window's tree to pick what the destination
// scan is combined with, the formula Dst := Dst * a + selected * b + c, the destination's angle range
// and the offsets of the selected scan. While it is open the destination's node reads " [DST]" and
// carries status mark 1, the chosen source mark 3. "Process !!!" runs the merge as one command.
#include "data/ScanMergeCommand.h"
#include "ui/logic/TreeEditing.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace ordexa {

class ExperimentTreeModel;
class TXPD;

class TMergeForm : public QDialog {
    Q_OBJECT
public:
    // `run` merges the chosen source into the destination (TWorkspace::mergeScans); true when it ran.
    using Run = std::function<bool(const TXPD& source, const TScanMerge& merge)>;
    TMergeForm(TXPD& destination, ExperimentTreeModel& model, Run run,
               QWidget* parent = nullptr);
    ~TMergeForm() override;

    // Chooses the source as a click on its node does (tests).
    void choose(TExperimentItem* item);
    // A double click: the range fields from a scan.
    void takeRangeFrom(TExperimentItem* item);
    QLabel* message() const { return message_; }
    QPushButton* processButton() const { return process_; }
    QLineEdit* field(int index) const { return fields_[std::size_t(index)]; }
    QTreeView* tree() const { return tree_; }
    void process();

private:
    void check();
    void markSource(TExperimentItem* item);

    TXPD& dst_;
    ExperimentTreeModel& model_;
    Run run_;
    std::string dstTitle_;
    MergeSource source_;
    TExperimentItem* marked_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* process_ = nullptr;
    // cDst, cSrc, cAdd, Pol from, Pol to, Az from, Az to, Pol offset, Az offset
    std::vector<QLineEdit*> fields_;
};

} // namespace ordexa
