/*
 * Saves experiment items through the format registry: nativeFormFor picks the registry's writer
 * for a target and form, and the loss sentence and the save itself both go through it, while
 * saveChoicesFor lists the registry's save formats as dialog rows. saveItemFile checks in a fixed
 * order (refusal, then loss, then write), so nothing is asked or written when the form refuses the
 * item.
 */
#include "workspace/FileForms.h"

#include "data/ExperimentItem.h"
#include "formats/FormatRegistry.h"

namespace ordexa {

const FileFormat& nativeFormFor(const std::filesystem::path& target, TSaveForm form) {
    const FileFormat* format = formatRegistry().writerFor(target, form);
    if (!format)
        throw EOrdexaError("Cannot write \"" + target.string() + "\": the extension must be .exp, .xps or .xpd");
    return *format;
}

std::string saveLossSentence(const TExperimentItem& item, const std::filesystem::path& target, TSaveForm form) {
    const FileFormat& format = nativeFormFor(target, form);
    // A format with no losses function is treated as dropping nothing.
    const std::string losses = format.losses ? format.losses(item) : std::string();
    if (losses.empty())
        return {};
    return "The " + format.lossNoun + " form would drop " + losses + " of [" + item.Title +
           "]; the text form keeps everything.";
}

std::vector<TSaveChoice> saveChoicesFor(const TExperimentItem& item) {
    std::vector<TSaveChoice> choices;
    for (const FileFormat* format : formatRegistry().saveFormatsFor(item))
        choices.push_back({format->saveCaption + " (" + format->patterns + ")", format->extension().substr(1),
                           format->form, format});
    return choices;
}

TSaveResult saveItemFile(TExperimentItem& item, const std::filesystem::path& target, TSaveForm form,
                         const std::function<bool(const std::string& lossSentence)>& acceptLoss) {
    const FileFormat& format = nativeFormFor(target, form);
    // A form that cannot hold the item says so before anything is asked.
    if (const std::string refusal = format.refusal(item); !refusal.empty())
        throw EOrdexaError(refusal);
    TSaveResult result;
    const std::string losses = saveLossSentence(item, target, form);
    // With losses and no acceptLoss, or with acceptLoss answering false, the result comes back
    // with written false and nothing is thrown.
    if (!losses.empty() && !(acceptLoss && acceptLoss(losses)))
        return result;
    writeFile(format, item, target);
    // Only a folder or file item saved to .exp takes the target as its file name.
    if ((item.kind() == ItemKind::Folder || item.kind() == ItemKind::File) && format.extension() == ".exp")
        item.fileName = target;
    result.written = true;
    result.lossless = losses.empty();
    return result;
}

} // namespace ordexa
