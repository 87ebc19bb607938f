#pragma once
// A tool panel with a caption bar that collapses and expands its contents (the panels of the region
// view). A click on the bar toggles it.
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace ordexa {

class CollapsiblePanel : public QWidget {
    Q_OBJECT
public:
    CollapsiblePanel(const QString& caption, QWidget* parent = nullptr);

    // The panel's contents go here.
    QWidget* body() const { return body_; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    QString caption() const;

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // A bar colour other than the palette's.
    void setBarColor(const QColor& color);

signals:
    void expandedChanged(bool expanded);

private:
    QToolButton* bar_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    bool expanded_ = true;
};

} // namespace ordexa
