#pragma once
// The program's one main window: the experiment tree on the left, the view of the selected item on
// the right, menus and a status line.
#include <QMainWindow>

class QCustomPlot;
class QLabel;
class QTreeView;
class QStandardItemModel;

namespace ordexa {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QCustomPlot* chart() const { return chart_; }

    // Reads a plain-text/CSV file of numbers and shows it in the chart; false (with the reason in
    // `error`) when the file cannot be read.
    bool showDataFile(const QString& fileName, QString* error = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void openDataFileDialog();
    void showAbout();
    // Reports an error and lets the program go on.
    void reportError(const QString& title, const QString& message);

    QTreeView* tree_ = nullptr;
    QStandardItemModel* treeModel_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QLabel* statusText_ = nullptr;
    bool placementSaved_ = false;
};

} // namespace ordexa
