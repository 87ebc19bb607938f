#pragma once
// The readers of outside bytes that the fuzz targets feed. An entry is a format of the registry
// named as there ("SPECS XY", "binary scan", ...), or one of the readers outside it listed in
// FuzzEntries.cpp ("wave text", "scan fits", ...).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordexa::fuzz {

// Prepares what every reader expects of a running program (a settings file of its own); called once
// per process.
void setUp();

// True when `entry` names a reader.
bool knows(std::string_view entry);

// Feeds the bytes to the reader named `entry`, as the contents of a file. An error the reader raises
// for bad input is its proper answer and is dropped; anything worse (a crash, a leak, a sanitizer
// report, a hang) is what fuzzing is for.
void feed(std::string_view entry, std::string_view bytes);

// The targets of Targets.cmake as the build hands them over, "target=reader|target=reader|...",
// split into (target, reader) pairs.
std::vector<std::pair<std::string, std::string>> targets(std::string_view pairs);

} // namespace ordexa::fuzz
