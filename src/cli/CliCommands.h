#pragma once
// The individual commands of ordexa-cli. Each receives its own arguments (without the command
// name), writes its result to `out`, returns the exit status, and throws on failure.
#include <ostream>
#include <string>
#include <vector>

namespace ordexa {

// xy FILE: the plain-text/CSV reader's points as "X<TAB>Y" lines in the general format.
int runXyCommand(const std::vector<std::string>& args, std::ostream& out);
// tree FILE [--paths]: every item depth-first, two spaces per level, the kind, a tab, the title; with
// --paths a tab and the item's path as wave, fit and process take it.
int runTreeCommand(const std::vector<std::string>& args, std::ostream& out);
// wave FILE [PATH]: the display wave of the region at PATH (the root when omitted) as X<TAB>Y lines;
// a region without points is an error.
int runWaveCommand(const std::vector<std::string>& args, std::ostream& out);
// convert IN OUT [--binary [--lossy]] [--order LABEL] [--normalize]: IN saved in the native form chosen
// by OUT's extension (.exp, .xps, .xpd); a binary form that would drop data is refused, naming what,
// unless --lossy; --order and --normalize answer the questions of an EDAC import.
int runConvertCommand(const std::vector<std::string>& args, std::ostream& out);
// measure OUT [--set KEY=VALUE]... [--sweeps N] [--quiet]: a new region with the given [Region] keys
// measured with the simulated analyzer, the status texts printed to `err` as they come (none with
// --quiet), saved as the document OUT (also when the measurement fails, which then throws its error).
int runMeasureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// fit FILE PATH [--model FIT] [--method quad|simplex] [--out OUT]: fits the region at PATH, prints
// "name<TAB>value" per coefficient and "chi2<TAB>value"; --out saves the document with the fitted model.
// A fit that cannot be trusted (more free coefficients than points, a coefficient ending at a limit)
// still prints its results and adds one "warning:" line to `err`.
int runFitCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// fit-scan FILE PATH [--region R] [--model FIT] [--method lm|quad|simplex] [--start model|neighbour]
// [--threads N] [--polar FROM TO] [--azimuth FROM TO] [--out OUT] [--fits FITSFILE]: fits the region's
// model to every point spectrum of the scan (XPDFitAll.h); prints a "#" line with the column names,
// then "polar<TAB>azimuth<TAB>chi2<TAB>coef..." per point. Points that could not be fitted print NAN,
// are named on `err`, and make the exit status 1 (the others are still printed and saved).
int runFitScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// scan FILE PATH: kind, polar and azimuth axes with their counts, regions and stored points;
// --point POL AZ [--region R] one point spectrum as X<TAB>Y lines; --values [--region R] [--expr TEXT]
// "polar<TAB>azimuth<TAB>value" for every grid point.
int runScanCommand(const std::vector<std::string>& args, std::ostream& out);
// image FILE PATH [--region R] [--projection 0..6] [--size W H] [--palette N] [--out OUT.png]
// [--values OUT.txt]: the scan's image with its own image parameters unless overridden, at the scan's
// stored cursor; prints the projection, the size, the value range and the axes. --out writes the
// picture, --values the values as a tab-separated matrix, image row 0 (the picture's bottom) first.
int runImageCommand(const std::vector<std::string>& args, std::ostream& out);

// process FILE PATH OPERATION [VALUE...] [--out OUT]: one data operation of the region view (smooth,
// multiply, offset, xshift, equidistant, subtract-background, correct-formula, correct-calibration)
// on the region at PATH; prints the note line it adds; --out saves the document.
int runProcessCommand(const std::vector<std::string>& args, std::ostream& out);

// export FILE PATH OUT [--format itx|itx-pairs|dat0..dat6] [--names] [--force]: the region, the
// regions of the folder, or the scan region at PATH written in the chosen form (from OUT's extension
// when not given); prints the files written. --force lets the one-file-per-curve layouts overwrite.
int runExportCommand(const std::vector<std::string>& args, std::ostream& out);

// plugins: every plug-in in the plug-in folders with its functions and parameters, one per line
// (PluginDescription.h); a library that does not load is an "error" line with the reason.
int runPluginsCommand(const std::vector<std::string>& args, std::ostream& out);

} // namespace ordexa
