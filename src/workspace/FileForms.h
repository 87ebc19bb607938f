#pragma once
// The save both programs make, over the format registry's native forms (formats/FormatRegistry.h,
// where each form says which items it holds, what it refuses and what it drops): the rows of the
// Save As dialog, the form a file name and --binary choose, the loss sentence, and the save itself.
// The window offers an item's rows; ordexa-cli takes the file from the extension and the form from
// --binary; the same rules then decide.
#include "data/SaveForm.h"
#include "formats/FileFormat.h"
#include "support/Errors.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ordexa {

class TExperimentItem;

// A save not made because the form would drop data (saveLossSentence is the message); the window asks
// whether to save anyway, ordexa-cli points to --lossy.
class ESaveRefused : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// The native form the file's extension (any case) and `form` name; EOrdexaError "Cannot write "...":
// the extension must be .exp, .xps or .xpd" when there is none.
const FileFormat& nativeFormFor(const std::filesystem::path& target, TSaveForm form);

// What writing `item` as `target` in `form` would drop, as one sentence naming the item and the form
// that keeps everything; empty when nothing is lost.
std::string saveLossSentence(const TExperimentItem& item, const std::filesystem::path& target, TSaveForm form);

// One row of the Save As dialog: "Text file (*.xps)", its extension without the dot, and the form.
struct TSaveChoice {
    std::string caption;
    std::string extension;
    TSaveForm form;
    const FileFormat* format;
};
// The rows for `item`: the forms of its own file first, then those that hold it wrapped.
std::vector<TSaveChoice> saveChoicesFor(const TExperimentItem& item);

// The save both programs make: the form the extension names (EOrdexaError when it cannot hold the
// item), the loss check (`acceptLoss` hears the sentence and says whether to write anyway; not written
// otherwise), the write, and a folder's file name. A lone item written as a document or region file
// stays where it is; a scan's file name follows its save. `lossless`: the file holds all of the item.
struct TSaveResult {
    bool written = false;
    bool lossless = false;
};
TSaveResult saveItemFile(TExperimentItem& item, const std::filesystem::path& target, TSaveForm form,
                         const std::function<bool(const std::string& lossSentence)>& acceptLoss);

} // namespace ordexa
