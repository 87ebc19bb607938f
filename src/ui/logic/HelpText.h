#pragma once
// What Help > Contents shows: the README without the sections written for those who build and test
// the program (building, source folders, fuzzing, benchmarks), and the headings of what is left.
#include <QString>
#include <QStringList>

namespace ordexa {

// The README's markdown without the developers' second-level sections.
QString helpUserSections(const QString& readme);
// The second-level headings of `markdown`, in order, without the "## ".
QStringList helpHeadings(const QString& markdown);

} // namespace ordexa
