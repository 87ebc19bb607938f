#pragma once
// The individual commands of ordexa-cli. Each receives the workspace of the run and its own arguments
// (without the command name), calls the workspace's actions, writes the result to `out` (progress and
// warnings to `err`), returns the exit status, and throws on failure. The decisions are the
// workspace's; a command reads its options and prints.
#include <ostream>
#include <string>
#include <vector>

namespace ordexa {

class TWorkspace;

// xy FILE: a table of numbers read as open and convert read it, its curves' points as "X<TAB>Y" lines
// in the general format, an empty line between curves.
int runXyCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// tree FILE [--paths]: every item depth-first, two spaces per level, the kind, a tab, the title; with
// --paths a tab and the item's path as wave, fit and process take it.
int runTreeCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// wave FILE [PATH]: the display wave of the region at PATH (the root when omitted) as X<TAB>Y lines;
// a region without points is an error.
int runWaveCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// convert IN OUT [--binary [--lossy]] [--order LABEL] [--normalize] [--are folder|sequence|angles]: IN
// saved in the native form chosen by OUT's extension (.exp, .xps, .xpd); a binary form that would drop
// data is refused, naming what, unless --lossy; --order and --normalize answer the questions of an EDAC
// import, --are chooses what an ARE experiment becomes (a folder of regions without it). An ARE file
// converted to OUT.are is written back as an ARE experiment.
int runConvertCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// measure OUT [--set KEY=VALUE]... [--sweeps N] [--quiet]: a new region with the given [Region] keys
// measured with the simulated analyzer, the status texts printed to `err` as they come (none with
// --quiet), saved as the document OUT (also when the measurement fails, which then throws its error).
int runMeasureCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// measure-scan OUT.exp [--kind angle|cis] [--set KEY=VALUE]... [--region-set KEY=VALUE]... [--sweeps N]
// [--quiet]: a new scan with one region, set up by the scan's and the region's keys, measured with the
// simulated instruments and written to OUT.exp after every point; SIGINT and SIGTERM stop it (what
// was measured is kept, and the error "Aborted by user" thrown).
int runMeasureScanCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err);
// fit FILE PATH [--model FIT] [--method quad|simplex] [--out OUT]: fits the region at PATH, prints
// "name<TAB>value" per coefficient and "chi2<TAB>value"; --out saves the document with the fitted model.
// A fit that cannot be trusted (more free coefficients than points, a coefficient ending at a limit)
// still prints its results and adds one "warning:" line to `err`.
int runFitCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// fit-scan FILE PATH [--region R] [--model FIT] [--method lm|quad|simplex] [--start model|neighbour]
// [--threads N] [--polar FROM TO] [--azimuth FROM TO] [--out OUT] [--fits FITSFILE]: fits the region's
// model to every point spectrum of the scan (XPDFitAll.h); prints a "#" line with the column names,
// then "polar<TAB>azimuth<TAB>chi2<TAB>coef..." per point. Points that could not be fitted print NAN,
// are named on `err`, and make the exit status 1 (the others are still printed and saved).
int runFitScanCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// scan FILE PATH: kind, polar and azimuth axes with their counts, regions and stored points;
// --point POL AZ [--region R] one point spectrum as X<TAB>Y lines; --values [--region R] [--expr TEXT]
// "polar<TAB>azimuth<TAB>value" for every grid point.
int runScanCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// scan-setup FILE PATH [--clear] [--set KEY=VALUE]... [--polar-title TEXT] [--azimuth-title TEXT]
// [--accept] [--out OUT]: the scan set-up view's actions on the scan at PATH, in this order: Clear,
// set-up keys typed in (workspace/ItemKeys.h setScanSetupKeys), the axis captions, Accept (the limits
// of the program's instruments); prints the name of each step recorded; --out saves the document.
int runScanSetupCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out,
                        std::ostream& err);
// scan-process FILE PATH OPERATION [VALUE...] [--region R] [--point POL AZ] [--out OUT]: an operation of
// the scan region view on the scan's point spectra (workspace/ScanOperationNames.h), on the scan's
// current region at its cursor unless chosen; prints the step's name and how many spectra changed.
int runScanProcessCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err);
// image FILE PATH [--region R] [--projection 0..6] [--size W H] [--palette N] [--out OUT.png]
// [--values OUT.txt]: the scan's image with its own image parameters unless overridden, at the scan's
// stored cursor; prints the projection, the size, the value range and the axes. --out writes the
// picture, --values the values as a tab-separated matrix, image row 0 (the picture's bottom) first.
int runImageCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// process FILE PATH OPERATION [VALUE...] [--out OUT]: one data operation of the region view (smooth,
// multiply, offset, xshift, equidistant, subtract-background, correct-formula, correct-calibration)
// on the region at PATH; prints the note line it adds; --out saves the document.
int runProcessCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// export FILE PATH OUT [--format itx|itx-pairs|dat0..dat6] [--names] [--force]: the region, the
// regions of the folder, or the scan region at PATH written in the chosen form (from OUT's extension
// when not given); prints the files written. --force lets the one-file-per-curve layouts overwrite.
int runExportCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// copy FILE PATH...: the items at the paths as the window's Copy puts them on the clipboard (those
// no other of them contains, in tree order, as their text sections).
int runCopyCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// paste FILE TARGET CLIP|- [--after] [--out OUT]: the items of CLIP (what copy printed; "-" reads
// standard input) pasted at TARGET as the window's Paste (into) / Paste after does; prints the path of
// each item placed. --out saves the document.
int runPasteCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// move FILE PATH --to TARGET [--copy] [--notes|--no-notes] [--out OUT]: the item dropped on TARGET as a
// drag in the window's tree drops it (copied with --copy; the "Moved from" note as [Ordexa] LogMoveIntoNotes
// says unless chosen); move FILE PATH... --up|--down [--out OUT]: Alt+Up / Alt+Down on the items (the
// first one focused). Prints the path of each item moved (or of the copy); --out saves the document.
int runMoveCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// plugins: every plug-in in the plug-in folders with its functions and parameters, one per line
// (PluginDescription.h); a library that does not load is an "error" line with the reason.
int runPluginsCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace ordexa
