// Igor Text writer of the exporter.
#include "formats/DataExporter.h"

#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "waves/IgorText.h"

namespace ordexa {

namespace {

// Igor command lines are limited to a few hundred bytes in older versions; long notes are written
// in pieces that "Note/NOCR" joins again.
constexpr std::size_t kNotePiece = 200;

// One curve as the file holds it: a scaled single wave, or a Y wave plotted against an X wave.
struct ItxCurvePlan {
    std::string name; // the export name as written (without Y_/X_)
    bool pairs = false;
    std::string yWave() const { return pairs ? "Y_" + name : name; }
    std::string xWave() const { return "X_" + name; }
};

void appendBlock(StringList& lines, const std::string& wave, const std::vector<double>& values) {
    lines.push_back("WAVES " + igor::quotedName(wave));
    lines.push_back("BEGIN");
    std::string text;
    for (double v : values) {
        text.clear();
        appendGeneral(text, v);
        lines.push_back(text);
    }
    lines.push_back("END");
}

void appendNote(StringList& lines, const std::string& wave, const std::string& note) {
    bool first = true;
    for (const std::string& piece : igor::splitLiteralText(note, kNotePiece)) {
        lines.push_back(std::string(first ? "X Note " : "X Note/NOCR ") + igor::quotedName(wave) + "," +
                        igor::stringLiteral(piece, true));
        first = false;
    }
}

// "ModifyGraph" settings of one curve, or "" when it has none (a command without settings is a
// syntax error in Igor).
std::string styleSettings(const TLineFormat& f, const std::string& style) {
    StringList settings;
    auto add = [&](const char* keyword, const std::string& value) {
        settings.push_back(std::string(keyword) + "(" + igor::quotedName(style) + ")=" + value);
    };
    if (f.mode == 2)
        add("mode", "3");
    else if (f.mode == 3)
        add("mode", "4");
    if (f.color != -1) {
        const auto c = std::uint32_t(f.color);
        add("rgb", "(" + formatInt((c & 0xFF) * 256) + "," + formatInt(((c >> 8) & 0xFF) * 256) + "," +
                       formatInt(((c >> 16) & 0xFF) * 256) + ")");
    }
    if (f.mode == 1 && f.width != 1)
        add("lsize", formatInt(f.width));
    if (f.mode & 2) {
        add("msize", formatInt(f.width));
        add("marker", "16");
        add("mrkThick", "0");
    }
    std::string text;
    for (const std::string& s : settings) {
        if (!text.empty())
            text += ',';
        text += s;
    }
    return text;
}

} // namespace

void TDataExporter::saveToITX(const std::filesystem::path& fileName, int format) const {
    StringList lines{"IGOR"};
    igor::NameSet used;
    std::string namesWave;
    if (exportWaveNames) {
        namesWave = igor::liberalName(prefix + "_waveNames" + sufix);
        used.insert(namesWave);
    }

    std::vector<ItxCurvePlan> plans;
    for (int i = 0; i < count(); ++i) {
        if (isUserBreak(currentProgress().FitEvent(100.0 * i / count())))
            throw EUserBreak("User break, file not saved!");
        const TWave& w = *waves[std::size_t(i)];
        ItxCurvePlan plan;
        plan.pairs = format == 1 || !w.isXEquidistant();
        // Room for the "Y_"/"X_" of a pair within the name limit.
        const std::size_t room = igor::maxNameBytes - (plan.pairs ? 2 : 0);
        const std::string base = igor::liberalName(exportName(i), room, "Wave" + formatInt(i));
        for (long long k = 1;; ++k) {
            plan.name = k == 1 ? base : igor::numberedName(base, k, room);
            if (!used.contains(plan.yWave()) && !(plan.pairs && used.contains(plan.xWave())))
                break;
        }
        used.insert(plan.yWave());
        if (plan.pairs) {
            used.insert(plan.xWave());
            appendBlock(lines, plan.yWave(), w.Y);
            appendBlock(lines, plan.xWave(), w.X);
        } else {
            appendBlock(lines, plan.name, w.Y);
            // Zero and one point have no step of their own; Igor refuses a zero one.
            const double x0 = w.N() > 0 ? w.X[0] : 0;
            // The step as the data mean it (0.1, not the 0.0999999999998948 that X[1] - X[0] gives).
            const double dx = w.N() > 1 ? stepAtDataPrecision(w.X[1] - w.X[0], w.X[0], w.N()) : 1;
            lines.push_back("X SetScale/P x " + formatGeneral(x0) + "," + formatGeneral(dx) + ",\"\"," +
                            igor::quotedName(plan.name));
        }
        appendNote(lines, plan.yWave(), w.note);
        plans.push_back(std::move(plan));
    }

    if (exportWaveNames) {
        lines.push_back("WAVES/T " + igor::quotedName(namesWave));
        lines.push_back("BEGIN");
        lines.push_back("\"" + formatInt(count()) + "\"");
        for (const ItxCurvePlan& p : plans)
            lines.push_back(igor::stringLiteral(p.name));
        lines.push_back("END");
    }

    if (display != TIgorGraph::none) {
        for (std::size_t i = 0; i < plans.size(); ++i) {
            const ItxCurvePlan& p = plans[i];
            const std::string entry = p.pairs ? igor::quotedName(p.yWave()) + " vs " + igor::quotedName(p.xWave())
                                              : igor::quotedName(p.name);
            lines.push_back((i == 0 && display == TIgorGraph::newWindow ? "X Display " : "X AppendToGraph ") + entry);
        }
        if (reverseAxis)
            lines.push_back("X SetAxis/A/R bottom");
        for (std::size_t i = 0; i < plans.size(); ++i) {
            const std::string settings = styleSettings(formats[i], plans[i].yWave());
            if (!settings.empty())
                lines.push_back("X ModifyGraph /Z " + settings);
        }
    }

    for (const TLabelInfo& label : labels) {
        if (label.caption.empty())
            continue;
        lines.push_back("X SetDrawEnv xcoord=bottom,ycoord=left,textxjust=2,textyjust=2");
        lines.push_back("X DrawText " + formatGeneral(label.x) + "," + formatGeneral(label.y) + "," +
                        igor::stringLiteral(label.caption));
    }
    writeTextFileLines(fileName, lines);
    currentProgress().FitEvent(100);
}

} // namespace ordexa
