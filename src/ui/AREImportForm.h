#pragma once
// The "ARE import settings" dialog over TAREImport: the grid of recorded spectra with their selection
// marks, the experiment and region groups, the checks of the two scan layouts, the chart of the
// selected spectra, and the three conversions. All rules live in TAREImport; the dialog shows its
// state and passes the user's actions on.
#include "formats/AreImport.h"

#include <QDialog>

class QCustomPlot;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ordexa {

class TAREImportForm : public QDialog, public IAreImportDialog {
    Q_OBJECT
public:
    explicit TAREImportForm(QWidget* parent = nullptr);

    std::optional<TAreConversion> execute(TAREImport& import) override;

    // Shows the state of `import` without running the dialog (tests and screenshots).
    void attach(TAREImport& import);

    // The controls, for tests.
    QTableWidget* grid() const { return grid_; }
    QListWidget* experimentList() const { return expList_; }
    QListWidget* regionList() const { return regList_; }
    QLabel* counterLabel() const { return counter_; }
    QLabel* selectedLabel() const { return selected_; }
    QLabel* polELabel() const { return polE_; }
    QLabel* azMLabel() const { return azM_; }
    QPushButton* folderButton() const { return asFolder_; }
    QPushButton* sequenceButton() const { return asSequence_; }
    QPushButton* anglesButton() const { return asAngles_; }
    QPushButton* deleteButton() const { return delete_; }
    QCustomPlot* chart() const { return chart_; }
    // The group actions of the two lists on their selected entries.
    void applyToExperiments(TAreGroupAction action);
    void applyToRegions(TAreGroupAction action);

private:
    void buildLayout();
    void refresh();
    void refreshMarks();
    void drawSelection();
    void applyToGroups(const QListWidget* list, const std::vector<TAreGroup>& groups, TAreGroupAction action);
    void deleteSelected();
    void exportSelected();
    void choose(TAreConversion conversion);

    TAREImport* logic_ = nullptr;
    std::optional<TAreConversion> chosen_;
    bool dontupdate_ = false;

    QLabel* file_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* counter_ = nullptr;
    QListWidget* expList_ = nullptr;
    QListWidget* regList_ = nullptr;
    QLabel* polE_ = nullptr;
    QLabel* azM_ = nullptr;
    QLabel* selected_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* asFolder_ = nullptr;
    QPushButton* asSequence_ = nullptr;
    QPushButton* asAngles_ = nullptr;
};

} // namespace ordexa
