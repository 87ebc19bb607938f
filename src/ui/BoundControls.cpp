/*
 * Adapts Qt widgets to the binder's IBoundControl interface. Each BoundWidget subclass reads one
 * widget kind as a TFrmValue and writes a TShownValue back with the widget's signals blocked.
 * loadControls walks a container's tagged children, adapt chooses the adapter by widget kind, and
 * routed connects the change signal to binder.controlChanged. The whole list then goes to
 * binder.setControls. The returned owners must outlive the binder's use of the raw pointers.
 * TRadioGroupBox supplies the radio-group kind, with an item index backed by a QButtonGroup.
 */
#include "ui/BoundControls.h"

#include "data/ScanSetup.h"
#include "ui/VokSpinEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ordexa {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

class BoundWidget : public IBoundControl {
public:
    explicit BoundWidget(QWidget* widget) : widget_(widget) {}
    // The route to the binder goes with the adapter: a widget that outlives it (or signals while it is
    // destroyed) reaches nothing.
    ~BoundWidget() override { QObject::disconnect(connection_); }
    QMetaObject::Connection connection_;
    // The tag is read from the widget on each call, and a missing property reads as 0.
    int tag() const override { return widget_->property(kBoundTagProperty).toInt(); }
    void show(const TShownValue& value) override {
        // What the binder writes is no edit of the user's.
        const QSignalBlocker block(widget_);
        showValue(value);
    }
    QWidget* widget() const { return widget_; }

protected:
    virtual void showValue(const TShownValue& value) = 0;
    QWidget* widget_;
};

class LineEditControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override { return TFrmValue(static_cast<QLineEdit*>(widget_)->text().toStdString()); }

protected:
    void showValue(const TShownValue& v) override { static_cast<QLineEdit*>(widget_)->setText(qs(v.text)); }
};

class MemoControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override {
        return TFrmValue(static_cast<QPlainTextEdit*>(widget_)->toPlainText().toStdString());
    }

protected:
    void showValue(const TShownValue& v) override {
        static_cast<QPlainTextEdit*>(widget_)->setPlainText(qs(v.text));
    }
};

class LabelControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override { return TFrmValue(static_cast<QLabel*>(widget_)->text().toStdString()); }

protected:
    void showValue(const TShownValue& v) override { static_cast<QLabel*>(widget_)->setText(qs(v.text)); }
};

class CheckControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override { return TFrmValue(static_cast<QCheckBox*>(widget_)->isChecked()); }

protected:
    void showValue(const TShownValue& v) override {
        // A checkbox's shown value arrives as text and is turned into a bool through TFrmValue and
        // frmBool.
        static_cast<QCheckBox*>(widget_)->setChecked(frmBool(TFrmValue(v.text)));
    }
};

class ComboControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override { return TFrmValue(static_cast<QComboBox*>(widget_)->currentIndex()); }

protected:
    void showValue(const TShownValue& v) override {
        // A value that is not a number leaves the selection as it stands; the other number and
        // index adapters below keep the same rule.
        if (v.isNumber)
            static_cast<QComboBox*>(widget_)->setCurrentIndex(int(v.whole));
    }
};

class RadioControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    // itemIndex is -1 when no button is checked, and that -1 is what the binder receives.
    TFrmValue value() const override { return TFrmValue(static_cast<TRadioGroupBox*>(widget_)->itemIndex()); }

protected:
    void showValue(const TShownValue& v) override {
        if (v.isNumber)
            static_cast<TRadioGroupBox*>(widget_)->setItemIndex(int(v.whole));
    }
};

class SpinControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override { return TFrmValue(static_cast<QSpinBox*>(widget_)->value()); }

protected:
    void showValue(const TShownValue& v) override {
        if (v.isNumber)
            static_cast<QSpinBox*>(widget_)->setValue(int(v.whole));
    }
};

class RealSpinControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override { return TFrmValue(static_cast<QDoubleSpinBox*>(widget_)->value()); }

protected:
    void showValue(const TShownValue& v) override {
        // Real-valued adapters take v.real, while the integer ones take v.whole truncated by
        // int().
        if (v.isNumber)
            static_cast<QDoubleSpinBox*>(widget_)->setValue(v.real);
    }
};

class VokSpinControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override { return TFrmValue(static_cast<TVokSpinEdit*>(widget_)->value()); }

protected:
    void showValue(const TShownValue& v) override {
        if (v.isNumber)
            static_cast<TVokSpinEdit*>(widget_)->setValue(v.real);
    }
};

class PagesControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    // One adapter serves both page containers: a tab widget is found by qobject_cast, and anything
    // else is taken as the QStackedWidget that adapt routes here.
    TFrmValue value() const override {
        if (auto* tabs = qobject_cast<QTabWidget*>(widget_))
            return TFrmValue(tabs->currentIndex());
        return TFrmValue(static_cast<QStackedWidget*>(widget_)->currentIndex());
    }

protected:
    void showValue(const TShownValue& v) override {
        if (!v.isNumber)
            return;
        if (auto* tabs = qobject_cast<QTabWidget*>(widget_))
            tabs->setCurrentIndex(int(v.whole));
        else
            static_cast<QStackedWidget*>(widget_)->setCurrentIndex(int(v.whole));
    }
};

class ScrollControl : public BoundWidget {
public:
    using BoundWidget::BoundWidget;
    TFrmValue value() const override { return TFrmValue(static_cast<QScrollBar*>(widget_)->value()); }

protected:
    void showValue(const TShownValue& v) override {
        if (v.isNumber)
            static_cast<QScrollBar*>(widget_)->setValue(int(v.whole));
    }
};

// An adapter of kind Adapter for `sender`, its change signal `signal` routed to the binder.
template <class Adapter, class Sender, class Signal>
std::unique_ptr<IBoundControl> routed(Sender* sender, Signal signal, TVokData& binder) {
    auto control = std::make_unique<Adapter>(sender);
    IBoundControl* c = control.get();
    // The lambda holds the binder by reference and the adapter by raw pointer, so the binder must
    // outlive the connection. The connection ends with the adapter's destructor, or with the
    // widget, which is the context object.
    control->connection_ = QObject::connect(sender, signal, sender, [&binder, c] { binder.controlChanged(*c); });
    return control;
}

// The adapter of a control, its change signal routed to the binder; null for a kind not bound.
std::unique_ptr<IBoundControl> adapt(QWidget* w, TVokData& binder) {
    // Order matters: TVokSpinEdit is tested before QLineEdit, and it connects through
    // QLineEdit::textEdited, so it is a line edit. Tested later, it would get the plain line-edit
    // adapter.
    if (auto* spin = qobject_cast<TVokSpinEdit*>(w))
        return routed<VokSpinControl>(spin, &QLineEdit::textEdited, binder);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return routed<LineEditControl>(edit, &QLineEdit::textEdited, binder);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return routed<MemoControl>(memo, &QPlainTextEdit::textChanged, binder);
    // A label is shown but never edited, so it gets no signal route and never calls
    // controlChanged.
    if (qobject_cast<QLabel*>(w))
        return std::make_unique<LabelControl>(w);
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return routed<CheckControl>(check, &QCheckBox::toggled, binder);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return routed<ComboControl>(combo, &QComboBox::currentIndexChanged, binder);
    if (auto* radio = qobject_cast<TRadioGroupBox*>(w))
        return routed<RadioControl>(radio, &TRadioGroupBox::itemClicked, binder);
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return routed<SpinControl>(spin, &QSpinBox::valueChanged, binder);
    if (auto* real = qobject_cast<QDoubleSpinBox*>(w))
        return routed<RealSpinControl>(real, &QDoubleSpinBox::valueChanged, binder);
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
        return routed<PagesControl>(tabs, &QTabWidget::currentChanged, binder);
    if (auto* stack = qobject_cast<QStackedWidget*>(w))
        return routed<PagesControl>(stack, &QStackedWidget::currentChanged, binder);
    if (auto* scroll = qobject_cast<QScrollBar*>(w))
        return routed<ScrollControl>(scroll, &QScrollBar::valueChanged, binder);
    // Tagged widgets of any other kind get no adapter, and loadControls leaves them out.
    return nullptr;
}

} // namespace

void setBoundTag(QWidget* control, int tag) {
    // Tag 0 means unbound, because loadControls skips every widget whose tag reads 0.
    control->setProperty(kBoundTagProperty, tag);
}

TRadioGroupBox::TRadioGroupBox(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Button ids equal the item positions, so itemIndex and setItemIndex count in item order
        // from 0.
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    // Only user clicks emit itemClicked; setItemIndex checks buttons in code and emits nothing.
    connect(group_, &QButtonGroup::idClicked, this, &TRadioGroupBox::itemClicked);
}

int TRadioGroupBox::itemIndex() const {
    return group_->checkedId();
}

void TRadioGroupBox::setItemIndex(int index) {
    // An index with no button, such as -1, falls through and clears every button.
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    // None chosen: the exclusive group keeps a checked button unless told otherwise.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(false);
    group_->setExclusive(true);
}

QStringList TRadioGroupBox::items() const {
    QStringList out;
    for (QAbstractButton* b : group_->buttons())
        out << b->text();
    return out;
}

std::vector<std::unique_ptr<IBoundControl>> loadControls(QWidget* container, TVokData& binder, bool recursive) {
    std::vector<std::unique_ptr<IBoundControl>> out;
    // With recursive false only direct children are searched, so controls inside a nested group
    // box are not bound.
    const auto options = recursive ? Qt::FindChildrenRecursively : Qt::FindDirectChildrenOnly;
    for (QWidget* w : container->findChildren<QWidget*>(QString(), options)) {
        if (w->property(kBoundTagProperty).toInt() == 0)
            continue;
        if (auto control = adapt(w, binder))
            out.push_back(std::move(control));
    }
    // The binder gets raw pointers in the same order as the returned owners, and the caller must
    // keep those owners alive while the binder uses them.
    std::vector<IBoundControl*> raw;
    for (const auto& c : out)
        raw.push_back(c.get());
    binder.setControls(std::move(raw));
    return out;
}

IBoundControl* boundControlOf(const std::vector<std::unique_ptr<IBoundControl>>& controls, const QWidget* control) {
    // The static_cast holds because every adapter that adapt makes derives from BoundWidget. Each
    // lookup is a linear scan of the list.
    for (const auto& c : controls)
        if (static_cast<const BoundWidget*>(c.get())->widget() == control)
            return c.get();
    return nullptr;
}

} // namespace ordexa
