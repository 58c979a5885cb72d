// SPDX-License-Identifier: GPL-3.0-or-later
// The user's own file types as the editor writes them: what is written reads
// back as it was, the rest of the settings file stays as it was, and what
// the reader would skip is never written.
#include "search/catalogue.h"
#include "settings/ownfiletypes.h"
#include "settings/settings.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace std::string_literals;
using TestSupport::readAll;
using TestSupport::TempTree;
using TestSupport::writeAll;
using Varnolt::FileType;
using Varnolt::OwnFileTypes;
using Varnolt::Settings;

namespace {

// A file type as "description|masks", for messages and comparisons.
std::vector<std::string> shown(const std::vector<FileType>& types) {
    // Turns each type into "description|masks" text, so gtest can print and compare whole lists.
    std::vector<std::string> out;
    for (const FileType& t : types)
        out.push_back((t.description + QLatin1Char('|') + t.masks).toStdString());
    return out;
}

// count letters "ä", two bytes each in UTF-8.
std::string twoByteLetters(int count) {
    // Each pass appends the two UTF-8 bytes of one letter. For example, a count of 125 gives 250
    // bytes.
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "\xC3\xA4";
    return out;
}

Settings settingsIn(const TempTree& t) {
    // A fresh Settings object on s.INI for every call. Each write and read below therefore goes
    // through the file rather than shared memory.
    return Settings(QString::fromStdString(t.path("s.INI")));
}

TEST(OwnFileTypesFile, WhatIsWrittenReadsBackAsItWas) {
    // The entries cover a bar in the description, a lone "|", non-ASCII text, blanks at both ends,
    // quotes, a tab and a catch-all mask. Each must come back unchanged.
    const std::vector<FileType> types = {
        {"Patch files (*.patch, *.diff)", "*.patch;*.diff"},
        {"Diff | patch files", "*.diff;*.patch"},
        {"|", "*.bar"},
        {QString::fromUtf8("Sicherungen (*.bäk) – 日本語"), QString::fromUtf8("*.bäk;*.ü")},
        {"  Blanks at both ends  ", "*.blank"},
        {"\"In quotes", "*.q\""},
        {"Tab\tinside", "*.tab"},
        {"Everything (*.*)", "*.*"}, // only lists, but may be kept
        // 255 bytes as stored: 251 of description, "|" and three of masks.
        {QString::fromStdString("a" + twoByteLetters(125)), "*.x"},
    };
    TempTree t;
    // An empty string from writeFileTypes means the write succeeded.
    ASSERT_EQ(settingsIn(t).writeFileTypes(types), "");
    QStringList skipped;
    EXPECT_EQ(shown(settingsIn(t).readFileTypes(skipped)), shown(types));
    EXPECT_EQ(skipped, QStringList());
    // readFileTypeEntries is checked too, and gives the same list as readFileTypes.
    EXPECT_EQ(shown(settingsIn(t).readFileTypeEntries()), shown(types));
    // In the drop-down after the built-in entries.
    const std::vector<FileType> all = settingsIn(t).fileTypes(skipped);
    ASSERT_EQ(all.size(), Varnolt::fileTypeCatalogue().size() + types.size());
    EXPECT_EQ(all.back().masks, "*.x");

    // None at all: the keys go, the section stays.
    ASSERT_EQ(settingsIn(t).writeFileTypes({}), "");
    EXPECT_TRUE(settingsIn(t).readFileTypeEntries().empty());
    // Writing no types leaves only the section header in the file.
    EXPECT_EQ(readAll(t.path("s.INI")), "[FileTypes]\n");
}

// Only Type1 to TypeN of the section are the program's: every other line,
// in the section and outside it, stays byte for byte.
TEST(OwnFileTypesFile, HigherKeysGoAndEveryOtherLineStays) {
    TempTree t;
    // The first part has a byte-order mark and CRLF line ends, and another section with its own
    // Type5. [FileTypes] has a lowercase type3, a Type4 with no bar, a gap before Type6, and a
    // second [FileTypes] holding Type5, Type7 and a second Type1.
    const std::string before = "\xEF\xBB\xBF; two programs' settings\r\n"
                               "[Other]\r\n"
                               "Type5=another section's key\r\n"
                               "a line without an equals sign\r\n"
                               "\r\n"
                               "[FileTypes]\n"
                               "; my own types\n"
                               "Type1=Old one|*.old\n"
                               "Comment=kept\n"
                               "Type2=Old two|*.two\n"
                               "type3=Lower case|*.three\n"
                               "Type4=No bar\n"
                               "Type6=After Type5 below|*.six\n"
                               "\n"
                               "[Window]\n"
                               "Geometry=abc\n"
                               "[FileTypes]\n"
                               "Type5=In a second section|*.five\n"
                               "Type7=Beyond the first gap|*.seven\n"
                               "Type1=Shadowed|*.sh\n";
    writeAll(t.path("s.INI"), before);
    // Every entry the reader sees, the one it skips too.
    EXPECT_EQ(
        shown(settingsIn(t).readFileTypeEntries()),
        (std::vector<std::string>{"Old one|*.old", "Old two|*.two", "Lower case|*.three", "No bar|",
                                  "In a second section|*.five", "After Type5 below|*.six",
                                  "Beyond the first gap|*.seven"}));

    // Writing two types replaces Type1 and Type2 in place. It removes every higher key from both
    // sections, but keeps the second Type1, Comment, and every line elsewhere.
    ASSERT_EQ(settingsIn(t).writeFileTypes({{"New one", "*.new"}, {"New two", "*.nw"}}), "");
    EXPECT_EQ(readAll(t.path("s.INI")), "\xEF\xBB\xBF; two programs' settings\r\n"
                                        "[Other]\r\n"
                                        "Type5=another section's key\r\n"
                                        "a line without an equals sign\r\n"
                                        "\r\n"
                                        "[FileTypes]\n"
                                        "; my own types\n"
                                        "Type1=New one|*.new\n"
                                        "Comment=kept\n"
                                        "Type2=New two|*.nw\n"
                                        "\n"
                                        "[Window]\n"
                                        "Geometry=abc\n"
                                        "[FileTypes]\n"
                                        "Type1=Shadowed|*.sh\n");
    QStringList skipped;
    EXPECT_EQ(shown(settingsIn(t).readFileTypes(skipped)),
              (std::vector<std::string>{"New one|*.new", "New two|*.nw"}));
    EXPECT_EQ(skipped, QStringList());

    // More types than before: the new keys join the first section.
    ASSERT_EQ(settingsIn(t).writeFileTypes({{"A", "*.a"}, {"B", "*.b"}, {"C", "*.c"}}), "");
    // Type3 is added right after Type2 in the first section, before its blank line and [Window].
    EXPECT_NE(readAll(t.path("s.INI")).find("Type2=B|*.b\nType3=C|*.c\n\n[Window]"),
              std::string::npos);
}

// One rule for the reader and the writer: what the reader skips with a
// reason, the writer refuses with the same reason, and writes nothing.
TEST(OwnFileTypesFile, WhatTheReaderWouldSkipIsNeverWritten) {
    const std::string ctrl = "it holds a NUL or a control character";
    // storable tells whether the bad entry can be placed in a file as-is. A line feed would split
    // the line, and a bar in the masks would move the split between description and masks.
    const struct {
        const char* what;
        std::string description, masks;
        std::string reason;
        bool storable; // whether a file can hold it for the reader to meet
    } cases[] = {
        {"a NUL", "Nul\0here"s, "*.x", ctrl, true},
        {"an escape in the masks", "Escape", "*.\x1b", ctrl, true},
        {"a DEL", "Del\x7f", "*.x", ctrl, true},
        {"a line feed", "Two\nlines", "*.x", ctrl, false},
        {"256 bytes", std::string(size_t{126} * 2, 'a'), "*.x", "it is longer than 255 bytes",
         true},
        {"126 letters of two bytes", twoByteLetters(126), "*.x", "it is longer than 255 bytes",
         true},
        {"a bar among the masks", "Bars", "*.a|*.b", "a mask holds a \"|\"", false},
        {"no description", "", "*.x", "the description is empty", true},
        {"a description of blanks", "   ", "*.x", "the description is empty", true},
        {"no masks", "No masks", "", "a mask is empty", true},
        {"an empty mask among others", "Gap", "*.a;;*.b", "a mask is empty", true},
        {"a mask with a slash", "Slash", "sub/*.o",
         "the mask \"sub/*.o\" cannot be used: it holds a \"/\"", true},
        {"an empty set", "Set", "*.[]",
         "the mask \"*.[]\" cannot be used: its set [] holds nothing", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The explicit size keeps the embedded NUL of "Nul\0here", which a call stopping at the
        // first NUL would cut off.
        const QString description =
            QString::fromUtf8(c.description.data(), static_cast<qsizetype>(c.description.size()));
        const QString masks = QString::fromStdString(c.masks);
        // The reason from fileTypeProblem is the text that appears after "Type2: " in the writer's
        // refusal.
        EXPECT_EQ(Varnolt::fileTypeProblem(description, masks).toStdString(), c.reason);

        TempTree t;
        const std::string kept = "[FileTypes]\nType1=Kept|*.k\n";
        writeAll(t.path("s.INI"), kept);
        // The bad entry is second, so the message names Type2. Nothing is written, and Type1=Kept
        // stays as it was.
        EXPECT_EQ(settingsIn(t).writeFileTypes({{"Fine", "*.f"}, {description, masks}}),
                  QString::fromStdString("The file types were not saved to " + t.path("s.INI") +
                                         ": Type2: " + c.reason));
        EXPECT_EQ(readAll(t.path("s.INI")), kept);

        if (!c.storable)
            continue;
        // The entry is written raw as Type1=description|masks, as another program might leave it,
        // to check that the reader skips it with the same reason.
        writeAll(t.path("s.INI"), "[FileTypes]\nType1=" + c.description + "|" + c.masks + "\n");
        QStringList skipped;
        EXPECT_TRUE(settingsIn(t).readFileTypes(skipped).empty());
        EXPECT_EQ(skipped, QStringList{QString::fromStdString("Type1: " + c.reason)});
    }

    TempTree t;
    // 101 entries are refused before any file is made. Exactly 100 are accepted.
    const std::vector<FileType> tooMany(101, FileType{"Backups", "*.bak"});
    EXPECT_EQ(settingsIn(t).writeFileTypes(tooMany),
              QString::fromStdString("The file types were not saved to " + t.path("s.INI") +
                                     ": there are more than 100"));
    EXPECT_FALSE(TestSupport::exists(t.path("s.INI")));
    EXPECT_EQ(settingsIn(t).writeFileTypes(std::vector<FileType>(100, {"Backups", "*.bak"})), "");
}

TEST(OwnFileTypesFile, ARefusedWriteSaysWhyAndKeepsTheFile) {
    TempTree t;
    const std::string kept = "[FileTypes]\nType1=Kept|*.k\n";
    writeAll(t.path("s.INI"), kept);
    // Mode 0444 makes the settings file read-only.
    chmod(t.path("s.INI").c_str(), 0444);
    EXPECT_EQ(settingsIn(t).writeFileTypes({{"New", "*.n"}}),
              QString::fromStdString("Unable to write to " + t.path("s.INI") +
                                     ": the file is read-only"));
    // The refused write left the file byte for byte as it was.
    EXPECT_EQ(readAll(t.path("s.INI")), kept);
}

// The entries while the editor changes them: which can be saved, which only
// list, and where the window's selected entry went.
TEST(OwnFileTypes, EntriesTheirProblemsAndLimits) {
    // Entries 1 and 3 have problems, so canSave is false until both are fixed or removed.
    OwnFileTypes types({{"Patches", "*.patch"}, {"Bad", "a/b"}, {"All", "*"}, {"No bar", ""}});
    EXPECT_FALSE(types.canSave());
    EXPECT_EQ(types.problem(0), "");
    EXPECT_EQ(types.problem(1), "the mask \"a/b\" cannot be used: it holds a \"/\"");
    EXPECT_EQ(types.problem(3), "a mask is empty");
    EXPECT_FALSE(types.searchOnly(0));
    // searchOnly is true only for a type that can be saved but just lists, like "*". An entry with
    // a problem is never searchOnly.
    EXPECT_FALSE(types.searchOnly(1)) << "it cannot be saved at all";
    EXPECT_TRUE(types.searchOnly(2));
    types.change(1, {"Bad", "b"});
    types.remove(3);
    EXPECT_TRUE(types.canSave());
    // With one entry removed three remain, so the added entry takes index 3.
    const int added = types.add();
    EXPECT_EQ(added, 3);
    EXPECT_EQ(types.problem(added), "the description is empty") << "an added entry starts empty";
    EXPECT_FALSE(types.canSave());
    types.change(added, {"New", "*.new"});
    EXPECT_TRUE(types.canSave());
    EXPECT_EQ(shown(types.types()),
              (std::vector<std::string>{"Patches|*.patch", "Bad|b", "All|*", "New|*.new"}));
    // There are four entries now, at indices 0 to 3, so index 4 throws.
    EXPECT_THROW(types.remove(4), std::out_of_range);

    // Adds until canAdd says no. The count then stands at kMaxOwnFileTypes.
    while (types.canAdd())
        types.add();
    EXPECT_EQ(types.count(), Varnolt::kMaxOwnFileTypes);
}

TEST(OwnFileTypes, TheSelectedEntryFollowsItsType) {
    // Own entries follow the built-in ones, so the first listed own entry is at index builtIn.
    const int builtIn = static_cast<int>(Varnolt::fileTypeCatalogue().size());
    // The window lists A and C after the built-in entries; B is skipped.
    const std::vector<FileType> stored = {{"A", "*.a"}, {"B", "a/b"}, {"C", "*.c"}};
    // References into stored, which outlives the case table that copies them.
    const FileType& a = stored[0];
    const FileType& c = stored[2];
    const struct {
        const char* what;
        int selected;
        FileType selectedType;
        std::function<void(OwnFileTypes&)> edit;
        int expected;
    } cases[] = {
        {"a built-in entry stays", 3, Varnolt::fileTypeCatalogue()[3],
         [](OwnFileTypes& t) { t.remove(0); }, 3},
        {"an entry changed stays selected", builtIn + 1, c,
         [](OwnFileTypes& t) {
             // Removing B leaves C at index 1, where it is renamed. It is still listed second, so
             // the selection stays at builtIn + 1.
             t.remove(1);
             t.change(1, {"C renamed", "*.cc"});
         },
         builtIn + 1},
        {"an entry moves up when one before it goes", builtIn + 1, c,
         [](OwnFileTypes& t) {
             // A and B go, leaving C as the only own entry, at builtIn.
             t.remove(0);
             t.remove(0);
         },
         builtIn},
        {"an entry deleted gives the default", builtIn, a,
         [](OwnFileTypes& t) {
             // B goes, then A at index 0. The selected type no longer exists, so the result is the
             // default.
             t.remove(1);
             t.remove(0);
         },
         Varnolt::kDefaultFileType},
        {"an added entry takes nobody's place", builtIn, a,
         [](OwnFileTypes& t) {
             // B becomes valid and D is added after C. A is still listed first, so it keeps
             // builtIn.
             t.change(1, {"B", "*.b"});
             t.change(t.add(), {"D", "*.d"});
         },
         builtIn},
        {"a type the file no longer holds gives the default", builtIn + 2, FileType{"Gone", "*.g"},
         [](OwnFileTypes&) {}, Varnolt::kDefaultFileType},
    };
    for (const auto& k : cases) {
        // Each case edits its own copy of the stored types. selectionAfterSave is then given the
        // old selected index and the type that stood there.
        OwnFileTypes types(stored);
        k.edit(types);
        EXPECT_EQ(types.selectionAfterSave(k.selected, k.selectedType), k.expected) << k.what;
    }
}

} // namespace
