// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions a user asks about can be logged: silent by default, and
// with Qt's logging rules each one names its category, the path and why:
// a repository that cannot be read, an entry kept at deletion, a settings
// file that cannot be used.

#include "list/cleanupsession.h"
#include "settings/settings.h"
#include "support/gitrepo.h"
#include "support/scriptedquestions.h"
#include "support/temptree.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace Varnolt;
using TestSupport::TempTree;

namespace {

// One captured message: the category it came in and its text.
struct Logged {
    std::string category, message;
};

// Guards the appends to loggedLines in case a message arrives from a thread other than the test's.
std::mutex loggedMutex;
std::vector<Logged> loggedLines;

// Message handler used for the length of one run. The message type is ignored, so whatever the
// filter rules let through is kept. Only categories starting with "varnolt." are stored, and a
// message with no category counts as the empty name and is dropped.
void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const std::string category = context.category ? context.category : "";
    if (category.rfind("varnolt.", 0) != 0)
        return;
    std::lock_guard<std::mutex> lock(loggedMutex);
    loggedLines.push_back({category, message.toStdString()});
}

// What was logged in category while run ran, with rules in force.
std::vector<std::string> loggedIn(const char* rules, const std::string& category,
                                  const std::function<void()>& run) {
    // The rules go in before the handler and are cleared after it is taken out, so each run starts
    // from the defaults again. An empty rules string leaves each category at its own default.
    QLoggingCategory::setFilterRules(QString::fromLatin1(rules));
    loggedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    run();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Lines from other varnolt categories captured during the run are dropped here, so a case
    // checks only its own category.
    std::vector<std::string> out;
    for (const Logged& l : loggedLines)
        if (l.category == category)
            out.push_back(l.message);
    return out;
}

bool anyHolds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

// Each case runs twice. With no rules its category must stay silent; with info enabled for every
// varnolt category, some line must hold the path or key named in says.
TEST(Logging, NamesEachDecisionOnlyWhenAsked) {
    TempTree t;
    t.file("w/a.bak");
    TestSupport::GitRepo repo(t.path("w"));
    // Overwrites the repository's index with a few bytes that are no valid index, so a build that
    // consults tracked files cannot read it.
    std::ofstream(repo.gitDir() + "/index", std::ios::trunc) << "DIRC damaged";
    t.file("s/changed.bak");
    // 99999 is beyond the 16-bit range the file type Index is read in, so reading it gives a
    // setting out of range.
    t.file("bad.ini", "[FileMask]\nIndex=99999\n");

    const auto buildDamaged = [&] {
        CleanupSession session;
        SearchRequest request = TestSupport::search(t.path("w"), {"*.bak"});
        // Asking to spare tracked files makes the build open the repository, which is what reaches
        // the damaged index.
        request.filters.spareTracked = true;
        (void)session.buildList(request);
    };
    const auto deleteChanged = [&] {
        CleanupSession session;
        ASSERT_FALSE(session.buildList(TestSupport::search(t.path("s"), {"*.bak"})));
        // The file changes after the list is built, so the deletion keeps it. Being kept, it is
        // still there when the case runs a second time, and it is listed and kept again.
        std::ofstream(t.path("s/changed.bak"), std::ios::app) << "more";
        TestSupport::ScriptedQuestions questions;
        (void)session.deleteAll(TestSupport::deleteOptions(false), questions);
    };
    const auto readSettings = [&] {
        QStringList problems;
        (void)Settings(QString::fromStdString(t.path("bad.ini"))).readMain(problems);
    };
    const struct Case {
        const char* name;
        std::string category;
        std::function<void()> run;
        std::string says;
    } cases[] = {
        {"a repository that cannot be read", "varnolt.git", buildDamaged, t.path("w")},
        {"an entry kept at deletion", "varnolt.delete", deleteChanged, "changed.bak"},
        {"a setting out of range", "varnolt.settings", readSettings, "Index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(loggedIn("", c.category, c.run).empty()) << "silent by default";
        const std::vector<std::string> lines = loggedIn("varnolt.*.info=true", c.category, c.run);
        EXPECT_TRUE(anyHolds(lines, c.says)) << (lines.empty() ? "nothing" : lines.front());
    }
}

// The application object is made before the tests run, for the Qt classes they use.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
