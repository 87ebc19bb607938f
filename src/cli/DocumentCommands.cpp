// ordexa-cli tree, wave and convert: documents through the open dispatcher and the native writers.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/TreeObserver.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <filesystem>

namespace ordexa {

namespace {

std::string kindName(const TExperimentItem& item) {
    std::string name = item.className();
    if (!name.empty() && name.front() == 'T')
        name.erase(0, 1);
    return name;
}

void printTree(const TExperimentItem& item, int depth, std::string& text) {
    text.append(std::size_t(depth) * 2, ' ');
    text += kindName(item);
    text += '\t';
    text += item.Title;
    text += '\n';
    for (const auto& child : item.Items)
        printTree(*child, depth + 1, text);
    // A spectrum set keeps its regions in a list of their own; the tree shows them below it.
    if (const auto* set = dynamic_cast<const TXPS*>(&item))
        for (const auto& region : set->Regions)
            printTree(*region, depth + 1, text);
}

} // namespace

int runTreeCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() != 1)
        throw EOrdexaError("usage: ordexa-cli tree FILE");
    ExperimentItemPtr root = loadDocument(args[0]);
    std::string text;
    printTree(*root, 0, text);
    out << text;
    return 0;
}

int runWaveCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.empty() || args.size() > 2)
        throw EOrdexaError("usage: ordexa-cli wave FILE [PATH]");
    ExperimentItemPtr root = loadDocument(args[0]);
    const TXPSRegion& region = regionAt(root, args.size() == 2 ? args[1] : std::string());
    out << waveText(region.DispData);
    return 0;
}

namespace {

// The answers of an EDAC import given on the command line: the order of diffraction by its label
// (the first order when none is given) and whether to normalise.
class ImportAnswers : public IPrompter {
public:
    std::string order;
    bool normalize = false;
    bool askYesNo(const std::string&, PromptKind) override { return normalize; }
    void showMessage(const std::string&, PromptKind) override {}
    bool askText(const std::string&, const std::string&, std::string& value) override {
        if (!order.empty())
            value = order;
        return true;
    }
};

class PrompterScope {
public:
    explicit PrompterScope(IPrompter& prompter) : previous_(treeHooks().prompter) {
        treeHooks().prompter = &prompter;
    }
    ~PrompterScope() { treeHooks().prompter = previous_; }
    PrompterScope(const PrompterScope&) = delete;
    PrompterScope& operator=(const PrompterScope&) = delete;

private:
    IPrompter* previous_;
};

} // namespace

int runConvertCommand(const std::vector<std::string>& args, std::ostream&) {
    static const char* usage = "usage: ordexa-cli convert IN OUT [--binary] [--order LABEL] [--normalize]";
    std::vector<std::string> files;
    bool binary = false;
    ImportAnswers answers;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--binary")
            binary = true;
        else if (args[i] == "--normalize")
            answers.normalize = true;
        else if (args[i] == "--order") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw EOrdexaError(usage);
            answers.order = args[++i];
        } else
            files.push_back(args[i]);
    }
    if (files.size() != 2)
        throw EOrdexaError(usage);
    ExperimentItemPtr root;
    {
        PrompterScope scope(answers);
        root = loadDocument(files[0]);
    }
    saveNative(root, std::filesystem::absolute(files[1]), binary);
    return 0;
}

} // namespace ordexa
