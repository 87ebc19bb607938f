#pragma once
// The registry of file formats: every format the program reads or writes, in the order their content
// tests run (FormatTable.cpp holds the list), and the one way a file is opened. The core context
// creates the registry and installs it for its lifetime; while none is installed a registry of the
// same formats serves.
//
// Opening a file: the formats are tried in order on the file's first bytes and its extension; the
// first that matches reads it, and what nothing claims is read as a table of numbers. A caller that
// knows the format (the Open dialog's file type, a command's option) names it: the named format then
// also matches in its place, or reads the file at once when its descriptor says so.
#include "formats/FileFormat.h"
#include "support/CurrentInstance.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

// The program's formats, in the order their content tests run.
std::vector<FileFormat> standardFileFormats();

class FormatRegistry {
public:
    // The program's formats.
    FormatRegistry();
    // The given formats, in the order given (tests build their own).
    explicit FormatRegistry(std::vector<FileFormat> formats);

    const std::vector<FileFormat>& formats() const { return formats_; }
    // The format of that name; nullptr when there is none.
    const FileFormat* find(std::string_view name) const;

    // The first format that claims the probed file by its content; the "plain text" format when
    // nothing else does.
    const FileFormat& recognised(const FileProbe& probe) const;

    // --- the dialogs -----------------------------------------------------------------------------

    struct OpenType {
        std::string caption;
        std::string patterns;
        std::string format; // the format the type names, "" when files are recognised by content
    };
    // The Open dialog's file types in their order: all files first, then every format's type.
    std::vector<OpenType> openTypes() const;
    // The format the Open dialog's 1-based type names; "" for a type that names none or no type.
    std::string formatOfOpenType(int openType) const;

    // The forms `item` can be written in, for the Save dialog: the forms of the file that holds it
    // as it is first, then the others by file; of each file the text form before the binary one.
    std::vector<const FileFormat*> saveFormatsFor(const TExperimentItem& item) const;
    // The form a file of that name is written in: the writing format whose file names end in the
    // file's extension (any case) and whose encoding is `form`; nullptr when there is none.
    const FileFormat* writerFor(const std::filesystem::path& file, TSaveForm form) const;

private:
    std::vector<FileFormat> formats_;
};

// The registry files are opened with: the core context's, or one of the program's formats.
inline FormatRegistry& formatRegistry() {
    return CurrentInstance<FormatRegistry>::get();
}
using FormatRegistryScope = CurrentInstance<FormatRegistry>::Scope;

// The probe of a file; EFileError when it cannot be read.
FileProbe probeFile(const std::filesystem::path& fileName, std::string_view format = {});

// Writes `item` in `form`; EOrdexaError with the form's refusal when the form cannot hold it, else
// whatever the writer raises. What the form would drop is the caller's to ask about first.
void writeFile(const FileFormat& form, TExperimentItem& item, const std::filesystem::path& file);

// Reads any supported file and returns a new item (owned by the caller) with its fileName set.
// `format` names a format of the registry, or is empty to recognise the file by its content. On any
// error nothing is returned and the error passes to the caller; a name the registry does not hold is
// such an error. The import dialog, the load options and the prompter the running program installed
// answer the readers' questions.
ExperimentItemPtr loadFromFile(const std::filesystem::path& fileName, std::string_view format = {},
                               bool ignoreErrors = false);

} // namespace ordexa
