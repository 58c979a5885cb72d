#include "app/dirwidgets.h"
#include "support/windowfixture.h"

#include <gtest/gtest.h>

using testsupport::TWindowFixture;

namespace {

// The start directory the window writes at its end is the one it restores at
// the next start, whatever blanks or quotes its name has at either end.
TEST(SettingsRoundTrip, StartDirectoryComesBackWhateverItsName) {
    const struct {
        const char* Name;
        const char* Dir;
    } cases[] = {
        {"trailing blank", "work "},        {"trailing tab", "work\t"},
        {"blanks on both sides", " work "}, {"only blanks", "  "},
        {"leading tab", "\twork"},          {"quotes around", "\"work\""},
        {"a quote at the end", "work\""},
    };
    for (const auto& c : cases) {
        TWindowFixture f;
        f.Home.Dir(c.Dir);
        const std::string dir = f.Home.Path(c.Dir);
        f.Create().DirectoryListBox1->SetDirectory(QByteArray::fromStdString(dir));
        f.Destroy();
        app::TfrmVarnolt& w = f.Create();
        EXPECT_EQ(w.DirectoryListBox1->Directory().toStdString(), dir) << c.Name;
        EXPECT_TRUE(f.Boxes.Shown.empty())
            << c.Name << ": " << f.Boxes.Texts().join(" | ").toStdString();
    }
}

} // namespace
