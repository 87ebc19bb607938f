#include "waves/Double2DWave.h"

#include "support/NumberText.h"
#include "support/TextSplit.h"

#include <string_view>

namespace ordexa {

namespace {

// The one separator of the whole table: a tab, else ";", else ",", else runs of blanks.
char tableSeparator(const StringList& lines) {
    for (char candidate : {'\t', ';', ','})
        for (const std::string& line : lines)
            if (line.find(candidate) != std::string::npos)
                return candidate;
    return ' ';
}

std::vector<double> tableRow(const std::string& line, char separator) {
    StringList fields;
    if (separator == ' ') {
        parseBySpace(line, fields);
    } else if (!line.empty()) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = line.find(separator, from);
            fields.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos)
                break;
            from = at + 1;
        }
    }
    std::vector<double> row;
    row.reserve(fields.size());
    for (const std::string& field : fields) {
        double v;
        row.push_back(tryParseDoubleEx(field, v) ? v : TDouble2DWave::NaN);
    }
    return row;
}

} // namespace

void TDouble2DWave::loadFromTXT(const std::filesystem::path& fileName) {
    loadFromTXTLines(readTextFileLines(fileName));
}

void TDouble2DWave::loadFromTXTLines(const StringList& lines) {
    const char separator = tableSeparator(lines);
    // The data block starts at the first row with the largest field count and runs while the rows
    // keep that count; header lines before it have fewer fields.
    std::vector<std::vector<double>> block;
    std::size_t widest = 0;
    bool open = false;
    for (const std::string& line : lines) {
        std::vector<double> row = tableRow(line, separator);
        if (row.size() > widest) {
            widest = row.size();
            block.clear();
            block.push_back(std::move(row));
            open = true;
        } else if (open && row.size() == widest) {
            block.push_back(std::move(row));
        } else {
            open = false;
        }
    }
    if (block.empty())
        return;
    setSize(int(block.size()), int(widest));
    for (std::size_t i = 0; i < block.size(); ++i)
        for (std::size_t j = 0; j < widest; ++j)
            setValue(int(i), int(j), block[i][j]);
}

} // namespace ordexa
