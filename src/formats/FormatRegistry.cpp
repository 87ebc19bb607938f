/*
 * Looks formats up in the registry and runs the open and save paths through it. probeFile reads up
 * to 512 bytes and removes byte-order marks; loadFromFile then takes the first format in registry
 * order that is named or whose matcher accepts the probe, with "plain text" as the fallback whose
 * failures are reported as an unknown format. The Open dialog's types come from the formats'
 * openType numbers, the Save dialog's from fits, and writeFile asks for the refusal before writing
 * anything.
 */
#include "formats/FormatRegistry.h"

#include "support/Config.h"
#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <fstream>

namespace ordexa {

namespace {

// Compared with format names as it stands; the registry's fallback must use exactly this name.
constexpr std::string_view kPlainText = "plain text";

// Bytes no text holds: NUL, or many control characters other than tab, line ends and form feed.
bool looksBinary(std::string_view head) {
    std::size_t control = 0;
    for (const char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return true;
        if (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            ++control;
    }
    // More than one control byte in ten counts as binary. Example: 52 in 512 bytes gives 520 >
    // 512, true; 51 gives false. An empty head gives false.
    return control * 10 > head.size();
}

std::string unavailableMessage(const FileFormat& f) {
    return f.name + " files cannot be read by this version";
}

} // namespace

bool headStartsWith(const FileProbe& probe, std::string_view prefix) {
    // A head shorter than the prefix compares unequal, so it gives false.
    return probe.head.compare(0, prefix.size(), prefix) == 0;
}

bool headStartsWithNoCase(const FileProbe& probe, std::string_view prefix) {
    return asciiLower(probe.head.substr(0, prefix.size())) == asciiLower(prefix);
}

std::string FileFormat::extension() const {
    // "*.xpd" gives ".xpd"; a pattern of several names ("*.a;*.b") gives its first.
    const std::string first = patterns.substr(0, patterns.find(';'));
    // A first pattern without a dot gives an empty extension.
    const std::size_t dot = first.rfind('.');
    return dot == std::string::npos ? std::string() : first.substr(dot);
}

FormatRegistry::FormatRegistry() : FormatRegistry(standardFileFormats()) {}

FormatRegistry::FormatRegistry(std::vector<FileFormat> formats) : formats_(std::move(formats)) {}

const FileFormat* FormatRegistry::find(std::string_view name) const {
    // First format of that exact name, case counting.
    auto it = std::find_if(formats_.begin(), formats_.end(), [&](const FileFormat& f) { return f.name == name; });
    return it == formats_.end() ? nullptr : &*it;
}

const FileFormat& FormatRegistry::recognised(const FileProbe& probe) const {
    // Plain text is skipped here, so it wins only when nothing else matches, wherever it is
    // listed; with no plain text format the last one is returned, which needs a non-empty list.
    for (const FileFormat& f : formats_)
        if (f.name != kPlainText && f.matches && f.matches(probe))
            return f;
    const FileFormat* plain = find(kPlainText);
    return plain ? *plain : formats_.back();
}

std::vector<FormatRegistry::OpenType> FormatRegistry::openTypes() const {
    // Type 1 is all files; the loop looks for 2, 3, ... and stops at the first number no format
    // has, so a gap hides later types. Of formats sharing a number, the first listed gives the
    // caption.
    std::vector<OpenType> types{{"*.*", "*", ""}};
    for (int index = 2;; ++index) {
        auto it = std::find_if(formats_.begin(), formats_.end(),
                               [&](const FileFormat& f) { return f.openType == index; });
        if (it == formats_.end())
            break;
        types.push_back({it->openCaption, it->patterns, it->openTypeNamesFormat ? it->name : std::string()});
    }
    return types;
}

std::string FormatRegistry::formatOfOpenType(int openType) const {
    const std::vector<OpenType> types = openTypes();
    // Out of range gives no format; type 1 gives none either, since all files name no format.
    if (openType < 1 || openType > int(types.size()))
        return {};
    return types[std::size_t(openType - 1)].format;
}

std::vector<const FileFormat*> FormatRegistry::saveFormatsFor(const TExperimentItem& item) const {
    std::vector<const FileFormat*> forms;
    for (const FileFormat& f : formats_)
        if (f.writes() && f.fits && f.fits(item) != ItemFit::No)
            forms.push_back(&f);
    // The files in the order they come: the item's own (that of the first form holding it as it is)
    // first, then the others as the registry lists them.
    std::vector<std::string> files;
    // Two passes: extensions of forms holding the item as it is come before those that wrap it;
    // each extension enters once.
    for (const ItemFit fit : {ItemFit::AsItIs, ItemFit::Wrapped})
        for (const FileFormat* f : forms)
            if (f->fits(item) == fit && std::find(files.begin(), files.end(), f->extension()) == files.end())
                files.push_back(f->extension());
    std::vector<const FileFormat*> result;
    // Within an extension, text forms come before binary ones.
    for (const std::string& file : files)
        for (const TSaveForm form : {TSaveForm::text, TSaveForm::binary})
            for (const FileFormat* f : forms)
                if (f->extension() == file && f->form == form)
                    result.push_back(f);
    return result;
}

const FileFormat* FormatRegistry::writerFor(const std::filesystem::path& file, TSaveForm form) const {
    // Lower-cased so ".XPD" finds ".xpd"; a file without an extension finds nothing.
    const std::string ext = asciiLower(file.extension().string());
    for (const FileFormat& f : formats_)
        if (f.writes() && f.form == form && !ext.empty() && f.extension() == ext)
            return &f;
    return nullptr;
}

void writeFile(const FileFormat& form, TExperimentItem& item, const std::filesystem::path& file) {
    if (!form.writes())
        throw EOrdexaError(form.name + " files cannot be written by this version");
    // Refused items throw before `write`, so the file is not touched.
    if (const std::string refusal = form.refusal ? form.refusal(item) : std::string(); !refusal.empty())
        throw EOrdexaError(refusal);
    form.write(item, file);
}

FileProbe probeFile(const std::filesystem::path& fileName, std::string_view format) {
    FileProbe p;
    p.fileName = fileName;
    p.format = format;
    p.extension = asciiLower(fileName.extension().string());
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EFileError("Cannot open file \"" + fileName.string() + "\".");
    p.head.resize(512);
    in.read(p.head.data(), std::streamsize(p.head.size()));
    // The read count trims the head for files shorter than 512 bytes; an empty file gives an empty
    // head.
    p.head.resize(std::size_t(in.gcount()));
    // A text file with a byte-order mark (a document saved by another editor) is tested on its text.
    const TextEncoding encoding = detectEncoding(p.head);
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        // An odd last byte is dropped so decoding gets whole two-byte units. Example: 511 bytes
        // are decoded as 510.
        p.head.resize(p.head.size() & ~std::size_t(1));
        p.head = decodeText(p.head, encoding);
    } else if (encoding == TextEncoding::Utf8Bom) {
        // The three bytes of the UTF-8 mark go so matchers see the text's first characters.
        p.head.erase(0, 3);
    }
    p.headLines = splitLines(p.head);
    return p;
}

ExperimentItemPtr loadFromFile(const std::filesystem::path& fileName, std::string_view format,
                               bool ignoreErrors) {
    const FormatRegistry& registry = formatRegistry();
    const FileFormat* named = nullptr;
    if (!format.empty()) {
        // An unknown name fails before the file is opened.
        named = registry.find(format);
        if (!named)
            throw EOrdexaError("Unknown file format \"" + std::string(format) + "\"");
    }
    const FileProbe probe = probeFile(fileName, format);
    // Every region read takes its defaults from the settings: one look at the settings file serves
    // the whole document.
    const SettingsHold settings;
    const std::string quotedName = "\"" + fileName.string() + "\"";
    // Said plainly: the format that takes whatever nothing else claims would only report a missing table.
    if (probe.head.empty() && !named)
        throw EOrdexaError(quotedName + ": empty file");
    // ReadsAtOnce skips the loop; otherwise formats listed before the named one can still claim
    // the file by content, and the named one is taken in its place even without a matcher. Plain
    // text is tried here in its registry place with its own matcher.
    const FileFormat* chosen = named && named->whenNamed == WhenNamed::ReadsAtOnce ? named : nullptr;
    for (const FileFormat& f : registry.formats()) {
        if (chosen)
            break;
        if (&f == named || (f.matches && f.matches(probe)))
            chosen = &f;
    }
    // Fallback means plain text was reached by content, not by name.
    const bool fallback = !named && chosen && chosen->name == kPlainText;
    // Binary content is refused before the table reader sees it.
    if (fallback && looksBinary(probe.head))
        throw EOrdexaError(quotedName + ": unknown file format");
    // No format claimed the file, or the one chosen has no reader in this build.
    if (!chosen || !chosen->read)
        throw EOrdexaError(chosen ? unavailableMessage(*chosen) : quotedName + ": unknown file format");
    ExperimentItemPtr item;
    if (fallback) {
        try {
            item = chosen->read(probe, ignoreErrors);
        } catch (const EUserBreak&) {
            throw;
        } catch (const EOrdexaError& e) {
            throw EOrdexaError(quotedName + ": unknown file format (no reader recognises it, and as a table of "
                               "numbers: " + e.message() + ")");
        }
    } else {
        item = chosen->read(probe, ignoreErrors);
    }
    // A reader returning nothing is reported here; the item read takes the file's name.
    if (!item)
        throw EOrdexaError("No item could be read from \"" + fileName.string() + "\"");
    item->fileName = fileName;
    return item;
}

} // namespace ordexa
