#pragma once
// The desktop's knowledge of the program: the desktop entry, the MIME types of its documents
// (.exp experiments, .xps regions, .xpd scans) and the program icon. `make install` installs the
// copies in packaging/; the program's "Register file extension associations" writes these texts
// into the user's own folders.
#include <string>

namespace ordexa {

// The desktop entry; `exec` is the command (the installed "ordexa", or the running executable's
// absolute path for a per-user registration).
std::string desktopEntryText(const std::string& exec);
// The shared-mime-info package of the three document types.
std::string mimeInfoText();
// The program icon (SVG).
std::string programIconSvg();

} // namespace ordexa
