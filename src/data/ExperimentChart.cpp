#include "data/ExperimentChart.h"

#include "data/ItemSections.h"
#include "support/DateTime.h"

#include <cctype>

namespace ordexa {

TExperimentChart::TExperimentChart() {
    Title = "Untitled Chart";
    icon = 15;
    TimeStart = nowDateTime();
}

void TExperimentChart::saveToStringList(StringList& s) const {
    SectionWriter w(s);
    w.header("Chart");
    w.commonKeys(*this);
    w.raw("[Curves]");
    for (const auto& path : curves)
        w.listLine("REG " + path);
    w.raw("[Legend]");
    for (const auto& line : legend)
        w.listLine(line);
    w.raw("[Options]");
    for (const auto& line : graphOptions)
        w.listLine(line);
    w.end("Chart");
}

void TExperimentChart::loadFromStringList(const StringList& s, int& fromLine) {
    expectHeader(s, fromLine, "[chart]", "not chart section");
    ++fromLine;
    SectionKeys keys = readKeyLines(s, fromLine);
    readCommonKeys(keys, *this);
    StringList lines;
    if (readListSection(s, fromLine, "[curves]", lines)) {
        curves.clear();
        for (const auto& line : lines) {
            if (line.size() >= 4 && std::tolower(static_cast<unsigned char>(line[0])) == 'r' &&
                std::tolower(static_cast<unsigned char>(line[1])) == 'e' &&
                std::tolower(static_cast<unsigned char>(line[2])) == 'g' && line[3] == ' ')
                curves.push_back(line.substr(4));
        }
    }
    lines.clear();
    if (readListSection(s, fromLine, "[legend]", lines))
        legend = std::move(lines);
    lines.clear();
    if (readListSection(s, fromLine, "[options]", lines)) {
        graphOptions.clear();
        for (auto& line : lines)
            if (!line.empty())
                graphOptions.push_back(std::move(line));
    }
    consumeEnd(s, fromLine, "[endchart]");
}

} // namespace ordexa
