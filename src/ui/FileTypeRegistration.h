#pragma once
// "Register file extension associations": the desktop entry, the document MIME types and the icon
// written into the user's own data folders, and the desktop's caches brought up to date.
#include <QString>

namespace ordexa {

// Writes the files under `dataHome` (normally $XDG_DATA_HOME or ~/.local/share) for the executable
// `exe`. False with the reason in `error` when a file cannot be written; the cache updates are
// best effort (their tools may be missing).
bool registerFileTypes(const QString& dataHome, const QString& exe, QString* error = nullptr);
QString userDataHome();

} // namespace ordexa
