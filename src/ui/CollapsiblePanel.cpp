/*
 * A bold button bar sits over a body widget in a margin-free vertical layout. A click on the bar
 * calls setExpanded with the opposite state, which shows or hides the body, turns the arrow and
 * emits expandedChanged.
 */
#include "ui/CollapsiblePanel.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace ordexa {

CollapsiblePanel::CollapsiblePanel(const QString& caption, QWidget* parent) : QWidget(parent) {
    // A panel is as tall as its contents, collapsed or not; the space left over stays below the panels.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new QToolButton(this);
    bar_->setText(caption);
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar_->setArrowType(Qt::DownArrow);
    bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar_->setAutoRaise(false);
    QFont font = bar_->font();
    font.setBold(true);
    bar_->setFont(font);
    layout->addWidget(bar_);
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(4, 2, 4, 4);
    bodyLayout_->setSpacing(2);
    layout->addWidget(body_);
    connect(bar_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
}

QString CollapsiblePanel::caption() const {
    return bar_->text();
}

// A call with the state already set returns before the signal, so restoring a saved state emits
// only on a real change.
void CollapsiblePanel::setExpanded(bool expanded) {
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    body_->setVisible(expanded);
    bar_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    emit expandedChanged(expanded);
}

void CollapsiblePanel::setBarColor(const QColor& color) {
    // The border is a darker shade of the fill (QColor::darker, factor 130); left alignment keeps
    // the caption beside its arrow.
    bar_->setStyleSheet(
        QStringLiteral("QToolButton { background-color: %1; border: 1px solid %2; text-align: left; }")
            .arg(color.name(), color.darker(130).name()));
}

} // namespace ordexa
