#pragma once
// The analyzer status shape of the tool bar: a small filled circle whose fill and outline tell
// whether the analyzer is disconnected, in stand-by or on; its tool tip says it in words.
#include <QColor>
#include <QWidget>

namespace ordexa {

class TAnalyzer;

class AcquisitionStatusShape : public QWidget {
    Q_OBJECT
public:
    explicit AcquisitionStatusShape(QWidget* parent = nullptr);

    // Fill, outline and hint for the analyzer's state (null counts as disconnected).
    void showAnalyzer(const TAnalyzer* analyzer);

    QColor fill() const { return fill_; }
    QColor outline() const { return outline_; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_{0x80, 0x80, 0x80};
    QColor outline_{0x80, 0x80, 0x80};
};

} // namespace ordexa
