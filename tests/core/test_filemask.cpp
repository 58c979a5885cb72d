// SPDX-License-Identifier: GPL-3.0-or-later
// Masks: what each built-in file type lists of realistic names, shell
// patterns as fnmatch reads them, the masks refused, and the guard that
// keeps a type matching every name from building a list.

#include "search/catalogue.h"
#include "search/filemask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fnmatch.h>
#include <random>
#include <string>
#include <vector>

using Varnolt::Glob;
using Varnolt::MaskSet;
using Varnolt::matchesMask;

namespace {

bool typeLists(int type, const std::string& name) {
    return Varnolt::maskSetOf(Varnolt::fileTypeCatalogue()[static_cast<size_t>(type)].masks)
        .matches(name);
}

// What each built-in file type lists of names met in today's trees. The
// masks became shell patterns; these names are listed as before, except
// where a row says why not.
TEST(FileTypes, ListWhatTheyListedBefore) {
    enum { UnitsAndBackups, Backups, Units, Bak, All, Editor, Objects, Python };
    const struct {
        const char* name;
        std::vector<int> types; // the built-in types that list it
        const char* change;     // how the shell rule differs from the old one
    } rows[] = {
        {"Unit1.dcu", {UnitsAndBackups, Units, All}, nullptr},
        {"UNIT1.DCU", {UnitsAndBackups, Units, All}, nullptr},
        {"Unit1.~pas", {UnitsAndBackups, Backups, All}, nullptr},
        {"Unit1.~dfm", {UnitsAndBackups, Backups, All}, nullptr},
        {"Unit1.pas", {All}, nullptr},
        {"old.bak", {Bak, All}, nullptr},
        {"OLD.BAK", {Bak, All}, nullptr},
        {"x.tar.bak", {Bak, All}, nullptr},
        {"x.bak.txt", {All}, nullptr},
        {"main.c~", {Editor, All}, nullptr},
        {"notes~", {Editor, All}, nullptr},
        {"a~b", {All}, nullptr},
        {"fix.orig", {Editor, All}, nullptr},
        {"fix.rej", {Editor, All}, nullptr},
        {"main.o", {Objects, All}, nullptr},
        {"main.OBJ", {Objects, All}, nullptr},
        {"mod.pyc", {Python, All}, nullptr},
        {"mod.cpython-311.pyc", {Python, All}, nullptr},
        {"mod.pyo", {Python, All}, nullptr},
        {"Makefile", {All}, nullptr},
        {"README", {All}, nullptr},
        {".hidden.bak", {}, nullptr},
        {".bashrc", {}, nullptr},
        // Where the old rule looked only after the last dot:
        {"a.~b.c", {UnitsAndBackups, Backups, All}, "\"*.~*\" now finds \".~\" anywhere"},
        {"x.dcu.~1", {UnitsAndBackups, Backups, All}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int type = Python; type >= UnitsAndBackups; --type) {
            const bool listed =
                std::find(row.types.begin(), row.types.end(), type) != row.types.end();
            EXPECT_EQ(typeLists(type, row.name), listed)
                << "type " << type << (row.change ? std::string(": ") + row.change : "");
        }
    }
}

TEST(FileTypes, TodaysLeftovers) {
    const struct {
        const char* name;
        int type;
        bool listed;
    } rows[] = {
        {".main.c.swp", 8, true}, {".main.c.swo", 8, true}, {".#lock", 8, true},
        {"#draft#", 8, true},     {"main.c.swp", 8, false}, {".DS_Store", 9, true},
        {"Thumbs.db", 9, true},   {"desktop.ini", 9, true}, {"._photo.jpg", 9, true},
        {"photo.jpg", 9, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(typeLists(row.type, row.name), row.listed) << row.name;
    // The directory types list directories, never files.
    for (int type = 10; type <= 13; ++type) {
        EXPECT_TRUE(Varnolt::isDirectoryType(Varnolt::fileTypeCatalogue()[size_t(type)].masks));
        EXPECT_FALSE(typeLists(type, "__pycache__"));
    }
    const MaskSet python = Varnolt::maskSetOf(Varnolt::fileTypeCatalogue()[10].masks);
    const auto none = [](const Glob&) { return false; };
    for (const char* dir : {"__pycache__", ".pytest_cache", ".mypy_cache", ".ruff_cache"})
        EXPECT_TRUE(python.matchesDirectory(dir, none)) << dir;
    EXPECT_FALSE(python.matchesDirectory("pycache", none));
    const MaskSet node = Varnolt::maskSetOf(Varnolt::fileTypeCatalogue()[11].masks);
    EXPECT_FALSE(node.matchesDirectory("node_modules", none)) << "only beside package.json";
    EXPECT_TRUE(node.matchesDirectory("node_modules",
                                      [](const Glob& g) { return g.matches("package.json"); }));
}

// Shell patterns as the shell reads them.
TEST(Masks, AreShellPatterns) {
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } rows[] = {
        {"a.c", "*.?", true},
        {"Makefile", "*.?", false},
        {"README", "*.?", false},
        {"a.b.bak", "a.*", true},
        {"a", "a.*", false},
        {"apple", "[ab]*", true},
        {"Banana", "[ab]*", true},
        {"cherry", "[ab]*", false},
        {"cherry", "[!ab]*", true},
        {"cherry", "[^ab]*", true},
        {"x5", "x[0-9]", true},
        {"xa", "x[0-9]", false},
        {"Q", "[a-z]", true},
        {"q", "[A-Z]", true},
        {"]", "[]]", true},
        {"a-", "a[-x]", true},
        {"*star", "\\*star", true},
        {"xstar", "\\*star", false},
        {"main.c~", "*~", true},
        {"a~b", "*~", false},
        {"A.TXT", "a?.txt", false},
        {"AB.TXT", "a?.txt", true},
        // A leading "." is matched only by a "." of the mask.
        {".main.c.swp", "*.swp", false},
        {".main.c.swp", ".*.swp", true},
        {".main.c.swp", "?main.c.swp", false},
        {".main.c.swp", "[.]main.c.swp", false},
        {".DS_Store", ".ds_store", true},
        {"a.bak", ".*", false},
        // The old exception: every file that is not hidden.
        {"Makefile", "*.*", true},
        {".bashrc", "*.*", false},
        // UTF-8 by its letters in either case; bytes that are not UTF-8
        // only match themselves, "?" or "*".
        {"\xc3\x84rger.bak", "\xc3\xa4rger.BAK", true},
        {"\xc3\x84rger.bak", "?rger.bak", true},
        {"bad\xff.bak", "bad?.bak", true},
        {"bad\xff.bak", "bad\xfe.bak", false},
        {"bad\xff.bak", "*.bak", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(matchesMask(row.name, row.mask), row.matches) << row.name << " / " << row.mask;
}

TEST(Masks, ThoseThatCanMatchNothingAreRefused) {
    for (const char* mask : {"[]", "[abc", "a/b", "x\\", "", "/", "dir/@", "[!]"})
        EXPECT_NE(Varnolt::maskProblem(mask), "") << mask;
    for (const char* mask :
         {"*.bak", "[]]", "__pycache__/", "target/@Cargo.toml", "*.*", "#*#", ".#*", "[[:alpha:]]*",
          "*.[[:digit:]]", "[[=a=]]*", "[a-[.c.]]", "[[.-.]]*"})
        EXPECT_EQ(Varnolt::maskProblem(mask), "") << mask;
    // Forms that stay unsupported say which, not that they match nothing.
    const struct {
        const char* mask;
        const char* problem;
    } unsupported[] = {
        {"[[:letter:]]",
         "the mask \"[[:letter:]]\" cannot be used: [:letter:] is no character class"},
        {"[[.ch.]]", "the mask \"[[.ch.]]\" cannot be used: collating symbols of more than one "
                     "character, such as [.ch.], are not supported"},
        {"[[=ab=]]", "the mask \"[[=ab=]]\" cannot be used: equivalence classes of more than "
                     "one character are not supported"},
    };
    for (const auto& row : unsupported)
        EXPECT_EQ(Varnolt::maskListProblem(row.mask).toStdString(), row.problem);
    EXPECT_EQ(Varnolt::maskListProblem("*.bak;[]"),
              "the mask \"[]\" cannot be used: its set [] holds nothing");
    EXPECT_EQ(Varnolt::maskListProblem("*.bak;"), "a mask is empty");
}

// A type whose masks together match every name that is not hidden only
// browses, however its masks are spelled.
TEST(Masks, ATypeMatchingEveryNameOnlyBrowses) {
    const struct {
        const char* masks;
        bool browseOnly;
    } rows[] = {
        {"*", true},
        {"?*", true},
        {"*;?", true},
        {"**", true},
        {"??*;?", true},
        {"[!.]*", true},
        {"[!x]*;x*", true},
        {"*.*", true},
        {"*.bak;*.*", true},
        {"*/", true}, // every directory
        {"*?.*", false},
        {"*?.*?", false},
        {"***???.*", false},
        {"*.;*.?*", false},
        {"*??;???.????", false},
        {"*.bak", false},
        {"?", false},
        {"??*", false},
        {"[a-m]*;[n-z]*", false},
        {"[[:alpha:]]*;[![:alpha:]]*", true},
        {"[[:alnum:]]*;[[:punct:]]*", false}, // a name may start with a space or "é"... or "\xff"
        {"[[:upper:]]*;[![:lower:]]*", true}, // letter case ignored: both are letters
        {"[[:digit:]]*;[![:digit:]]*", true},
        {"[[:digit:]]*;[!0-8]*", true},
        {"[[:digit:]]*;[!0-9]*", true},
        {"[[:xdigit:]]*;[!0-9]*", true},
        {"[[:xdigit:]]*;[!0-9a-e]*", true},
        {"[[:xdigit:]]*;[!0-9a-g]*", false},
        {"node_modules/@package.json", false},
        // Folders beside a file: every folder, when any file will do.
        {"*/@*", true},
        {"*/@?*", true},
        {"[!.]*/@*", true},
        {"*/@[a-m]*;*/@[!a-m]*", true},
        {"[a-m]*/@*;[!a-m]*/", true},
        {"*/@Cargo.toml", false},
        {"target/@*", false},
        {"*/@[a-m]*", false},
        {"[a-m]*/@*;[n-z]*/", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(!Varnolt::buildListAllowed(row.masks), row.browseOnly) << row.masks;
    std::string longMask = "*.";
    longMask.append(250, '?');
    EXPECT_TRUE(Varnolt::buildListAllowed(QString::fromStdString(longMask)));
}

// The matcher agrees with the system's fnmatch (leading period, letter case
// folded) on random masks and names; and where the guard finds a name no
// mask matches, fnmatch agrees, while where it finds none, no random name
// slips through. 20,000 sets of masks from a fixed seed, the same each run.
TEST(Masks, AgreeWithFnmatchOnRandomCases) {
    std::mt19937 rng(20261213);
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const auto randomMask = [&] {
        std::string m;
        const size_t n = 1 + pick(6);
        for (size_t i = 0; i < n; ++i) {
            const size_t k = pick(10);
            if (k < 2)
                m += '*';
            else if (k < 3)
                m += '?';
            else if (k < 4) {
                // Sets with ranges whose ends fold apart or together,
                // escapes, collating symbols and classes. [:upper:],
                // [:lower:] and letters in [=x=] are left out: the program
                // ignores letter case in them too, glibc does not.
                static const char* const members[] = {
                    "a-c",        "xb",        "Z-\\",      "Z-^",       "A-c",
                    "B-x",        "[:digit:]", "[:alpha:]", "[:punct:]", "[:alnum:]",
                    "[:xdigit:]", "[:space:]", "a-[.c.]",   "[.-.]x",    "[=~=]",
                    "\\]a",       "0-9",       "[:graph:]", "]-",        "--0",
                };
                m += '[';
                if (pick(3) == 0)
                    m += '!';
                m += members[pick(std::size(members))];
                if (pick(3) == 0)
                    m += members[pick(std::size(members))];
                m += ']';
            } else
                m += "abxAB.~-k"[pick(9)];
        }
        return m;
    };
    const auto randomName = [&] {
        std::string n;
        const size_t len = 1 + pick(7);
        for (size_t i = 0; i < len; ++i)
            n += "abcxABX.~-qzk09_^[]\\ "[pick(21)];
        return n;
    };
    const auto fn = [](const std::string& mask, const std::string& name) {
        return fnmatch(mask.c_str(), name.c_str(), FNM_PERIOD | FNM_CASEFOLD) == 0;
    };
    // glibc's fnmatch also refuses a "." that a mask starting with "*"
    // reaches through a run of "?" (as if it led the name): POSIX makes only
    // a name's first character leading, and so does the program. Such
    // names are left out of the comparison.
    const auto glibcQuirk = [](const std::string& mask, const std::string& name) {
        if (mask.empty() || mask[0] != '*')
            return false;
        size_t q = 0;
        for (const char c : mask)
            if (c == '?')
                ++q;
            else if (c != '*')
                break;
        return q > 0 && name.find('.', 1) != std::string::npos && name.find('.', 1) <= q;
    };
    for (int cases = 0; cases < 20000; ++cases) {
        std::vector<std::string> masks;
        for (size_t i = 1 + pick(3); i > 0; --i) {
            const std::string m = randomMask();
            if (m != "*.*" && Varnolt::maskProblem(m).empty())
                masks.push_back(m);
        }
        if (masks.empty())
            continue;
        // The list as a walk matches it (first and last characters looked
        // at first, the name folded once) against each mask on its own.
        const MaskSet set(masks);
        std::string list;
        for (const std::string& m : masks)
            list += m + ";";
        for (int k = 0; k < 20; ++k) {
            const std::string name = randomName();
            bool any = false, quirk = false;
            for (const std::string& m : masks) {
                if (!glibcQuirk(m, name)) {
                    ASSERT_EQ(matchesMask(name, m), fn(m, name)) << m << " / " << name;
                } else {
                    quirk = true;
                }
                any = any || matchesMask(name, m);
            }
            if (!quirk) {
                ASSERT_EQ(set.matches(name), any) << list << " / " << name;
            }
            // Characters beyond ASCII (which fold by Unicode's rules, so
            // fnmatch in the C locale is no judge), bytes that are not
            // UTF-8, and names longer than the first look handles.
            std::string wide = name;
            wide.insert(pick(wide.size() + 1),
                        std::vector<std::string>{"\xc3\xa9", "\xc3\x89", "\xe2\x84\xaa", "\xff",
                                                 std::string(300, 'b')}[pick(5)]);
            bool anyWide = false;
            for (const std::string& m : masks)
                anyWide = anyWide || matchesMask(wide, m);
            ASSERT_EQ(set.matches(wide), anyWide) << list << " / " << wide;
        }
        std::vector<Glob> globs;
        std::vector<const Glob*> pointers;
        std::string why;
        for (const std::string& m : masks)
            globs.push_back(*Glob::parse(m, why));
        for (const Glob& g : globs)
            pointers.push_back(&g);
        const std::optional<std::string> witness = Varnolt::nameMatchingNone(pointers);
        if (witness) {
            ASSERT_NE((*witness)[0], '.');
            for (const std::string& m : masks)
                ASSERT_FALSE(matchesMask(*witness, m)) << list << " / " << *witness;
        } else {
            for (int k = 0; k < 200; ++k) {
                const std::string name = randomName();
                if (name[0] == '.')
                    continue;
                bool any = false;
                for (const std::string& m : masks)
                    any = any || matchesMask(name, m);
                ASSERT_TRUE(any) << list << " said to match every name, not " << name;
            }
        }
    }
}

// The browse-only guard refuses what lists every folder, never a mask that
// can list nothing (a folder must hold a file and none of its files).
TEST(Masks, AMaskThatListsNothingIsNotBrowseOnly) {
    const struct {
        std::vector<std::string> masks;
        bool everything;
    } rows[] = {
        {{"*/%*%!*"}, false},      {{"*/%*.c%!*"}, false}, {{"*/%*"}, true},
        {{"*/%*%!*", "*/"}, true}, {{"*/%*%!*.c"}, true},  {{"*/%.*%!*"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.masks.front());
        EXPECT_EQ(MaskSet(row.masks).matchesEverything(), row.everything);
    }
}

// The guard against folder masks that list every folder, on random sets of
// folder masks with and without a file beside them: where it finds a
// folder that no mask lists beside some file, none does; where it finds
// none, every random folder beside every random file is listed.
TEST(Masks, TheGuardAgreesWithEveryFolderBesideEveryFile) {
    std::mt19937 rng(20261214);
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    const auto randomGlob = [&] {
        std::string m;
        for (size_t n = 1 + pick(3); n > 0; --n) {
            const size_t k = pick(8);
            if (k < 3)
                m += '*';
            else if (k < 4)
                m += '?';
            else if (k < 5)
                m += pick(2) ? "[a-c]" : "[!a-c]";
            else
                m += "abx"[pick(3)];
        }
        return m;
    };
    const auto randomName = [&] {
        std::string n;
        for (size_t len = 1 + pick(4); len > 0; --len)
            n += "abcxyAB."[pick(8)];
        return n;
    };
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> masks;
        for (size_t i = 1 + pick(3); i > 0; --i)
            masks.push_back(randomGlob() + (pick(3) ? "/@" + randomGlob() : "/"));
        const MaskSet set(masks);
        std::string list;
        for (const std::string& m : masks)
            list += m + ";";
        const auto listed = [&](const std::string& dir, const std::string& file) {
            return set.matchesDirectory(dir,
                                        [&](const Varnolt::Glob& g) { return g.matches(file); });
        };
        const auto witness = set.directoryListedByNone();
        EXPECT_EQ(set.matchesEverything(), !witness) << list;
        if (witness) {
            ASSERT_NE(witness->first[0], '.');
            ASSERT_NE(witness->second[0], '.');
            ASSERT_FALSE(listed(witness->first, witness->second))
                << list << " lists " << witness->first << " beside " << witness->second;
            continue;
        }
        ++refused;
        for (int k = 0; k < 300; ++k) {
            const std::string dir = randomName(), file = randomName();
            if (dir[0] == '.' || file[0] == '.')
                continue;
            ASSERT_TRUE(listed(dir, file))
                << list << " said to list every folder, not " << dir << " beside " << file;
        }
    }
    EXPECT_GT(refused, 20) << "the guard was put to the test";
}

TEST(FoldName, LettersEitherCaseOtherwiseTheirOwn) {
    EXPECT_EQ(Varnolt::foldName("abc"), Varnolt::foldName("ABC"));
    EXPECT_NE(Varnolt::foldName("\xe2\x84\xaa"), Varnolt::foldName("K")) << "the Kelvin sign";
    EXPECT_NE(Varnolt::foldName("a\xff"), Varnolt::foldName("a\xfe"));
}

} // namespace
