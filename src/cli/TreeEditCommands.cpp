// ordexa-cli copy, paste and move: the tree actions of the window's Edit menu and of dragging, run by
// the same workspace actions (each a step of the document's history); --out saves the document.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "support/Errors.h"
#include "support/TextLines.h"
#include "workspace/TreePlans.h"
#include "workspace/Workspace.h"

#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>

namespace ordexa {

namespace {

// The options every command here takes, and the positional arguments left.
struct TreeEditArgs {
    // Every argument that is not an option, in order; each command reads the file first, then
    // paths, a target or a clip.
    std::vector<std::string> positional;
    std::string out;
    bool after = false;
    bool copy = false;
    // Unset unless --notes or --no-notes was given; a later one of the two overrides an earlier
    // one.
    std::optional<bool> notes;
    // Set by --up (true) or --down (false).
    std::optional<bool> up;
    // Set by --to and its value; a later --to replaces an earlier one.
    std::optional<std::string> to;
};

TreeEditArgs readArgs(const std::vector<std::string>& args, const std::string& usage) {
    TreeEditArgs a;
    // Takes the argument after an option and advances i past it, so the loop never reads the value
    // as an option; an option that ends the list has no value and is refused.
    auto value = [&](std::size_t& i) -> std::string {
        if (i + 1 >= args.size())
            throw EOrdexaError(args[i] + " needs a value; " + usage);
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only text longer than "--" that starts with it is an option, so a bare "--" or "-" stays
        // positional, which is how paste takes its clip from standard input.
        if (arg == "--out")
            a.out = value(i);
        else if (arg == "--to")
            a.to = value(i);
        else if (arg == "--after")
            a.after = true;
        else if (arg == "--copy")
            a.copy = true;
        else if (arg == "--notes" || arg == "--no-notes")
            a.notes = arg == "--notes";
        else if (arg == "--up" || arg == "--down") {
            // A second direction, even the same one repeated, is a usage error, while the other
            // flags may repeat.
            if (a.up)
                throw EOrdexaError(usage);
            a.up = arg == "--up";
        } else if (arg.size() > 2 && arg.rfind("--", 0) == 0)
            throw EOrdexaError("Unknown option " + arg + "; " + usage);
        else
            a.positional.push_back(arg);
    }
    return a;
}

// Nothing is saved without --out; with it, the whole document holding the item is saved as text at
// the path made absolute against the current working folder.
void saveIfAsked(TWorkspace& workspace, const TExperimentItem& item, const std::string& out) {
    if (!out.empty())
        workspace.save(workspace.documentOf(item), std::filesystem::absolute(out), TSaveForm::text);
}

// The copied items' text from a file, or from standard input for "-". Refused, unread, beyond the size
// a paste takes.
std::string readClip(const std::string& name) {
    // Standard input is read to its end with no size check, since its size is not known
    // beforehand.
    if (name == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    std::error_code error;
    // The error-code form of file_size: when the size cannot be read the check is skipped and the
    // file is left to readFileBytes.
    const auto size = std::filesystem::file_size(name, error);
    // The message shows the limit in whole mebibytes, rounded down: a limit of 3145728 bytes shows
    // as 3.
    if (!error && size > maxPasteBytes)
        throw EOrdexaError("\"" + name + "\" is too large to paste (more than " + std::to_string(maxPasteBytes >> 20) +
                           " MB)");
    return readFileBytes(name);
}

} // namespace

int runCopyCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    static const std::string usage = "usage: ordexa-cli copy FILE PATH...";
    const TreeEditArgs a = readArgs(args, usage);
    // copy only prints and changes no document, so --out and every paste or move option is
    // refused; it needs the file and at least one item path.
    if (a.positional.size() < 2 || !a.out.empty() || a.to || a.up || a.after || a.copy || a.notes)
        throw EOrdexaError(usage);
    // The item openItem returns is not used; the call is made before itemAt looks up the paths
    // that follow.
    openItem(workspace, a.positional[0], std::string());
    std::vector<TExperimentItem*> items;
    for (std::size_t i = 1; i < a.positional.size(); ++i)
        items.push_back(&workspace.itemAt(a.positional[i]));
    // The text goes to out as it is, so it can be kept in a file and given to paste as CLIP, or
    // piped to it through "-".
    out << workspace.copyText(items);
    return 0;
}

int runPasteCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    static const std::string usage = "usage: ordexa-cli paste FILE TARGET CLIP|- [--after] [--out OUT]";
    const TreeEditArgs a = readArgs(args, usage);
    // --after and --out are the only options paste accepts, with exactly file, target and clip.
    if (a.positional.size() != 3 || a.to || a.up || a.copy || a.notes)
        throw EOrdexaError(usage);
    TExperimentItem& target = openItem(workspace, a.positional[0], a.positional[1]);
    std::vector<ExperimentItemPtr> items = itemsFromText(readClip(a.positional[2]));
    if (items.empty())
        throw EOrdexaError("Nothing to paste");
    const TPasteResult pasted = workspace.paste(std::move(items), &target, a.after);
    if (pasted.placed.empty())
        throw EOrdexaError("\"" + target.Title + "\" takes none of the items, nor does a place around it");
    // The document saved is the one holding pasted.parent; the placed items' paths are then
    // printed one per line.
    saveIfAsked(workspace, *pasted.parent, a.out);
    for (const TExperimentItem* item : pasted.placed)
        out << workspace.pathOf(*item) << "\n";
    return 0;
}

int runMoveCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    static const std::string usage =
        "usage: ordexa-cli move FILE PATH --to TARGET [--copy] [--notes|--no-notes] [--out OUT], or "
        "ordexa-cli move FILE PATH... --up|--down [--out OUT]";
    const TreeEditArgs a = readArgs(args, usage);
    // Exactly one of --to and --up/--down: --to takes the file and one path, while --up/--down
    // takes one or more paths and refuses --copy and --notes.
    if (a.positional.size() < 2 || a.after || bool(a.to) == bool(a.up) ||
        (a.to && a.positional.size() != 2) || (a.up && (a.copy || a.notes)))
        throw EOrdexaError(usage);
    TExperimentItem& first = openItem(workspace, a.positional[0], a.positional[1]);
    std::vector<TExperimentItem*> moved;
    if (a.to) {
        TExperimentItem& target = workspace.itemAt(*a.to);
        // Without --notes or --no-notes the overload with no notes argument is called; a null
        // result means the drop did not happen.
        TExperimentItem* result = a.notes ? workspace.drop(first, target, a.copy, *a.notes)
                                          : workspace.drop(first, target, a.copy);
        if (!result)
            throw EOrdexaError("\"" + first.Title + "\" cannot be " + (a.copy ? "copied" : "moved") + " to \"" +
                               target.Title + "\"");
        // drop's result, not first, is what gets saved and printed.
        moved.push_back(result);
    } else {
        moved.push_back(&first);
        for (std::size_t i = 2; i < a.positional.size(); ++i)
            moved.push_back(&workspace.itemAt(a.positional[i]));
        // The first path is the focused item, the one the window's Alt+Up/Down moves with the others.
        if (!workspace.moveSiblings(moved, &first, *a.up))
            throw EOrdexaError(std::string("Nothing moves ") + (*a.up ? "up" : "down") +
                               ": the items must be siblings, none of them at that end");
    }
    // The first entry picks the document to save: for --to the one holding the dropped result,
    // otherwise the one holding the focused item.
    saveIfAsked(workspace, *moved.front(), a.out);
    for (const TExperimentItem* item : moved)
        out << workspace.pathOf(*item) << "\n";
    return 0;
}

} // namespace ordexa
