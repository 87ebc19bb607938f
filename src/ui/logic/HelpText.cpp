/*
 * Filters a markdown README line by line: a second-level heading from the developer list starts a
 * skipped stretch, which the next other second- or first-level heading ends; lines inside ```
 * fences never count as headings.
 */
#include "ui/logic/HelpText.h"

namespace ordexa {

namespace {

// The sections that are about building, testing and the source, not about using the program.
bool isDeveloperSection(const QString& heading) {
    static const QStringList developer = {QStringLiteral("The two commands"), QStringLiteral("Folders"),
                                          QStringLiteral("Fuzzing"), QStringLiteral("Benchmarks")};
    // Case and surrounding spaces are ignored, so "## fuzzing " is skipped too.
    return developer.contains(heading.trimmed(), Qt::CaseInsensitive);
}

} // namespace

QString helpUserSections(const QString& readme) {
    QStringList kept;
    bool skipping = false;
    bool inCode = false;
    for (const QString& line : readme.split(QLatin1Char('\n'))) {
        // The fence line itself flips the state and is kept or skipped with its section.
        if (line.startsWith(QStringLiteral("```")))
            inCode = !inCode;
        if (!inCode && line.startsWith(QStringLiteral("## ")))
            skipping = isDeveloperSection(line.mid(3));
        else if (!inCode && line.startsWith(QStringLiteral("# ")))
            skipping = false;
        if (!skipping)
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

QStringList helpHeadings(const QString& markdown) {
    QStringList headings;
    bool inCode = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("```")))
            inCode = !inCode;
        else if (!inCode && line.startsWith(QStringLiteral("## ")))
            headings << line.mid(3).trimmed();
    }
    return headings;
}

} // namespace ordexa
