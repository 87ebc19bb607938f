/*
 * CtrlToStr and StrToCtrl find the control's kind by a chain of qobject_casts, most specific
 * first, and turn its state into text or back; the Save/Load pairs wrap them for an IniFile or the
 * program's defaults. missingControlValue means "no value" throughout: CtrlToStr returns it for
 * null or unknown controls, Save skips it, and Load passes it as the default, so StrToCtrl leaves
 * the control alone.
 */
#include "ui/ControlValues.h"

#include "support/Config.h"
#include "support/IniFile.h"
#include "support/NumberText.h"
#include "ui/CollapsiblePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>

namespace ordexa {

namespace {

QString boolText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Only the first character counts, case ignored: "Yes", "true" and "1" read as true; "No", "0" and
// an empty text read as false.
bool readsTrue(const QString& text) {
    const QChar c = text.isEmpty() ? QChar() : text.front().toLower();
    return c == QLatin1Char('1') || c == QLatin1Char('t') || c == QLatin1Char('y');
}

// Doubles go through formatGeneral, so the stored text has the program's number format rather than
// QVariant's.
QString variantText(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::fromStdString(formatGeneral(v.toDouble()));
    return v.toString();
}

} // namespace

QString CtrlToStr(const QWidget* control) {
    if (!control)
        return missingControlValue;
    if (auto* panel = qobject_cast<const CollapsiblePanel*>(control))
        return boolText(panel->isExpanded());
    // The check box is tested before QAbstractButton, which it also is, so its greyed state is
    // kept.
    if (auto* check = qobject_cast<const QCheckBox*>(control)) {
        if (check->checkState() == Qt::PartiallyChecked)
            return QStringLiteral("Grayed");
        return boolText(check->isChecked());
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return boolText(button->isChecked());
    // Non-editable lists are 1-based: current index 0 is stored as "1", and StrToCtrl turns "3"
    // back into index 2.
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->isEditable() ? combo->currentText() : QString::number(combo->currentIndex() + 1);
    if (auto* tabs = qobject_cast<const QTabWidget*>(control))
        return QString::number(tabs->currentIndex());
    if (auto* pages = qobject_cast<const QStackedWidget*>(control))
        return QString::number(pages->currentIndex());
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    // The first of these properties the control has wins, in this order.
    for (const char* name : {"text", "title", "value", "currentIndex"}) {
        const QVariant v = control->property(name);
        if (v.isValid())
            return variantText(v);
    }
    return missingControlValue;
}

void StrToCtrl(const QString& text, QWidget* control) {
    if (!control || text == missingControlValue)
        return;
    if (auto* panel = qobject_cast<CollapsiblePanel*>(control)) {
        panel->setExpanded(readsTrue(text));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        if (!text.isEmpty() && text.front().toLower() == QLatin1Char('g')) {
            // Tristate is switched on first so the check box can take the partial state.
            check->setTristate(true);
            check->setCheckState(Qt::PartiallyChecked);
        } else {
            check->setChecked(readsTrue(text));
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setChecked(readsTrue(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            int n = 0;
            // Text that is no integer leaves the selection as it was.
            if (tryParseInt(text.toStdString(), n))
                combo->setCurrentIndex(n - 1);
        }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        // toInt gives 0 for text that is no number, so such text selects the first page.
        tabs->setCurrentIndex(text.toInt());
    } else if (auto* pages = qobject_cast<QStackedWidget*>(control)) {
        pages->setCurrentIndex(text.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else {
        for (const char* name : {"text", "title", "value", "currentIndex"})
            if (control->property(name).isValid()) {
                control->setProperty(name, text);
                return;
            }
    }
}

void SaveCtrl(IniFile& settings, std::string_view section, std::string_view key, const QWidget* control) {
    const QString text = CtrlToStr(control);
    // Skipping the marker keeps an earlier stored value when the control is null or of no known
    // kind.
    if (text != missingControlValue)
        settings.writeString(section, key, text.toStdString());
}

void LoadCtrl(const IniFile& settings, std::string_view section, std::string_view key, QWidget* control) {
    StrToCtrl(QString::fromStdString(settings.readString(section, key, missingControlValue.toStdString())),
              control);
}

void SaveCtrl(std::string_view section, std::string_view key, const QWidget* control) {
    const QString text = CtrlToStr(control);
    if (text != missingControlValue)
        setDefault(section, key, text.toStdString());
}

void LoadCtrl(std::string_view section, std::string_view key, QWidget* control) {
    StrToCtrl(QString::fromStdString(getDefault(section, key, missingControlValue.toStdString())), control);
}

} // namespace ordexa
