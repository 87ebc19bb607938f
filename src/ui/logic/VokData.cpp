/*
 * Keeps form values and the controls bound to them in step, through numbered slots. assignPartVA
 * stores pointers into the caller's vector. getValuePtr resolves a slot to its value, or to the
 * list element its selector slot picks, and setValue writes there and shows the slot again.
 * controlChanged runs the other way, from a control into its slot. While it does, updComp_ marks
 * the control being read, so that control is neither shown the value nor re-entered.
 */
#include "ui/logic/VokData.h"

#include "data/ScanSetup.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <cmath>

namespace ordexa {

void TVokData::setControls(std::vector<IBoundControl*> controls) {
    controls_ = std::move(controls);
    handlers_.assign(controls_.size(), {});
}

void TVokData::setHandler(IBoundControl* control, std::function<void()> handler) {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i] == control)
            handlers_[i] = std::move(handler);
}

void TVokData::assignPartVA(int firstSlot, std::vector<TFrmValue>& data, int last, int first) {
    if (firstSlot < 0 || first < 0)
        throw ERangeError("The binder's slots and elements are counted from 0");
    // Clips `last` to the vector, so an empty `data` or first > last binds nothing. The binder
    // keeps raw pointers into `data`, so the vector must outlive the binding and must not
    // reallocate.
    const int end = std::min(last, int(data.size()) - 1);
    for (int e = first, slot = firstSlot; e <= end; ++e, ++slot) {
        if (slot >= int(data_.size())) {
            data_.resize(std::size_t(slot) + 1, nullptr);
            arrIndex_.resize(std::size_t(slot) + 1, false);
        }
        data_[std::size_t(slot)] = &data[std::size_t(e)];
        arrIndex_[std::size_t(slot)] = false;
    }
    const bool wasDontUpdate = dontupdate;
    // Controls raise change events while values are shown in them. With dontupdate set,
    // controlChanged stores those values without raising OnChange or running handlers. The
    // caller's flag is restored afterwards.
    dontupdate = true;
    for (int e = first, slot = firstSlot; e <= end; ++e, ++slot)
        updateValue(slot);
    dontupdate = wasDontUpdate;
    if (OnChange)
        OnChange();
}

TFrmValue* TVokData::getValuePtr(int slot, int& index) {
    index = -1;
    if (slot < 0 || slot >= int(data_.size()) || !data_[std::size_t(slot)])
        throw ERangeError("Slot " + formatInt(slot) + " of the binder is not bound");
    TFrmValue* value = data_[std::size_t(slot)];
    if (!value->isList() || value->items().size() < 2)
        return value;
    auto& items = value->items();
    // A selector holding 3 picks element 5, and one holding -1 picks element 1, the default. A
    // selector that is a list, unbound, out of range or this slot itself leaves chosen NaN.
    const int selector = items[0].toInt(-1);
    double chosen = std::nan("");
    if (selector >= 0 && selector < int(data_.size()) && selector != slot && data_[std::size_t(selector)] &&
        !data_[std::size_t(selector)]->isList()) {
        // Marks the selector slot so that setValue on it shows every list again.
        arrIndex_[std::size_t(selector)] = true;
        chosen = data_[std::size_t(selector)]->toReal(std::nan("")) + 2;
    }
    // NaN, fractions and out-of-range numbers fall back to the default element 1.
    if (!(chosen == std::floor(chosen)) || chosen < 1 || chosen >= TFrmValue::maxListLength) {
        index = 1;
        return value;
    }
    index = int(chosen);
    // A 4-element list read with index 5 grows to 6 elements, and element 5 becomes a copy of
    // element 1.
    if (index >= int(items.size())) {
        items.resize(std::size_t(index) + 1);
        items[std::size_t(index)] = items[1];
    }
    return value;
}

TFrmValue TVokData::getValue(int slot) {
    int index = -1;
    TFrmValue* value = getValuePtr(slot, index);
    return index >= 0 ? value->items()[std::size_t(index)] : *value;
}

double TVokData::getReal(int slot, double defaultValue) {
    return getValue(slot).toReal(defaultValue);
}

void TVokData::setValue(int slot, const TFrmValue& newValue) {
    int index = -1;
    TFrmValue* value = getValuePtr(slot, index);
    if (index >= 0)
        value->items()[std::size_t(index)] = newValue;
    else
        *value = newValue;
    updateValue(slot);
    // Every list slot is shown again, because the selector's new value may pick a different
    // element in each.
    if (arrIndex_[std::size_t(slot)])
        for (int s = 0; s < int(data_.size()); ++s)
            if (data_[std::size_t(s)] && data_[std::size_t(s)]->isList())
                updateValue(s);
}

TShownValue TVokData::shownValue(const TFrmValue& value) {
    TShownValue shown;
    shown.text = value.kind() == TFrmValue::Kind::Real ? formatGeneral(value.toReal()) : value.toText();
    double number = 0;
    shown.isNumber = tryParseDoubleEx(shown.text, number) && std::isfinite(number);
    if (shown.isNumber) {
        shown.real = number;
        const double whole = std::trunc(number);
        // Truncation stays inside the range of long long; a larger magnitude gives whole 0, and
        // -3.7 gives -3.
        shown.whole = std::fabs(whole) < 9e18 ? (long long)whole : 0;
    }
    return shown;
}

void TVokData::updateValue(int slot) {
    const TShownValue shown = shownValue(getValue(slot));
    for (IBoundControl* control : controls_)
        if (control != updComp_ && control->tag() - 1 == slot)
            control->show(shown);
}

TFrmValue TVokData::ensureRange(int slot, double min, double max) {
    const TFrmValue clamped = clampSetupValue(getValue(slot), min, max);
    setValue(slot, clamped);
    return clamped;
}

void TVokData::swap(int slot1, int slot2) {
    const TFrmValue first = getValue(slot1);
    const TFrmValue second = getValue(slot2);
    setValue(slot1, second);
    setValue(slot2, first);
}

void TVokData::controlChanged(IBoundControl& control) {
    // A change reported while another control's value is being stored is ignored, so values shown
    // during that store do not come back as edits.
    if (updComp_)
        return;
    updComp_ = &control;
    try {
        setValue(control.tag() - 1, control.value());
        if (!dontupdate && OnChange)
            OnChange();
    } catch (...) {
        // A control whose value cannot be taken keeps the previous one in the scan.
    }
    updComp_ = nullptr;
    // Handlers run only for changes taken as edits. updComp_ is cleared first, so the values they
    // write reach every control.
    if (dontupdate)
        return;
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i] == &control && handlers_[i])
            handlers_[i]();
}

} // namespace ordexa
