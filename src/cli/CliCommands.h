#pragma once
// The individual commands of ordexa-cli. Each receives its own arguments (without the command
// name), writes its result to `out`, returns the exit status, and throws on failure.
#include <ostream>
#include <string>
#include <vector>

namespace ordexa {

// xy FILE: the plain-text/CSV reader's points as "X<TAB>Y" lines in the general format.
int runXyCommand(const std::vector<std::string>& args, std::ostream& out);

} // namespace ordexa
