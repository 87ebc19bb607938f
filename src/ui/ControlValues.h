#pragma once
// A control's value as text and back, and that text kept in a settings file: how views remember
// the state of their controls (panel expanded, options ticked, list choices).
//
//   edit, spin edit        its text
//   check box              "False" / "True" / "Grayed"; read back as checked when the text begins
//                          with 1, t or y, greyed with g, else unchecked
//   radio, toggle button   "False" / "True" (read back as the check box)
//   combo box              a drop-down list its item number + 1, an editable one its text
//   tab or stacked pages   the page index
//   collapsible panel      "True" when expanded
//   anything else          its text, value or current index property
//
// The character "˙" (U+02D9) marks a missing value: it is neither written nor applied.
#include <QString>

#include <string_view>

class QWidget;

namespace ordexa {

class IniFile;

inline const QString missingControlValue = QString(QChar(0x02D9));

QString CtrlToStr(const QWidget* control);
void StrToCtrl(const QString& text, QWidget* control);

// In an IniFile (the caller writes it back with updateFile).
void SaveCtrl(IniFile& settings, std::string_view section, std::string_view key, const QWidget* control);
void LoadCtrl(const IniFile& settings, std::string_view section, std::string_view key, QWidget* control);
// In the program's settings store (getDefault / setDefault).
void SaveCtrl(std::string_view section, std::string_view key, const QWidget* control);
void LoadCtrl(std::string_view section, std::string_view key, QWidget* control);

} // namespace ordexa
