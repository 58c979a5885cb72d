// SPDX-License-Identifier: GPL-3.0-or-later
// Names as the user reads them: two different names never look the same.

#include "displayname.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DisplayName, EveryByteShowsAndNoTwoNamesLookAlike) {
    const struct {
        const char* name;
        QByteArray raw;
        QString shown;
    } rows[] = {
        {"plain UTF-8", "caf\xc3\xa9.bak", QString::fromUtf8("caf\xc3\xa9.bak")},
        {"a byte that is not UTF-8", "bad\xfe.bak", "bad\\xFE.bak"},
        {"another such byte", "bad\xff.bak", "bad\\xFF.bak"},
        {"a real replacement character", "bad\xef\xbf\xbd.bak",
         QString::fromUtf8("bad\xef\xbf\xbd.bak")},
        {"a line feed", "new\nline.bak", "new\\x0Aline.bak"},
        {"a tab", "a\tb", "a\\x09b"},
        {"a cut-off sequence", "x\xc3", "x\\xC3"},
        {"an overlong slash", "a\xc0\xaf", "a\\xC0\\xAF"},
        {"a C1 control", "a\xc2\x85", "a\\u0085"},
        // A name may hold what an escape looks like: its backslash is
        // escaped too, so it never passes for the byte it spells.
        {"a literal escape of a byte", "bad\\xFE.bak", "bad\\\\xFE.bak"},
        {"a literal escape of a line feed", "new\\x0Aline.bak", "new\\\\x0Aline.bak"},
        {"a lone backslash", "a\\b", "a\\\\b"},
    };
    std::set<QString> seen;
    for (const auto& row : rows) {
        EXPECT_EQ(Varnolt::displayName(row.raw), row.shown) << row.name;
        EXPECT_TRUE(seen.insert(Varnolt::displayName(row.raw)).second) << row.name;
    }
}

} // namespace
