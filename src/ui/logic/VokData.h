#pragma once
// TVokData: the binder of the scan views. It ties controls, by their tag numbers, to consecutive form
// parameters of a scan (frmData): a control with tag t is bound to slot t - 1, and a view binds its
// slots to a run of the parameters (assignPartVA). Every change of a control is stored into the
// parameter at once, so the view's own handlers always see the new value there; every value written
// through the binder is shown in all controls bound to its slot.
//
// A slot whose parameter is a list is a per-region list: element 0 names the slot that selects the
// element (the selector), element 1 is the default, element selector + 2 the value used. A list too
// short for the selector's value is lengthened to it, the new last element a copy of the default.
//
// This is the binder's logic, free of widgets: the controls are IBoundControl adapters (the widget
// side is ui/BoundControls.h), so the rules are tested without a display. The scan views of the
// window all use it: the set-up view, and the region, scan and image views.
#include "data/FrmValue.h"

#include <functional>
#include <string>
#include <vector>

namespace ordexa {

// A value as the controls show it.
struct TShownValue {
    std::string text;     // a real in the general format, anything else by its text form
    bool isNumber = false; // the text reads as a number
    long long whole = 0;  // its integer part (item index, page, position, spin value)
    double real = 0;
};

// One bound control, as the binder sees it.
class IBoundControl {
public:
    virtual ~IBoundControl() = default;
    // The control's tag; 0 is not bound.
    virtual int tag() const = 0;
    // Shows a value. Controls that show a whole number leave themselves alone when it is no number.
    virtual void show(const TShownValue& value) = 0;
    // The value the control holds, of the kind the binder stores for it: edits and memos their text,
    // check boxes a truth value, radio groups and combo boxes their item index, spin edits their
    // number, page controls their page, scroll bars their position.
    virtual TFrmValue value() const = 0;
};

class TVokData {
public:
    // Raised after a control changed a value.
    std::function<void()> OnChange;
    // Set while values are written into the controls: their change events are not taken as edits.
    bool dontupdate = false;

    // The bound controls (loadControls of the widget side), in the order found; `handlers` are their
    // own change handlers, run after the binder stored the value (an empty function: none).
    void setControls(std::vector<IBoundControl*> controls);
    void setHandler(IBoundControl* control, std::function<void()> handler);
    const std::vector<IBoundControl*>& controls() const { return controls_; }

    // Binds the slots from `firstSlot` on, one by one, to the elements `first` .. `last` of `data`
    // (no more than it holds); then shows every bound value and raises OnChange.
    void assignPartVA(int firstSlot, std::vector<TFrmValue>& data, int last, int first);

    // The parameter of the slot and, for a per-region list, the element used in `index` (-1
    // otherwise). ERangeError for a slot not bound.
    TFrmValue* getValuePtr(int slot, int& index);
    TFrmValue getValue(int slot);
    double getReal(int slot, double defaultValue = 0);
    // Stores the value (into the element of a list) and shows it; a selector's change shows every
    // list again.
    void setValue(int slot, const TFrmValue& value);
    // Shows the slot's value in every control bound to it but the one being read.
    void updateValue(int slot);
    // The slot's value clamped into [min, max] as Accept clamps (clampSetupValue), stored and
    // returned.
    TFrmValue ensureRange(int slot, double min, double max);
    // Exchanges the values of two slots.
    void swap(int slot1, int slot2);

    // A bound control changed (called by the widget side): its value is stored, OnChange raised
    // (unless dontupdate), and its own handler runs. A value that cannot be read is swallowed and
    // the previous one stays.
    void controlChanged(IBoundControl& control);

    static TShownValue shownValue(const TFrmValue& value);

private:
    std::vector<IBoundControl*> controls_;
    std::vector<std::function<void()>> handlers_;
    std::vector<TFrmValue*> data_;
    std::vector<bool> arrIndex_;
    IBoundControl* updComp_ = nullptr;
};

} // namespace ordexa
