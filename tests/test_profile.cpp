/*
 * Checks the ini-file layer. ParseProfileInteger accepts only a few integer forms. TIniFile reads
 * booleans and defaults, and matches section and key names regardless of case while trimming
 * blanks. It edits in place, keeping unknown lines and appending new sections. A missing or binary
 * file reads as empty, and a refused write throws EError while leaving the file unchanged.
 */
#include "platform/errors.h"
#include "platform/profile.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <optional>
#include <sstream>

using platform::ParseProfileInteger;
using platform::TIniFile;
using testsupport::TTempTree;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Accepted forms: leading blanks and an optional sign before decimal digits, and a sign before $
// or 0x hex. Values must fit 32 bits; $FFFFFFFF wraps to -1, while 2147483648 and a ninth hex
// digit are refused. Trailing blanks, a blank before 0x, a prefix with no digits, and stray
// characters are rejected.
TEST(ProfileValues, IntegersAsTheProfileReadsThem) {
    const struct {
        const char* Text;
        std::optional<std::int32_t> Value;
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
    for (const auto& c : cases)
        EXPECT_EQ(ParseProfileInteger(c.Text), c.Value) << "'" << c.Text << "'";
}

// Values that are not integers, such as "yes" or an empty value, give the default. A nonzero
// integer such as 2 reads as true, and 0 reads as false in every base.
TEST(ProfileValues, BooleansAndDefaults) {
    TTempTree t;
    WriteAll(t.Path("s.INI"), "[Options]\nA=yes\nB=\nC=2\nD=0x0\nE=$0\nF=0\n");
    const TIniFile ini(QString::fromStdString(t.Path("s.INI")));
    EXPECT_TRUE(ini.ReadBool("Options", "A", true));
    EXPECT_FALSE(ini.ReadBool("Options", "A", false));
    EXPECT_TRUE(ini.ReadBool("Options", "B", true));
    EXPECT_TRUE(ini.ReadBool("Options", "C", false));
    EXPECT_FALSE(ini.ReadBool("Options", "D", true));
    EXPECT_FALSE(ini.ReadBool("Options", "E", true));
    EXPECT_FALSE(ini.ReadBool("Options", "F", true));
    EXPECT_TRUE(ini.ReadBool("Options", "Missing", true));
    EXPECT_EQ(ini.ReadInteger("Nowhere", "A", 42), 42);
    EXPECT_EQ(ini.ReadString("Options", "Missing", "dflt"), "dflt");
}

TEST(ProfileFile, MatchesNamesWithoutCaseAndIgnoresBlanks) {
    TTempTree t;
    WriteAll(t.Path("s.INI"), "; a comment\n[startlocation]\n  directory =  /home/ann/My Work  \n");
    const TIniFile ini(QString::fromStdString(t.Path("s.INI")));
    EXPECT_EQ(ini.ReadString("StartLocation", "Directory", ""), "/home/ann/My Work");
}

// The existing key is rewritten with the casing passed to WriteBool. The new key goes after the
// last entry of [Options], before its blank line, and [Print] is appended after a blank line.
TEST(ProfileFile, WritesInPlaceKeepsJunkAppendsNewSections) {
    TTempTree t;
    const std::string path = t.Path("s.INI");
    WriteAll(path,
             "; kept comment\n[Options]\nsearchsubdirs=1\ngarbage line\nOther=x\n\n[Tail]\nK=v\n");
    TIniFile ini(QString::fromStdString(path));
    ini.WriteBool("OPTIONS", "SearchSubdirs", false);
    ini.WriteInteger("Options", "New", -3);
    ini.WriteString("Print", "Headings", "1");
    EXPECT_EQ(ReadAll(path), "; kept comment\n[Options]\nSearchSubdirs=0\ngarbage line\nOther=x\n"
                             "New=-3\n\n[Tail]\nK=v\n\n[Print]\nHeadings=1\n");
}

TEST(ProfileFile, MissingOrBinaryFilesReadAsDefaults) {
    TTempTree t;
    const TIniFile missing(QString::fromStdString(t.Path("none.INI")));
    EXPECT_EQ(missing.ReadInteger("FileMask", "Index", 7), 7);
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 37) % 256);
    WriteAll(t.Path("bin.INI"), junk);
    const TIniFile bin(QString::fromStdString(t.Path("bin.INI")));
    EXPECT_EQ(bin.ReadInteger("FileMask", "Index", 3), 3);
    EXPECT_TRUE(bin.ReadBool("Options", "ShowHints", true));
}

TEST(ProfileFile, RefusedWritesRaiseAndLeaveTheFileWhole) {
    TTempTree t;
    TIniFile noDir(QString::fromStdString(t.Path("missing-dir/s.INI")));
    try {
        noDir.WriteInteger("FileMask", "Index", 1);
        FAIL() << "no error";
    } catch (const platform::EError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + t.Path("missing-dir/s.INI"));
    }
    WriteAll(t.Path("s.INI"), "[A]\nK=1\n");
    TIniFile ini(QString::fromStdString(t.Path("s.INI")));
    // A value holding a newline would split into two lines, so the write is refused and the file
    // keeps its old contents.
    EXPECT_THROW(ini.WriteString("A", "K", "two\nlines"), platform::EError);
    EXPECT_EQ(ReadAll(t.Path("s.INI")), "[A]\nK=1\n");
}

} // namespace
