#pragma once
// The layout rules of the parameter dialog (EditForm): which column a field goes into, how wide a
// column is, the caption of a field that has none, and the limits of the numeric kinds.
#include <string>
#include <string_view>

namespace ordexa {

// The value kinds a field of the dialog edits.
enum class EditFieldKind {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    Single,
    Double,
    Currency,
    Text,
    Boolean,
    Color
};

inline constexpr int editFormStripHeight = 40;
inline constexpr int editFormSplitterWidth = 3;
inline constexpr int editFormLabelX = 8, editFormLabelY = 2;
inline constexpr int editFormEditorX = 8, editFormEditorY = 16;
// The buttons stand this far left of the window's right edge, 10 pixels below the strip's top.
inline constexpr int editFormOkOffset = 270, editFormCancelOffset = 185, editFormApplyOffset = 100;
inline constexpr int editFormButtonTop = 10;

// Field k (1-based) of n goes into column trunc((k - 1) / n * columns) (0-based).
int editFormColumnOf(int k, int n, int columns);
// (client width - 3 per splitter between columns) / columns, truncated.
int editFormColumnWidth(int clientWidth, int columns);
// "[" + n + ":" + typeName + "]".
std::string editFormDefaultCaption(int n, std::string_view typeName);

// The name of a kind in default captions ("int32", "double", ...).
const char* editFieldKindName(EditFieldKind kind);
bool isIntegerKind(EditFieldKind kind);
bool isRealKind(EditFieldKind kind);
// The natural range of a numeric kind (for Int64 the range of a double's exact integers is not used:
// it is edited as text).
double editFieldMin(EditFieldKind kind);
double editFieldMax(EditFieldKind kind);
// The significant digits a real kind is shown with: 7 for single precision, 15 otherwise.
int editFieldDigits(EditFieldKind kind);

} // namespace ordexa
