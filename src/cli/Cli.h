#pragma once
// The commands of ordexa-cli. Each prints plain, stable text; on failure one line
// "error: <message>" goes to the error stream and the result is non-zero.
#include <ostream>
#include <string>
#include <vector>

namespace ordexa {

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace ordexa
