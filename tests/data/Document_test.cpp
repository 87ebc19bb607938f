// Text documents: loading hand-written documents, byte-exact round trips, the reading rules and their
// error texts, encodings, progress with user break, and atomic saving.
#include "TestHelpers.h"
#include "SavedText.h"
#include "data/DocumentFile.h"
#include "data/ExperimentChart.h"
#include "data/ExperimentFolder.h"
#include "data/ExperimentLEED.h"
#include "data/ItemSections.h"
#include "support/Progress.h"
#include "support/Version.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ordexa {

namespace {

// Folder of the hand-written fixture documents that several tests read and compare against.
const std::filesystem::path documents = std::filesystem::path(test::fixtures()) / "documents";

// Binary mode writes the bytes exactly, so the CRLF endings built by crlf reach the file unchanged
// on every platform.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Adds a CRLF after every line, the last one included: {"a", "b"} gives "a\r\nb\r\n".
std::string crlf(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + "\r\n";
    return s;
}

// Always writes to doc.exp inside dir, so repeated calls overwrite one file and the truncation
// message names doc.exp. Loading errors propagate to the caller.
std::unique_ptr<TExperimentFile> loadText(const std::string& text, test::TempFolder& dir) {
    const auto p = dir / "doc.exp";
    writeBytes(p, text);
    auto root = std::make_unique<TExperimentFile>();
    root->loadFromTxtFile(p);
    return root;
}

// Returns the message of the EOrdexaError that loading throws, or "(no error)" when loading
// succeeds. Other exception types pass through. Each call gets its own temporary folder.
std::string loadError(const std::string& text) {
    test::TempFolder dir("doc");
    try {
        loadText(text, dir);
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "(no error)";
}

// A text document read into a new root, as opening an .exp file reads it.
ExperimentItemPtr readDocument(const std::filesystem::path& file) {
    auto root = std::make_unique<TExperimentFile>();
    root->loadFromTxtFile(file);
    return root;
}

// Records every percentage and caption, and answers UserBreak on the call whose 1-based count
// equals breakAtCall. The default -1 never matches, so it then always continues.
class ScriptedProgress : public IProgress {
public:
    int breakAtCall = -1;
    std::vector<double> percents;
    std::vector<std::string> captions;
    ProgressAnswer FitEvent(double percent) override {
        percents.push_back(percent);
        return int(percents.size()) == breakAtCall ? ProgressAnswer::UserBreak : ProgressAnswer::Continue;
    }
    void ProgressCaption(const std::string& text) override { captions.push_back(text); }
};

} // namespace

TEST(Document, NestedFixtureLoadsToTheExpectedTree) {
    auto item = readDocument(documents / "nested.exp");
    ASSERT_EQ(item->kind(), ItemKind::File);
    const auto& root = *item;
    EXPECT_EQ(root.Title, "Sample 12b - Au foil");
    // The empty last note line and the "#" inside a line both survive loading.
    EXPECT_EQ(root.Notes, (StringList{"first line", "second # line", ""}));
    EXPECT_DOUBLE_EQ(root.TimeStart, 45000.5);
    ASSERT_EQ(root.childCount(), 5u);

    const auto& sputter = *root.child(0);
    EXPECT_EQ(sputter.kind(), ItemKind::Item);
    EXPECT_EQ(sputter.Title, "Sputtering");
    EXPECT_EQ(sputter.icon, 6);
    EXPECT_EQ(sputter.color, rgbColor(0x008000));
    EXPECT_DOUBLE_EQ(sputter.TimeEnd, 45000.5416666667);
    EXPECT_EQ(sputter.Notes, StringList{"Ar+ 1 keV, 20 min"});

    const auto& folder = *root.child(1);
    EXPECT_EQ(folder.kind(), ItemKind::Folder);
    ASSERT_EQ(folder.childCount(), 3u);
    EXPECT_EQ(folder.child(1)->Title, "T");
    EXPECT_TRUE(folder.child(1)->NotesHTML);
    EXPECT_EQ(folder.child(1)->Notes, StringList{"<p>html\tnote</p>"});
    EXPECT_EQ(folder.child(1)->icon, 16);
    EXPECT_EQ(folder.child(0)->icon, -1);
    EXPECT_EQ(folder.child(2)->Title, "Inner [1] folder");
    EXPECT_EQ(folder.child(2)->parent(), &folder);

    const auto* chart = dynamic_cast<const TExperimentChart*>(root.child(2));
    ASSERT_NE(chart, nullptr);
    // Curve references are kept as written text: one starts from the top-level title, the other is
    // relative and starts with "..".
    EXPECT_EQ(chart->curves, (StringList{"[Sample 12b - Au foil]\\[Folder]\\T[2]", "..\\Folder\\T[1]"}));
    EXPECT_EQ(chart->legend, (StringList{"Au 4f 7/2", "clean surface"}));
    EXPECT_EQ(chart->graphOptions, (StringList{"LeftAxisMin=0", "BottomAxisInverted=-1"}));
    // The chart's curve paths lead to the items from the root.
    ItemList top;
    // Moving the pointer hands ownership to the list without moving the object, so root, folder
    // and chart stay valid. A null starting item makes the lookup begin at the top-level list.
    top.push_back(std::move(item));
    EXPECT_EQ(pathToExpItem(chart->curves[0], nullptr, &top), folder.child(1));

    const auto* leed = dynamic_cast<const TExperimentLEED*>(root.child(3));
    ASSERT_NE(leed, nullptr);
    EXPECT_EQ(leed->columns, 4);
    EXPECT_DOUBLE_EQ(leed->aspect, 1.25);
    EXPECT_EQ(leed->labelColor, rgbColor(0xFFFF00));
    EXPECT_EQ(leed->pathPrefix, "leed\\");
    EXPECT_EQ(leed->fileNames, (StringList{"img*.png", "spot_?.bmp"}));
    EXPECT_EQ(root.child(4)->color, rgbColor(0xFF0000));
}

TEST(Document, SavingALoadedDocumentReproducesItExceptTheVersionLine) {
    test::TempFolder dir("doc");
    const std::string original = readFileBytes(documents / "nested.exp");
    auto root = readDocument(documents / "nested.exp");
    const auto out = dir / "saved.exp";
    static_cast<TExperimentFile&>(*root).saveToTxtFile(out);
    const std::string saved = readFileBytes(out);
    // The bytes match once the version line is masked. That line carries the running program's
    // version, not the one read, and the output has no UTF-8 byte-order mark.
    EXPECT_EQ(test::versionMaskedText(saved), test::versionMaskedText(original));
    EXPECT_EQ(splitLines(saved)[1], "Ordexaversion=" + programVersion());
    EXPECT_NE(saved.substr(0, 3), "\xEF\xBB\xBF");
}

TEST(Document, ReadingRulesAndErrorTexts) {
    const std::string head = "[Folder]\r\nOrdexaversion=1\r\nTitle=Doc\r\n";
    // A bad colour: the folder's message, then the number parser's.
    EXPECT_EQ(
        loadError(head + crlf({"ItemCount=1", "[Item]", "Title=x", "Color=abc", "[EndItem]", "[EndFolder]"})),
        "Error loading folder \"Doc\" near line 7:\r\n'abc' is not a valid integer value");
    // More children announced than present: the first missing header is named with its 0-based line.
    EXPECT_EQ(loadError(head + crlf({"ItemCount=2", "[Item]", "Title=x", "[EndItem]", "[EndFolder]"})),
              "Error loading folder \"Doc\" near line 8:\r\nError loading - unknown class \"[EndFolder]\" at "
              "line 7:");
    // A truncated file: one line naming the file, its last line and what was still expected.
    const std::string cut = loadError(head + crlf({"ItemCount=2", "[Item]", "Title=x"}));
    // Unlike the nested messages joined by CRLF, the truncation message is one line that opens
    // with the quoted file path.
    EXPECT_EQ(cut.front(), '"');
    EXPECT_NE(cut.find("doc.exp\" ends early, after line 6: [Doc] expects more items (the file may have been "
                       "cut short)"),
              std::string::npos)
        << cut;
    EXPECT_EQ(cut.find_first_of("\r\n"), std::string::npos);
    // Nested folders nest their messages.
    EXPECT_EQ(loadError(head + crlf({"ItemCount=1", "[Folder]", "Title=Inner", "ItemCount=1", "[Bogus]",
                                     "[EndFolder]", "[EndFolder]"})),
              "Error loading folder \"Doc\" near line 8:\r\nError loading folder \"Inner\" near line 8:\r\n"
              "Error loading - unknown class \"[Bogus]\" at line 7:");
    EXPECT_EQ(loadError(crlf({"[Item]", "Title=x"})),
              "Error loading folder \"Untitled Experiment\" near line 1:\r\n"
              "not experiment/folder section");
    // A section cut short after its header still ends cleanly; the count decides what follows.
    EXPECT_EQ(loadError(head + crlf({"ItemCount=1", "[Chart]", "[EndFolder]"})), "(no error)");
    // A scan without regions or data is still a scan; its end line is consumed.
    EXPECT_EQ(loadError(head + crlf({"ItemCount=1", "[XPD]", "Title=scan", "[EndXPD]", "[EndFolder]"})),
              "(no error)");
    // The same number parsers reject a non-numeric item count and a time written with a colon.
    EXPECT_NE(
        loadError(head + crlf({"ItemCount=abc", "[EndFolder]"})).find("'abc' is not a valid integer value"),
        std::string::npos);
    EXPECT_NE(loadError(head + crlf({"ItemCount=1", "[Item]", "timeStart=12:00", "[EndItem]", "[EndFolder]"}))
                  .find("'12:00' is not a valid floating point value"),
              std::string::npos);
}

// Key names must match exactly, so "title=lower" and "title=x" are ignored and the root keeps its
// default title. Section headers match in any letter case, and unknown keys are skipped.
TEST(Document, KeysAreCaseSensitiveHeadersAreNot) {
    test::TempFolder dir("doc");
    auto root = loadText(crlf({"[FOLDER]", "title=lower", "ItemCount=2", "[ITEM]", "title=x", "Title=Taken",
                               "Unknown=ignored", "NotesHTML=true", "timeStart=1.5 extra", "[enditem]",
                               "[Item]", "Title=second", "NotesHTML=yes", "[EndItem]", "[ENDFOLDER]"}),
                         dir);
    EXPECT_EQ(root->Title, "Untitled Experiment");
    ASSERT_EQ(root->childCount(), 2u);
    EXPECT_EQ(root->child(0)->Title, "Taken");
    EXPECT_TRUE(root->child(0)->NotesHTML);
    // A number followed by a space and more text reads as its leading number, unlike "12:00" in
    // the reading-rules test.
    EXPECT_DOUBLE_EQ(root->child(0)->TimeStart, 1.5);
    EXPECT_EQ(root->child(1)->Title, "second");
    // "yes" is not among the true values, as BooleanValues shows.
    EXPECT_FALSE(root->child(1)->NotesHTML);
}

// Of these strings, -1, 1, "TRUE" and "t" read true, while 0, "F", "yes" and the empty string read
// false.
TEST(Document, BooleanValues) {
    for (auto [text, expected] : std::vector<std::pair<std::string, bool>>{{"-1", true},
                                                                           {"0", false},
                                                                           {"1", true},
                                                                           {"TRUE", true},
                                                                           {"t", true},
                                                                           {"F", false},
                                                                           {"yes", false},
                                                                           {"", false}})
        EXPECT_EQ(parseBoolValue(text), expected) << text;
}

// With no [Legend] section, curve lines need a "REG " prefix in any case, which is stripped ("reg
// c" gives "c"). "other line" and "REGx" are dropped, the blank options line is skipped, and the
// item after [EndChart] still loads.
TEST(Document, ChartWithoutLegendReadsItsOptionsAfterTheCurves) {
    test::TempFolder dir("doc");
    auto root = loadText(crlf({"[Folder]", "ItemCount=2", "[Chart]", "Title=c", "[Curves]", "REG a\\b",
                               "reg c", "other line", "REGx", "[Options]", "", "A=1", "[EndChart]", "[Item]",
                               "Title=after", "[EndItem]", "[EndFolder]"}),
                         dir);
    const auto& chart = dynamic_cast<const TExperimentChart&>(*root->children().at(0));
    EXPECT_EQ(chart.curves, (StringList{"a\\b", "c"}));
    EXPECT_TRUE(chart.legend.empty());
    EXPECT_EQ(chart.graphOptions, StringList{"A=1"});
    EXPECT_EQ(root->children().at(1)->Title, "after");
}

// Strings holding brackets, line breaks, tabs or "[#]" in titles, notes, curves, legend, options
// and LEED fields must come back unchanged after a save and load.
TEST(Document, TextThatWouldBreakTheStructureSurvivesSaveAndLoad) {
    test::TempFolder dir("doc");
    TExperimentFile root;
    root.Title = "Two\r\nlines";
    root.Notes = {"a note", "with [brackets]", "", "# and hash"};
    auto chart = std::make_unique<TExperimentChart>();
    chart->Title = "[looks like a header]";
    chart->curves = {"[A]\\B\r\nC"};
    chart->legend = {"[EndChart]", "", "  ", "tab\tline", "[#]literal"};
    chart->graphOptions = {"[Key]=1", "Title=x\ny"};
    root.addChild(std::move(chart));
    auto leed = std::make_unique<TExperimentLEED>();
    leed->pathPrefix = "dir\n";
    leed->fileNames = {"[x].png", "ok*.png"};
    root.addChild(std::move(leed));
    root.addChild(std::make_unique<TExperimentItem>())->Title = "after";

    const auto p = dir / "tricky.exp";
    root.saveToTxtFile(p);
    // Plain text stays plain: only the lines that need it are escaped.
    const StringList lines = splitLines(readFileBytes(p));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "tab\tline"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Title=[looks like a header]"), lines.end());
    // A value with a line break is written on one line with a [#] prefix and its break characters
    // as #-codes. A title that only looks like a header needs no escaping, since the key precedes
    // it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[#]Title=Two#0D#0Alines"), lines.end());

    auto loaded = readDocument(p);
    EXPECT_EQ(loaded->Title, root.Title);
    EXPECT_EQ(loaded->Notes, root.Notes);
    ASSERT_EQ(loaded->childCount(), 3u);
    const auto& c = dynamic_cast<const TExperimentChart&>(*loaded->child(0));
    EXPECT_EQ(c.Title, "[looks like a header]");
    EXPECT_EQ(c.curves, StringList{"[A]\\B\r\nC"});
    // Legend lines that look like an end header, are blank or whitespace, or start with "[#]" keep
    // their exact text.
    EXPECT_EQ(c.legend, (StringList{"[EndChart]", "", "  ", "tab\tline", "[#]literal"}));
    EXPECT_EQ(c.graphOptions, (StringList{"[Key]=1", "Title=x\ny"}));
    const auto& l = dynamic_cast<const TExperimentLEED&>(*loaded->child(1));
    EXPECT_EQ(l.pathPrefix, "dir\n");
    EXPECT_EQ(l.fileNames, (StringList{"[x].png", "ok*.png"}));
    EXPECT_EQ(loaded->child(2)->Title, "after");
}

// The expected strings are UTF-8 bytes, so a Windows-1252 file and a UTF-16 file both end up as
// UTF-8 in memory.
TEST(Document, Encodings) {
    auto old = readDocument(documents / "old-cp1252.exp");
    EXPECT_EQ(old->Title, "M\xC3\xBCller sample");
    EXPECT_EQ(old->children().at(0)->Title, "Gl\xC3\xBChen");
    EXPECT_EQ(old->children().at(0)->icon, 7);

    auto wide = readDocument(documents / "utf16.exp");
    EXPECT_EQ(wide->Title, "Probe \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x80\x93 \xCE\xB1");

    test::TempFolder dir("enc");
    // A version key with bytes that are not UTF-8 (edited in an old editor): read as Windows-1252.
    auto edited =
        loadText("[Folder]\r\nOrdexaversion=1.0\r\nTitle=caf\xE9\r\nItemCount=0\r\n[EndFolder]\r\n", dir);
    EXPECT_EQ(edited->Title, "caf\xC3\xA9");

    // findVersion reads the version key from a file in either encoding. It returns the given
    // default when the key or the file is missing.
    EXPECT_EQ(findVersion(documents / "nested.exp"), "0.9.3.120");
    EXPECT_EQ(findVersion(documents / "utf16.exp"), "0.9.3.120");
    EXPECT_EQ(findVersion(documents / "old-cp1252.exp", "none"), "none");
    EXPECT_EQ(findVersion(dir / "missing.exp", "none"), "none");
    // Only the first section counts; the key is found in any letter case.
    EXPECT_EQ(findVersionInText("[A]\r\nx=1\r\n[B]\r\nOrdexaversion=2\r\n", "-"), "-");
    // Spaces around the key and the value are trimmed.
    EXPECT_EQ(findVersionInText("[A]\r\nORDEXAVERSION = 3.1 \r\n", "-"), "3.1");
}

TEST(Document, ProgressAndUserBreak) {
    test::TempFolder dir("progress");
    ScriptedProgress progress;
    ProgressScope scope(progress);
    auto root = readDocument(documents / "nested.exp");
    // Loading reports 0 twice, then 20 more after each of the root's five children, then a closing
    // 100. The captions are the fixed loading text and then the root's title.
    EXPECT_EQ(progress.percents, (std::vector<double>{0, 0, 20, 40, 60, 80, 100, 100}));
    EXPECT_EQ(progress.captions, (StringList{"Loading file", "Sample 12b - Au foil"}));

    // Assigning a fresh value keeps the same object, so the scope still reports to it, and it
    // resets breakAtCall to -1.
    progress = {};
    progress.breakAtCall = 3; // the second child
    try {
        readDocument(documents / "nested.exp");
        ADD_FAILURE() << "no user break";
    } catch (const EUserBreak& e) {
        EXPECT_NE(e.message().find("User break, file not loaded!"), std::string::npos);
    }
    // Even after a break, the last report is 100.
    EXPECT_EQ(progress.percents.back(), 100);

    const auto p = dir / "doc.exp";
    writeBytes(p, "previous");
    progress = {};
    // Breaking the save at its second report throws and leaves the old file bytes in place.
    progress.breakAtCall = 2;
    EXPECT_THROW(static_cast<TExperimentFile&>(*root).saveToTxtFile(p), EUserBreak);
    EXPECT_EQ(readFileBytes(p), "previous");

    progress = {};
    static_cast<TExperimentFile&>(*root).saveToTxtFile(p);
    // Saving reports 0, one 20-point step per child, then 99.9 and 100 at the end.
    EXPECT_EQ(progress.percents, (std::vector<double>{0, 20, 40, 60, 80, 100, 99.9, 100}));
    EXPECT_EQ(progress.captions.back(), "Saving file");
}

TEST(Document, AFailedSaveLeavesThePreviousFileIntact) {
    test::TempFolder dir("atomic");
    auto root = readDocument(documents / "nested.exp");
    const auto p = dir / "doc.exp";
    writeBytes(p, "the previous document");
    // Makes the atomic writer fail after 100 bytes. Resetting it to -1 afterwards lets the
    // following save, and later tests, write normally.
    setAtomicWriteFailureAfterBytesForTesting(100);
    EXPECT_THROW(static_cast<TExperimentFile&>(*root).saveToTxtFile(p), EFileError);
    setAtomicWriteFailureAfterBytesForTesting(-1);
    EXPECT_EQ(readFileBytes(p), "the previous document");
    // A single directory entry shows that the partial temporary file was removed and only the old
    // document remains.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
    static_cast<TExperimentFile&>(*root).saveToTxtFile(p);
    // The same tree saves fully once failures are switched off.
    EXPECT_EQ(test::versionMaskedFile(p), test::versionMaskedFile(documents / "nested.exp"));
}

// A region added in memory must survive being written and read, and a second save must match the
// first byte for byte.
TEST(Document, RegionsInsideADocumentRoundTrip) {
    test::TempFolder dir("doc");
    const std::string text = crlf({"[Folder]",    "Ordexaversion=1", "Title=With regions",
                                   "NotesHTML=0", "Notes=",          "timeStart=0",
                                   "timeEnd=0",   "Color=0",         "ItemCount=2",
                                   "[Item]",      "Ordexaversion=1", "Title=note",
                                   "NotesHTML=0", "Notes=",          "timeStart=0",
                                   "timeEnd=0",   "Color=0",         "Icon=16",
                                   "[EndItem]",   "[Folder]",        "Ordexaversion=1",
                                   "Title=F",     "NotesHTML=0",     "Notes=",
                                   "timeStart=0", "timeEnd=0",       "Color=0",
                                   "ItemCount=0", "[EndFolder]",     "[EndFolder]"});
    // child(1) of this root is the folder F, which receives the region.
    auto root = loadText(text, dir);
    // A region with data placed in the document, written, read and written again: the same bytes.
    auto region = TExperimentItem::CreateByType("[Region]");
    ASSERT_NE(region, nullptr);
    region->Title = "C 1s";
    static_cast<TXPSRegion&>(*region).Level = "C1s"; // else derived from the title on reading
    region->Notes = {"measured", "twice"};
    root->child(1)->addChild(std::move(region));
    const auto first = dir / "first.exp";
    const auto second = dir / "second.exp";
    root->saveToTxtFile(first);
    auto loaded = readDocument(first);
    ASSERT_EQ(loaded->children().at(1)->childCount(), 1u);
    EXPECT_EQ(loaded->child(1)->child(0)->kind(), ItemKind::Region);
    EXPECT_EQ(loaded->child(1)->child(0)->Notes, (StringList{"measured", "twice"}));
    static_cast<TExperimentFile&>(*loaded).saveToTxtFile(second);
    // Byte equality shows that reading and writing a region loses nothing.
    EXPECT_EQ(readFileBytes(second), readFileBytes(first));
}

} // namespace ordexa
