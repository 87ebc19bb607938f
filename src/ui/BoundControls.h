#pragma once
// The widget side of the scan views' binder (ui/logic/VokData.h): a control is bound by its tag,
// the dynamic property "vokTag" (slot = tag - 1); findBoundControls makes an adapter for every tagged
// control of a container and routes its change signal to the binder. Radio groups are
// TRadioGroupBox, the one control kind Qt does not have.
#include "ui/logic/VokData.h"

#include <QGroupBox>

#include <memory>
#include <vector>

class QButtonGroup;

namespace ordexa {

// The property holding a control's tag.
inline constexpr const char* kBoundTagProperty = "vokTag";
void setBoundTag(QWidget* control, int tag);

// A titled group of radio buttons with one chosen item (-1: none).
class TRadioGroupBox : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroupBox(const QString& title, const QStringList& items, QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QStringList items() const;

signals:
    // The user chose an item.
    void itemClicked(int index);

private:
    QButtonGroup* group_ = nullptr;
};

// The adapters of the tagged controls inside `container` (nested containers too with `recursive`),
// in the order found, handed to `binder`, their change signals routed to it. The adapters live as
// long as the returned list.
std::vector<std::unique_ptr<IBoundControl>> loadControls(QWidget* container, TVokData& binder, bool recursive = true);

// The adapter of `control` in `controls` (to give it a handler), or null.
IBoundControl* boundControlOf(const std::vector<std::unique_ptr<IBoundControl>>& controls, const QWidget* control);

} // namespace ordexa
