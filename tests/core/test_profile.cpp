// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"
#include "settings/profile.h"
#include "settings/settings.h"
#include "support/temptree.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace std::string_literals;
using TestSupport::readAll;
using TestSupport::TempTree;
using TestSupport::writeAll;
using Varnolt::IniFile;
using Varnolt::isValidProfileValue;
using Varnolt::parseProfileInteger;

namespace {

// Integers are read with optional leading blanks and sign, in decimal or in hex after "$", "0x" or
// "0X", and nothing may follow the digits, not even a blank. A hex value takes 32 bits and wraps,
// so "$FFFFFFFF" is -1 while "$100000000" is rejected. A decimal value must fit in int32, so
// "2147483648" is rejected. A blank before "0x" is rejected, though one before "+7" is not.
TEST(ProfileValues, IntegersAsTheProfileReadsThem) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"1", 1},
        {"0", 0},
        {"2", 2},
        {"-5", -5},
        {" +7", 7},
        {"  12", 12},
        {"$0", 0},
        {"0x0", 0},
        {"0X1f", 31},
        {"0x64", 100},
        {"$64", 100},
        {"$FFFFFFFF", -1},
        {"-$10", -16},
        {"-32769", -32769},
        {"32768", 32768},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"yes", std::nullopt},
        {"", std::nullopt},
        {"12abc", std::nullopt},
        {"1 ", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {" 0x64", std::nullopt},
        {"1.5", std::nullopt},
        {"$1G", std::nullopt},
        {"$100000000", std::nullopt},
    };
    // Each failure prints the text in quotes so leading or trailing blanks show.
    for (const auto& c : cases)
        EXPECT_EQ(parseProfileInteger(c.text), c.value) << "'" << c.text << "'";
}

// readBool gives false for a value that reads as zero in any form ("0", "0x0", "$0") and true for
// any other integer such as 2. It gives the default for a value that is no integer ("yes"), an
// empty value or a missing key.
TEST(ProfileValues, BooleansAndDefaults) {
    TempTree t;
    writeAll(t.path("s.INI"), "[Options]\nA=yes\nB=\nC=2\nD=0x0\nE=$0\nF=0\n");
    const IniFile ini(QString::fromStdString(t.path("s.INI")));
    EXPECT_TRUE(ini.readBool("Options", "A", true));
    EXPECT_FALSE(ini.readBool("Options", "A", false));
    EXPECT_TRUE(ini.readBool("Options", "B", true));
    EXPECT_TRUE(ini.readBool("Options", "C", false));
    EXPECT_FALSE(ini.readBool("Options", "D", true));
    EXPECT_FALSE(ini.readBool("Options", "E", true));
    EXPECT_FALSE(ini.readBool("Options", "F", true));
    EXPECT_TRUE(ini.readBool("Options", "Missing", true));
    EXPECT_EQ(ini.readInteger("Nowhere", "A", 42), 42);
    EXPECT_EQ(ini.readString("Options", "Missing", "dflt"), "dflt");
}

// Each case writes "[S]\nK=" plus the raw bytes, then checks what readString returns and whether
// isValidProfileValue accepts it. It also checks that writeString to another key refuses exactly
// the invalid values, naming the reason and leaving the file byte for byte as it was.
TEST(ProfileValues, ControlCharactersMakeAValueInvalid) {
    const struct {
        const char* name;
        std::string line;  // what follows "K=" up to the line feed
        std::string value; // what is read
        bool valid;
    } cases[] = {
        {"NUL at the start", "\0/t/data"s, "\0/t/data"s, false},
        {"NUL in the middle", "/t/data\0/project/start"s, "/t/data\0/project/start"s, false},
        {"NUL at the end", "/t/data\0"s, "/t/data\0"s, false},
        {"CR in the middle", "/t/a\rb", "/t/a\rb", false},
        {"CR before a CR LF line end", "/t/a\r\r", "/t/a\r", false},
        {"escape", "\x1b[2J/t", "\x1b[2J/t", false},
        {"bell", "/t\a", "/t\a", false},
        {"unit separator", "/t\x1f", "/t\x1f", false},
        {"DEL", "/t\x7f", "/t\x7f", false},
        {"CR LF line end", "/t/a\r", "/t/a", true},
        {"tab", "/t/a\tb", "/t/a\tb", true},
        {"bytes that are not UTF-8", "/t/\xff\xfe", "/t/\xff\xfe", true},
    };
    for (const auto& c : cases) {
        TempTree t;
        const std::string path = t.path("s.INI");
        // One CR right before the line feed is taken as a CR LF line end and dropped on read. So
        // "/t/a\r" reads as "/t/a" and is valid, while "/t/a\r\r" keeps one CR and is not.
        const std::string text = "[S]\nK=" + c.line + "\n";
        writeAll(path, text);
        IniFile ini(QString::fromStdString(path));
        EXPECT_EQ(ini.readString("S", "K", "dflt"), QByteArray::fromStdString(c.value)) << c.name;
        EXPECT_EQ(isValidProfileValue(QByteArray::fromStdString(c.value)), c.valid) << c.name;
        // The value goes to key W, not K, so a refused write must leave the whole text, K line
        // included, unchanged.
        const std::error_code error = ini.writeString("S", "W", QByteArray::fromStdString(c.value));
        EXPECT_EQ(bool(error), !c.valid) << c.name;
        if (error) {
            EXPECT_EQ(Varnolt::writeFailureReason(error), "the value holds a control character")
                << c.name;
            EXPECT_EQ(readAll(path), text) << c.name;
        }
    }

    // A number with a control character anywhere is no number.
    const struct {
        std::string text;
        std::int32_t value;
    } numbers[] = {
        {"\0"s + "12", 7},   {"1\0"s + "2", 7}, {"12\0"s, 7}, {"1\r2", 7},  {"12\r\r", 7},
        {"\x1b"s + "12", 7}, {"12\x7f", 7},     {"12\r", 12}, {"\t12", 12},
    };
    // Each text holding a control character gives the default 7. "12\r" ends in a CR LF line end
    // and "\t12" starts with a tab, which counts as a blank, so both read 12.
    for (const auto& n : numbers) {
        TempTree t;
        writeAll(t.path("s.INI"), "[S]\nN=" + n.text + "\n");
        const IniFile ini(QString::fromStdString(t.path("s.INI")));
        EXPECT_EQ(ini.readInteger("S", "N", 7), n.value) << "'" << n.text << "'";
    }
}

// The age a list keeps to is a whole number of days; anything else, a
// negative number included, is any age, silently; it is written back with
// the others.
TEST(Settings, OlderThanIsDaysOrAnyAge) {
    const struct {
        std::string stored;
        int days;
    } cases[] = {{"", 0}, {"30", 30}, {" 7 ", 7}, {"0", 0}, {"-5", 0}, {"2.5", 0}, {"ten", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempTree t;
        const std::string path = t.path("s.INI");
        writeAll(path, "[Options]\nOlderThan=" + c.stored + "\n");
        Varnolt::Settings settings(QString::fromStdString(path));
        QStringList problems;
        Varnolt::MainSettings values = settings.readMain(problems);
        // Blanks around the number are dropped (" 7 " is 7), and no case adds a problem, not even
        // "-5" or "ten", which fall back to 0.
        EXPECT_EQ(values.olderThanDays, c.days);
        EXPECT_TRUE(problems.isEmpty());
        // writeMain stores 45 over whatever was read, and reading again gives 45, so a value that
        // fell back to 0 does not stick.
        values.olderThanDays = 45;
        EXPECT_EQ(settings.writeMain(values), QString());
        EXPECT_EQ(settings.readMain(problems).olderThanDays, 45);
    }
}

// Skip-folder patterns with a control character, in the file or from the
// window, are not used and not written: the keys after them are still
// saved (a start directory, the window's place).
TEST(Settings, SkipFoldersWithAControlCharacterAreLeftOut) {
    const struct {
        const char* name;
        std::string stored; // Exclude in the file
        QString typed;      // Exclude as the window hands it back
        bool message;       // read with a message
    } cases[] = {
        {"escape in the file", "vendor;\x1b[2J", QString(), true},
        {"NUL in the file", "vendor\0;build"s, QString(), true},
        {"line feed typed", "vendor", QStringLiteral("vendor\nbuild"), false},
        {"a valid list", "vendor;third_party", QStringLiteral("vendor;third_party"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const std::string path = t.path("s.INI");
        writeAll(path, "[Options]\nExclude=" + c.stored + "\n");
        Varnolt::Settings settings(QString::fromStdString(path));
        QStringList problems;
        Varnolt::MainSettings values = settings.readMain(problems);
        // A control character in the stored Exclude gives one message naming the key and the file,
        // and the list reads as empty. The line feed case stores plain "vendor", so it reads
        // without a message.
        EXPECT_EQ(problems, c.message ? QStringList{QString::fromStdString(
                                            "The setting Exclude in " + path +
                                            " holds a control character; it is ignored")}
                                      : QStringList());
        EXPECT_EQ(values.exclude.toStdString(), c.message ? "" : c.stored);
        values.exclude = c.typed;
        values.startDirectory = "/srv/project";
        values.windowGeometry = "place";
        EXPECT_EQ(settings.writeMain(values), QString());
        const std::string saved = readAll(path);
        // Exclude is written as the typed list when it is valid and as an empty value otherwise,
        // as in the line feed case. The start directory and geometry after it are written either
        // way.
        const bool valid = isValidProfileValue(c.typed.toUtf8());
        EXPECT_NE(saved.find("\nExclude=" + (valid ? c.typed.toStdString() : "") + "\n"),
                  std::string::npos)
            << saved;
        EXPECT_NE(saved.find("\nDirectory=/srv/project\n"), std::string::npos) << saved;
        // The geometry handed in as "place" is not stored as those raw bytes; the expected line
        // holds the form the settings write it in.
        EXPECT_NE(saved.find("\nGeometry=cGxhY2U=\n"), std::string::npos) << saved;
    }
}

// However far out of the range a stored number is, and however it is
// written, it gets the same message, for a margin and for the file type
// Index alike; what is no number at all gives the default silently.
TEST(ProfileValues, SixteenBitNumbersOutOfRangeNameTheKeyAndTheFile) {
    // 400 digits, far past any integer type, show that the length of the text alone does not
    // change the message.
    const std::string manyDigits(400, '9');
    // Decimal and hex are read as for 32 bits and must then fit in int16: "$FFFFFFFF" is -1 and
    // fits, "$FFFF" is 65535 and does not. Text that is no integer gives the default 5 silently
    // while its value would fit ("1e2", "2.5"). The same forms past the range ("1e9", "32767.5",
    // "1e+999") are reported as out of range.
    const struct {
        std::string text;
        std::optional<std::int16_t> value; // none: out of range
    } cases[] = {
        {"32767", 32767},
        {"-32768", -32768},
        {"$7FFF", 32767},
        {"$FFFFFFFF", -1},
        {"0x64", 100},
        {"12abc", 5},
        {"1e", 5},
        {"2.5", 5},
        {"1e2", 5},
        {"-", 5},
        {"1e9x", 5},
        {"40000", std::nullopt},
        {"$FFFF", std::nullopt},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"-40000", std::nullopt},
        {"99999", std::nullopt},
        {"99999999999", std::nullopt},
        {"-99999999999", std::nullopt},
        {manyDigits, std::nullopt},
        {"-" + manyDigits, std::nullopt},
        {"$100000000", std::nullopt},
        {"0x" + std::string(40, 'F'), std::nullopt},
        {"1e9", std::nullopt},
        {"-1E9", std::nullopt},
        {"32767.5", std::nullopt},
        {"1e+999", std::nullopt},
        {manyDigits + "." + manyDigits + "e" + manyDigits, std::nullopt},
    };
    TempTree t;
    const std::string path = t.path("s.INI");
    for (const auto& c : cases) {
        // The key is written "leftmargin" and read as "LeftMargin", so key names match whatever
        // their case. The same text goes to both keys so both readers see it.
        writeAll(path, "[Print]\nleftmargin=" + c.text + "\n[FileMask]\nIndex=" + c.text + "\n");
        const IniFile ini(QString::fromStdString(path));
        // error is set only by an out-of-range value, never by text that simply is no number.
        std::error_code error;
        EXPECT_EQ(ini.readInteger16("Print", "LeftMargin", 5, error), c.value.value_or(5))
            << c.text;
        EXPECT_EQ(bool(error), !c.value) << c.text;
        // The settings name the key and the file in their message.
        QStringList problems;
        // readPrint and readMain append to the same list, so the expected order is LeftMargin
        // first, then Index.
        Varnolt::Settings(QString::fromStdString(path)).readPrint(problems);
        Varnolt::Settings(QString::fromStdString(path)).readMain(problems);
        QStringList expected;
        for (const char* key : {"LeftMargin", "Index"})
            expected << QString::fromStdString("The setting " + std::string(key) + " in " + path +
                                               " is out of range; the default is used");
        EXPECT_EQ(problems, c.value ? QStringList() : expected) << c.text;
    }
}

// A description may hold "|"; masks never do, so a file type is split at its
// last "|".
TEST(ProfileValues, OwnFileTypesSplitAtTheLastBar) {
    // The masks are what follows the last "|", so "||*.x" has the description "|". A value ending
    // in "|" leaves empty masks and is skipped. So is one with nothing before its only bar, or one
    // with no bar at all, each with its reason after the key name.
    const struct {
        const char* value;
        const char* description; // null: skipped
        const char* masks;       // or why it was skipped
    } cases[] = {
        {"Patches|*.diff;*.patch", "Patches", "*.diff;*.patch"},
        {"Diff | patch (*.diff|*.patch)|*.diff;*.patch", "Diff | patch (*.diff|*.patch)",
         "*.diff;*.patch"},
        {"||*.x", "|", "*.x"},
        {"Ends in a bar|*.a|", nullptr, "a mask is empty"},
        {"|*.x", nullptr, "the description is empty"},
        {"No bar", nullptr, "there is no \"|\" between the description and the masks"},
    };
    for (const auto& c : cases) {
        TempTree t;
        writeAll(t.path("s.INI"), std::string("[FileTypes]\nType1=") + c.value + "\n");
        QStringList skipped;
        const std::vector<Varnolt::FileType> types =
            Varnolt::Settings(QString::fromStdString(t.path("s.INI"))).readFileTypes(skipped);
        if (c.description) {
            ASSERT_EQ(types.size(), 1u) << c.value;
            EXPECT_EQ(types[0].description.toStdString(), c.description);
            EXPECT_EQ(types[0].masks.toStdString(), c.masks);
            EXPECT_TRUE(skipped.isEmpty()) << c.value;
        } else {
            EXPECT_TRUE(types.empty()) << c.value;
            // A skipped type yields no entry and exactly one message, "Type1: " followed by why.
            EXPECT_EQ(skipped, QStringList{QStringLiteral("Type1: ") + c.masks}) << c.value;
        }
    }
}

// An own type's description comes back from the settings file exactly as
// the editor handed it over: blanks at either end, quotes and bars kept,
// whatever else is written to the file afterwards.
TEST(ProfileValues, OwnFileTypeDescriptionsReadBackAsWritten) {
    // A description is written followed by "|*.x", and the whole value is wrapped in quotes when
    // it starts or ends with a blank or tab. "\"  quoted\"|*.x" starts with a quote but ends in x,
    // so it is written bare, and its own quotes survive the read.
    const struct {
        const char* description;
        const char* line; // as it stands in the file
    } cases[] = {
        {"  indented", "Type1=\"  indented|*.x\""},
        {"\tafter a tab", "Type1=\"\tafter a tab|*.x\""},
        {"  both ends  ", "Type1=\"  both ends  |*.x\""},
        {"\"  quoted\"", "Type1=\"  quoted\"|*.x"},
        {" \"a\" | b ", "Type1=\" \"a\" | b |*.x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        TempTree t;
        const QString file = QString::fromStdString(t.path("s.INI"));
        const Varnolt::FileType typed{QString::fromUtf8(c.description), "*.x"};
        ASSERT_EQ(Varnolt::Settings(file).writeFileTypes({typed}), QString());
        EXPECT_NE(readAll(t.path("s.INI")).find(std::string("\n") + c.line + "\n"),
                  std::string::npos)
            << readAll(t.path("s.INI"));
        // Other settings written since leave the line as it is.
        IniFile(file).writeString("Options", "Exclude", " vendor ");
        QStringList skipped;
        const std::vector<Varnolt::FileType> read = Varnolt::Settings(file).readFileTypes(skipped);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].description, typed.description);
        EXPECT_EQ(read[0].masks, typed.masks);
        // readFileTypeEntries must agree with readFileTypes on the description.
        EXPECT_EQ(Varnolt::Settings(file).readFileTypeEntries()[0].description, typed.description);
    }
}

// Section and key names match without regard to case, the comment line is passed over, and blanks
// around the key and around the value are dropped on read.
TEST(ProfileFile, MatchesNamesWithoutCaseAndIgnoresBlanks) {
    TempTree t;
    writeAll(t.path("s.INI"), "; a comment\n[startlocation]\n  directory =  /home/ann/My Work  \n");
    const IniFile ini(QString::fromStdString(t.path("s.INI")));
    EXPECT_EQ(ini.readString("StartLocation", "Directory", ""), "/home/ann/My Work");
}

// A value is wrapped in quotes when it starts or ends with a blank or tab, or begins and ends with
// a quote (a lone quote aside). Reading strips blanks and then one surrounding pair, so it gives
// back the same bytes. Values with "=", "[" or ";" at the start, a lone quote, and bytes that are
// not UTF-8 are written bare.
TEST(ProfileValues, StringsReadBackExactlyAsWritten) {
    const struct {
        const char* name;
        std::string value;
        std::string line; // as it stands in the file
    } cases[] = {
        {"plain path", "/home/ann/work", "K=/home/ann/work"},
        {"leading blank", " /home/ann", "K=\" /home/ann\""},
        {"trailing blank", "/home/ann/work ", "K=\"/home/ann/work \""},
        {"leading tab", "\t/x", "K=\"\t/x\""},
        {"trailing tab", "/x\t", "K=\"/x\t\""},
        {"only blanks", "  ", "K=\"  \""},
        {"blanks inside", "/home/ann/My  Work", "K=/home/ann/My  Work"},
        {"equals sign", "a=b", "K=a=b"},
        {"equals sign at the start", "=x", "K==x"},
        {"bracket at the start", "[Options]", "K=[Options]"},
        {"semicolon at the start", ";x", "K=;x"},
        {"quotes around", "\"quoted\"", "K=\"\"quoted\"\""},
        {"two quotes", "\"\"", "K=\"\"\"\""},
        {"one quote", "\"", "K=\""},
        {"quote at the start only", "\"a", "K=\"a"},
        {"quote at the end only", "a\"", "K=a\""},
        {"quotes inside blanks", " \"a\" ", "K=\" \"a\" \""},
        {"bytes that are not UTF-8", "/t/\xff\xfe", "K=/t/\xff\xfe"},
        {"not UTF-8 with a trailing blank", "/t/\xe9t\xe9 ", "K=\"/t/\xe9t\xe9 \""},
        {"empty", "", "K="},
    };
    for (const auto& c : cases) {
        TempTree t;
        const std::string path = t.path("s.INI");
        IniFile ini(QString::fromStdString(path));
        ini.writeString("S", "K", QByteArray::fromStdString(c.value));
        // The After key shows the value's line ends where it should: a following key in the same
        // section still reads as written.
        ini.writeString("S", "After", "1");
        EXPECT_EQ(readAll(path), "[S]\n" + c.line + "\nAfter=1\n") << c.name;
        EXPECT_EQ(ini.readString("S", "K", "dflt"), QByteArray::fromStdString(c.value)) << c.name;
        EXPECT_EQ(ini.readString("S", "After", "dflt"), "1") << c.name;
        // Written a second time, the value replaces itself unchanged.
        ini.writeString("S", "K", QByteArray::fromStdString(c.value));
        EXPECT_EQ(readAll(path), "[S]\n" + c.line + "\nAfter=1\n") << c.name;
    }
}

// On read, blanks around the value go first, then one pair of quotes if the value starts and ends
// with one. A lone quote, or a quote at one end only, is kept, and "\"\"\"\"" loses only its outer
// pair.
TEST(ProfileValues, OnePairOfSurroundingQuotesIsRemovedOnRead) {
    const struct {
        const char* line; // what follows "K="
        const char* value;
    } cases[] = {
        {"  /home/ann/My Work  ", "/home/ann/My Work"},
        {"\" /a b \"", " /a b "},
        {"  \"\t/x\"  ", "\t/x"},
        {"\"\"", ""},
        {"\"\"\"\"", "\"\""},
        {"\"", "\""},
        {"\"a", "\"a"},
        {"a\"", "a\""},
        {"a \"b\"", "a \"b\""},
    };
    for (const auto& c : cases) {
        TempTree t;
        writeAll(t.path("s.INI"), "[S]\nK=" + std::string(c.line) + "\n");
        const IniFile ini(QString::fromStdString(t.path("s.INI")));
        EXPECT_EQ(ini.readString("S", "K", "dflt"), c.value) << "'" << c.line << "'";
    }
}

// The key is found without regard to case and rewritten with the writer's spelling, so
// "searchsubdirs=1" becomes "SearchSubdirs=0". Lines that are no key are kept, a new key goes
// after the last line of its section and before the blank line, and a new section is added at the
// end after a blank line.
TEST(ProfileFile, WritesInPlaceKeepsJunkAppendsNewSections) {
    TempTree t;
    const std::string path = t.path("s.INI");
    writeAll(path,
             "; kept comment\n[Options]\nsearchsubdirs=1\ngarbage line\nOther=x\n\n[Tail]\nK=v\n");
    IniFile ini(QString::fromStdString(path));
    ini.writeBool("OPTIONS", "SearchSubdirs", false);
    ini.writeInteger("Options", "New", -3);
    ini.writeString("Print", "Headings", "1");
    EXPECT_EQ(readAll(path), "; kept comment\n[Options]\nSearchSubdirs=0\ngarbage line\nOther=x\n"
                             "New=-3\n\n[Tail]\nK=v\n\n[Print]\nHeadings=1\n");
}

TEST(ProfileFile, MissingOrBinaryFilesReadAsDefaults) {
    TempTree t;
    const IniFile missing(QString::fromStdString(t.path("none.INI")));
    // A missing file reads as the defaults.
    EXPECT_EQ(missing.readInteger("FileMask", "Index", 7), 7);
    std::string junk;
    // 37 shares no factor with 256, so the 4096 bytes run through every byte value, 16 times each.
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 37) % 256);
    writeAll(t.path("bin.INI"), junk);
    const IniFile bin(QString::fromStdString(t.path("bin.INI")));
    EXPECT_EQ(bin.readInteger("FileMask", "Index", 3), 3);
    EXPECT_TRUE(bin.readBool("Options", "ShowHints", true));
    // A FIFO would make a plain open wait for a writer for ever.
    t.fifo("fifo.INI");
    const IniFile fifo(QString::fromStdString(t.path("fifo.INI")));
    EXPECT_EQ(fifo.readInteger("FileMask", "Index", 4), 4);
}

// A settings file that cannot be read (a FIFO in its place, a file far
// larger than any settings file) is said so, gives the defaults at once
// (never waits on the FIFO) and is never written over with the defaults.
TEST(ProfileFile, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
    // Two files that cannot be read: a FIFO, and a file of 65 MiB (65 << 20 bytes) that the reader
    // refuses as too large. The reason is the one both the read message and the refused write
    // carry.
    const struct {
        const char* name;
        std::function<void(TempTree&, const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"a FIFO", [](TempTree& t, const std::string&) { t.fifo("s.INI"); },
         "it is not a regular file"},
        {"65 MiB",
         [](TempTree&, const std::string& path) {
             writeAll(path, "[FileMask]\nIndex=7\n" + std::string(65u << 20, '#'));
         },
         "file too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        const std::string path = t.path("s.INI");
        c.make(t, path);
        struct stat before;
        // lstat, not stat, so the FIFO is compared as itself. Mode, size and inode unchanged
        // afterwards show the file was neither replaced nor truncated.
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        Varnolt::Settings settings(QString::fromStdString(path));
        QStringList problems;
        const Varnolt::MainSettings values = settings.readMain(problems);
        EXPECT_EQ(values.fileType, Varnolt::MainSettings().fileType);
        EXPECT_EQ(problems, QStringList{QString::fromStdString("The settings file " + path +
                                                               " cannot be read: " + c.reason +
                                                               "; the defaults are used")});
        // writeMain refuses with the reason found, instead of putting the defaults in place of the
        // file it could not read.
        EXPECT_EQ(settings.writeMain(values).toStdString(),
                  "Unable to write to " + path + ": " + c.reason);
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

TEST(ProfileFile, RefusedWritesNameTheReasonAndLeaveTheFileWhole) {
    // The content a case's file starts with, where it has one; it is checked again after the
    // refused write.
    const std::string before = "[A]\nK=1\n";
    const struct {
        const char* name;
        const char* file; // the settings file, below the tree's root
        std::function<void(TempTree&)> prepare;
        QByteArray value;
        const char* reason;
    } cases[] = {
        {"read-only file", "s.INI",
         [&](TempTree& t) {
             writeAll(t.path("s.INI"), before);
             t.setMode("s.INI", 0444);
         },
         "2", "the file is read-only"},
        {"a directory where the file should be", "s.INI", [](TempTree& t) { t.dir("s.INI"); }, "2",
         "it is a directory"},
        {"folder that does not exist", "missing/s.INI", [](TempTree&) {}, "2",
         "its folder does not exist"},
        {"write-protected folder", "locked/s.INI",
         [](TempTree& t) {
             t.dir("locked");
             // The folder exists but cannot be written, unlike the missing-folder case, so the two
             // reasons differ.
             t.setMode("locked", 0555);
         },
         "2", "its folder is write-protected"},
        {"a FIFO where the file should be", "s.INI", [](TempTree& t) { t.fifo("s.INI"); }, "2",
         "it is not a regular file"},
    };
    for (const auto& c : cases) {
        TempTree t;
        // Opens the tree's root to other users, so the write run as another user can reach the
        // paths below it.
        t.setMode("", 0755);
        c.prepare(t);
        const std::string path = t.path(c.file);
        const std::string expected = "Unable to write to " + path + ": " + c.reason;
        // As root every file could be written: the write runs as a user
        // whom permissions bind.
        const int failed = TestSupport::runUnprivileged([&] {
            Varnolt::Settings settings(QString::fromStdString(path));
            Varnolt::PrintSettings values;
            const std::string refused = settings.writePrint(values).toStdString();
            // The child exits 0 only when the refusal text matches exactly. Otherwise it prints
            // what happened, "written" when nothing was refused.
            if (refused == expected)
                return 0;
            std::fprintf(stderr, "%s: %s\n", c.name, refused.empty() ? "written" : refused.c_str());
            return 1;
        });
        EXPECT_EQ(failed, 0) << c.name;
        struct stat st;
        // Only a case that left a regular file can be compared with before; the directory, FIFO,
        // missing-folder and locked-folder cases have none.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            EXPECT_EQ(readAll(path), before) << c.name;
        }
    }
}

// A write that the system stops half-way (here at the process's file size
// limit, as it would at a full disk) names the reason, and the old file stays
// whole: nothing of the half-written one is left behind.
TEST(ProfileFile, WriteStoppedHalfWayLeavesTheOldFile) {
    TempTree t;
    const std::string path = t.path("s.INI");
    const std::string before = "[A]\nK=1\n";
    writeAll(path, before);
    IniFile ini(QString::fromStdString(path));
    // Holds "no error" until a refused write replaces it with the full message, so a write that
    // succeeded fails the comparison below.
    std::string error = "no error";
    {
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // 64 bytes is more than the 8-byte file but far less than the 200-byte value, so writing
        // the new content is stopped part way.
        small.rlim_cur = 64;
        // Ignoring SIGXFSZ lets the write fail with an error instead of the signal ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        if (const std::error_code refused = ini.writeString("A", "Long", QByteArray(200, 'x')))
            error = "Unable to write to " + path + ": " + Varnolt::writeFailureReason(refused);
        // The limit and the handler go back right after the write, before the checks below.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(error, "Unable to write to " + path + ": file too large");
    EXPECT_EQ(readAll(path), before);
    // Only s.INI remains in the tree's root, so no half-written file was left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(t.root()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"s.INI"});
}

TEST(ProfileFile, ByteOrderMarkIsSkippedOnReadAndKeptOnWrite) {
    // A byte order mark at the start is skipped on read and kept at the start when the file is
    // written back. A file with no mark gets none, and one holding only the mark gets its first
    // section right after it.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"\xEF\xBB\xBF[FileMask]\nIndex=3\n",
         "\xEF\xBB\xBF[FileMask]\nIndex=4\n\n[Options]\nShowHints=1\n"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF[FileMask]\nIndex=4\n\n[Options]\nShowHints=1\n"},
        {"[FileMask]\nIndex=3\n", "[FileMask]\nIndex=4\n\n[Options]\nShowHints=1\n"},
    };
    for (const auto& c : cases) {
        TempTree t;
        const std::string path = t.path("s.INI");
        writeAll(path, c.before);
        IniFile ini(QString::fromStdString(path));
        // Only the cases that store Index expect 3 back; the file holding only a mark expects the
        // default 0.
        const bool stored = std::string(c.before).find("Index") != std::string::npos;
        EXPECT_EQ(ini.readInteger("FileMask", "Index", 0), stored ? 3 : 0) << c.before;
        ini.writeInteger("FileMask", "Index", 4);
        ini.writeBool("Options", "ShowHints", true);
        EXPECT_EQ(readAll(path), c.after) << c.before;
    }
}

TEST(ProfileFile, ReadOnlyFileIsKeptAsItIs) {
    TempTree t;
    const std::string path = t.path("s.INI");
    writeAll(path, "[A]\nK=1\n");
    t.setMode("s.INI", 0444);
    IniFile ini(QString::fromStdString(path));
    EXPECT_EQ(ini.readInteger("A", "K", 0), 1);
    // A change to an existing key and a new key are both refused with FileReadOnly. The file keeps
    // its content and its 0444 mode, so the write does not make it writable to get through.
    for (const char* key : {"K", "New"})
        EXPECT_EQ(ini.writeInteger("A", key, 2), Varnolt::Errc::FileReadOnly) << key;
    EXPECT_EQ(readAll(path), "[A]\nK=1\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Writing through a symbolic link changes the file it points at. The link stays a link, the target
// keeps its 0640 mode, and nothing else is left in the target's folder.
TEST(ProfileFile, ReplacedFileKeepsItsPermissionsAndItsLink) {
    TempTree t;
    t.dir("real");
    writeAll(t.path("real/s.INI"), "[A]\nK=1\n");
    t.setMode("real/s.INI", 0640);
    t.link("s.INI", t.path("real/s.INI"));
    IniFile(QString::fromStdString(t.path("s.INI"))).writeInteger("A", "K", 2);
    EXPECT_EQ(readAll(t.path("real/s.INI")), "[A]\nK=2\n");
    struct stat st;
    ASSERT_EQ(lstat(t.path("s.INI").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is kept";
    ASSERT_EQ(stat(t.path("real/s.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(QString::fromStdString(t.path("real")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"s.INI"});
}

TEST(ProfileFile, WritableFileInADirectoryThatCannotBeWritten) {
    TempTree t;
    t.setMode("", 0755);
    t.dir("locked");
    const std::string path = t.path("locked/s.INI");
    writeAll(path, "[A]\nK=1\n");
    t.setMode("locked/s.INI", 0666);
    t.setMode("locked", 0555);
    // The folder is 0555 but the file 0666. Run as a user whom permissions bind, the write must
    // still succeed on the file itself, as the content read afterwards shows.
    const int failed = TestSupport::runUnprivileged([&] {
        const std::error_code error =
            IniFile(QString::fromStdString(path)).writeInteger("A", "K", 2);
        if (error)
            std::fprintf(stderr, "%s\n", error.message().c_str());
        return error ? 1 : 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(readAll(path), "[A]\nK=2\n");
}

} // namespace

namespace {

// Sets or removes an environment variable for a scope, then puts it back.
class ScopedEnv {
public:
    // Keeps a copy of the old value, since the pointer getenv returns may not outlive the setenv
    // below. No value means the variable is removed for the scope.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* was = std::getenv(name))
            m_was = was;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Puts back the old value, or removes the variable if it had none.
    ~ScopedEnv() {
        if (m_was)
            setenv(m_name, m_was->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // Copying is removed so that only one object restores a given variable.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_was;
};

} // namespace

// The settings file is varnolt.INI beside the program only where a portable
// copy has one (even read-only); every other copy, however writable its own
// directory, keeps them in the user's configuration folder, and a relative
// or empty XDG_CONFIG_HOME counts as unset.
TEST(SettingsFile, BesideAPortableCopyElseInTheUsersConfigurationFolder) {
    TempTree t;
    t.file("portable/varnolt.INI", "");
    t.file("locked/varnolt.INI", "");
    t.setMode("locked/varnolt.INI", 0444);
    t.setMode("locked", 0555);
    t.dir("plain");
    // A file named in capitals beside the program does not count: the name's case matters.
    t.file("other-name/VARNOLT.INI", "");
    const std::string xdg = t.path("xdg"), home = t.path("home");
    const std::string inXdg = xdg + "/Quimbrel/varnolt.INI";
    const std::string inHome = home + "/.config/Quimbrel/varnolt.INI";
    // Each case gives the program's path, XDG_CONFIG_HOME (none for unset) and the expected
    // settings file. The file is beside the program only where varnolt.INI is there, whatever the
    // program is called and even in a read-only folder. Otherwise it is under XDG_CONFIG_HOME when
    // that is an absolute path, else under HOME's .config.
    const struct {
        const char* name;
        std::string exe;
        std::optional<std::string> xdg;
        std::string file;
    } cases[] = {
        {"portable copy", t.path("portable/varnolt"), std::nullopt, t.path("portable/varnolt.INI")},
        {"portable copy, XDG set", t.path("portable/varnolt"), xdg, t.path("portable/varnolt.INI")},
        {"portable copy under another name", t.path("portable/varnolt-2.0"), xdg,
         t.path("portable/varnolt.INI")},
        {"read-only portable copy", t.path("locked/varnolt"), xdg, t.path("locked/varnolt.INI")},
        {"writable folder without the file, XDG set", t.path("plain/varnolt"), xdg, inXdg},
        {"writable folder without the file, XDG unset", t.path("plain/varnolt"), std::nullopt,
         inHome},
        {"the name's letter case matters", t.path("other-name/varnolt"), xdg, inXdg},
        {"empty XDG", t.path("plain/varnolt"), "", inHome},
        {"relative XDG", t.path("plain/varnolt"), "xdg", inHome},
        {"folder that does not exist", t.path("missing/varnolt"), xdg, inXdg},
    };
    // HOME is set for the whole test and XDG_CONFIG_HOME per case; each xdgEnv restores its
    // variable at the end of its iteration.
    const ScopedEnv homeEnv("HOME", home);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(Varnolt::Settings::fileNameFor(QString::fromStdString(c.exe)).toStdString(),
                  c.file);
    }
    // Neither configuration folder was made, so fileNameFor only looks.
    EXPECT_FALSE(TestSupport::exists(xdg)) << "looking makes nothing";
    EXPECT_FALSE(TestSupport::exists(home));
}

// The first write makes the missing folders, for the user alone (an existing
// one keeps its mode); one that cannot be made is named in the message.
TEST(SettingsFile, AWriteMakesTheMissingFolders) {
    TempTree t;
    t.dir("config");
    t.setMode("config", 0755);
    // Two folders are missing below config; both are made 0700, while config keeps its 0755.
    Varnolt::Settings settings(QString::fromStdString(t.path("config/Quimbrel/deeper/s.INI")));
    EXPECT_EQ(settings.writeMain(Varnolt::MainSettings()), QString());
    // The second write to the same file adds the print section beside the main settings already
    // there.
    EXPECT_EQ(settings.writePrint(Varnolt::PrintSettings()), QString());
    struct stat st {};
    ASSERT_EQ(::stat(t.path("config/Quimbrel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(t.path("config/Quimbrel/deeper").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(t.path("config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_NE(readAll(t.path("config/Quimbrel/deeper/s.INI")).find("[Print]"), std::string::npos);

    // A plain file stands where the first missing folder should be made, so the folders cannot be
    // made, and the message gives the reason as its folder does not exist.
    t.file("blocked", "");
    Varnolt::Settings blocked(QString::fromStdString(t.path("blocked/Quimbrel/varnolt.INI")));
    EXPECT_EQ(blocked.writeMain(Varnolt::MainSettings()).toStdString(),
              "Unable to write to " + t.path("blocked/Quimbrel/varnolt.INI") +
                  ": its folder does not exist");
}
