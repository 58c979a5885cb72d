// SPDX-License-Identifier: GPL-3.0-or-later
#include "directorywidgets.h"
#include "support/windowfixture.h"

#include <gtest/gtest.h>

using TestSupport::WindowFixture;

namespace {

// The start directory the window writes at its end is the one it restores at
// the next start, whatever blanks or quotes its name has at either end.
TEST(SettingsRoundTrip, StartDirectoryComesBackWhateverItsName) {
    const struct {
        const char* name;
        const char* dir;
    } cases[] = {
        {"trailing blank", "work "},        {"trailing tab", "work\t"},
        {"blanks on both sides", " work "}, {"only blanks", "  "},
        {"leading tab", "\twork"},          {"quotes around", "\"work\""},
        {"a quote at the end", "work\""},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        f.home.dir(c.dir);
        const std::string dir = f.home.path(c.dir);
        TestSupport::ui(f.create()).directoryListBox1->setDirectory(QByteArray::fromStdString(dir));
        f.destroy();
        Varnolt::MainWindow& w = f.create();
        EXPECT_EQ(TestSupport::ui(w).directoryListBox1->directory().toStdString(), dir) << c.name;
        EXPECT_TRUE(f.boxes.shown.empty())
            << c.name << ": " << f.boxes.texts().join(" | ").toStdString();
    }
}

} // namespace
