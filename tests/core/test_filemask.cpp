// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/catalogue.h"
#include "core/filemask.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using Varnolt::matchesMask;

namespace {

struct MaskCase {
    const char* name;
    const char* pattern;
    bool Expected;
};

// Long names on a case-sensitive file system: what users rely on.
const MaskCase kLongNameCases[] = {
    {"old.bak", "*.bak", true},
    {"OLD.BAK", "*.bak", true},
    {"x.tar.bak", "*.bak", true},
    {"x.bakup", "*.bak", false},
    {"x.bak.txt", "*.bak", false},
    {"bak", "*.bak", false},
    {".bak", "*.bak", true}, // a hidden name; hiding is the walker's rule, not the mask's
    {"unit1.~pas", "*.~*", true},
    {"unit1.~", "*.~*", true},
    {"unit1.pas~", "*.~*", false},
    {"Unit1.DCU", "*.dcu", true},
    {"Unit1.dcu.orig", "*.dcu", false},
    {"Makefile", "*.*", true},
    {"a.b.c", "*.*", true},
    {"trailing.", "*.*", true},
    // A mask without a dot stands for whole names.
    {"Makefile", "*", true},
    {"main.c", "*", true},
    {"main.c~", "*~", true},
    {"notes~", "*~", true},
    {"NOTES~", "*~", true},
    {"a~b", "*~", false},
    {"~", "*~", true},
    {"main.c", "main?c", true},
    {"README", "readme", true},
    {"README.md", "readme", false},
    {"A.TXT", "A?.TXT", true},
    {"AB.TXT", "A?.TXT", true},
    {"ABC.TXT", "A?.TXT", false},
    {"a.txt", "a??.t??", true},
    {"a.t", "a??.t??", true},
    {"long-name-with-many-chars.bak", "*.bak", true},
    {"name.with.dots.dcu", "name*.dcu", true},
    {"star*name.bak", "*.bak", true},
    {"q.bak", "?.bak", true},
    {"qq.bak", "?.bak", false},
    {"f?o.bak", "f?o.bak", true},
    // Non-ASCII names: case ignored by Unicode rules, bytes kept apart.
    {"\xc3\x84rger.bak", "*.BAK", true},
    {"\xc3\xa4rger.bak", "\xc3\x84RGER.bak", true},
    {"bad\xff\xfe.bak", "*.bak", true},
    {"bad\xff.bak", "bad?.bak", true},
    {"bad\xff.bak", "bad\xfe.bak", false},
    {"\xff.BAK", "\xff.bak", true},
};

TEST(matchesMask, LongNames) {
    for (const auto& c : kLongNameCases)
        EXPECT_EQ(matchesMask(c.name, c.pattern), c.Expected)
            << "name '" << c.name << "' pattern '" << c.pattern << "'";
}

// The rule of the 8.3 file system the program started on: both read as an
// 8-character name and a 3-character extension filled with blanks, split at
// the first "."; "*" turns the rest of its field into "?"; a "?" matches any
// character or a filling blank.
std::string Fields83(const std::string& s, bool pattern) {
    std::string name(8, ' '), ext(3, ' ');
    const size_t dot = s.find('.');
    const std::string n = s.substr(0, dot);
    const std::string e = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto fill = [pattern](std::string& field, const std::string& src) {
        for (size_t i = 0; i < field.size() && i < src.size(); ++i) {
            if (pattern && src[i] == '*') {
                for (size_t k = i; k < field.size(); ++k)
                    field[k] = '?';
                return;
            }
            field[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(src[i])));
        }
    };
    fill(name, n);
    fill(ext, e);
    return name + ext;
}

bool Match83(const std::string& name, const std::string& pattern) {
    const std::string n = Fields83(name, false), p = Fields83(pattern, true);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i])
            return false;
    return true;
}

TEST(matchesMask, AgreesWithTheEightDotThreeRuleOnShortNames) {
    const char* names[] = {
        "A.TXT",     "AB.TXT",  "ABC.TXT",   "OLD.BAK",   "old.bak",      "X.BA",
        "UNIT1.~PA", "UNIT1.~", "UNIT1.DCU", "unit1.dcu", "README",       "A",
        "AB",        "FOO.B",   "FOO.BK",    "F.B",       "FOOBARBA.ZZZ", "FO.BK",
        "FXO.BXK",   "Q.BAK",   "QQ.BAK",    "DCU.PAS",   "BAK",          "12345678.123"};
    const char* patterns[] = {"*.*",          "*.bak",   "*.~*",  "*.dcu",   "A?.TXT",
                              "?.*",          "UNIT?.*", "*",     "A*",      "*.",
                              "????????.???", "AB*.B*",  "*.?",   "F?O.B?K", "?.BAK",
                              "FOO.B??",      "README",  "*.BA?", "UNIT1.*", "12345678.*"};
    // Masks with a dot keep the rule exactly; a mask without one stands
    // for whole names (see LongNames).
    for (const char* n : names) {
        for (const char* p : patterns) {
            if (std::string(p).find('.') != std::string::npos) {
                EXPECT_EQ(matchesMask(n, p), Match83(n, p))
                    << "name '" << n << "' pattern '" << p << "'";
            }
        }
    }
}

} // namespace

namespace {

// Which mask lists may build a list (and so feed a deletion), and which
// are refused and why.
TEST(Catalogue, MaskListsThatListEveryFileOnlyBrowse) {
    const struct {
        const char* masks;
        bool allowed;
        const char* problem;
    } cases[] = {
        {"*.bak", true, ""},
        {"*~;*.orig", true, ""},
        {"*.", true, ""},   // names without an extension only
        {"??*", true, ""},  // at least two characters
        {"*.*", false, ""}, // every file
        {"*.bak;*.*", false, ""},
        {"a*.*", false, ""},
        {"*", false, ""},
        {"**", false, ""},
        {"?*", false, ""},
        {"*?*", false, ""},
        {"*.bak;", true, "a mask is empty"},
        {"", true, "a mask is empty"},
        {"sub/*.bak", true, "a mask contains \"/\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.masks);
        EXPECT_EQ(Varnolt::buildListAllowed(QString::fromUtf8(c.masks)), c.allowed);
        EXPECT_EQ(Varnolt::maskListProblem(QString::fromUtf8(c.masks)).toStdString(), c.problem);
    }
}

} // namespace
