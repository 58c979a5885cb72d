// SPDX-License-Identifier: GPL-3.0-or-later
// The real message boxes: their buttons in a fixed order with the program's
// captions, Enter and Escape answering as asked, the icon's caption; and
// whatever a message names, the box fits the screen and shows the name as
// it is.

#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "support/modal.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/qtprint.h"

using namespace Varnolt;

namespace {

// What the hook saw of the box. The size starts as a default QSize, which is invalid, so it turns
// valid only if a box was shown and recorded. The format starts as AutoText, so a box that never
// appeared cannot pass a PlainText check.
struct SeenBox {
    QSize size;
    QString text;
    QString details;
    Qt::TextFormat format = Qt::AutoText;
};

// Shows text in a real box and records what it looked like.
SeenBox show(const QString& text) {
    SeenBox seen;
    // The hook runs while ask() below blocks on the modal box, so seen, captured by reference, is
    // still alive when it is filled in. A null box is skipped and leaves seen untouched.
    TestSupport::whenModalShown<QMessageBox>([&seen](QMessageBox* box) {
        if (!box)
            return;
        seen.size = box->size();
        seen.text = box->text();
        seen.details = box->detailedText();
        seen.format = box->textFormat();
        // Closing the box is what lets ask() return. Its answer is ignored, since only the box's
        // look is recorded.
        box->done(0);
    });
    // The buttons and their roles are fixed here; only the text differs between the tests that
    // call this.
    messageBoxes().ask(text, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Ok, QMessageBox::Cancel);
    EXPECT_TRUE(seen.size.isValid()) << "the box was shown";
    return seen;
}

// Each question as the user meets it: the captions in their order, and the
// answer a key or a click gives.
TEST(RealMessageBoxes, ButtonsKeepTheirOrderAndAnswerAsAsked) {
    using B = QMessageBox;
    // One kind of question: what ask() is given, and the window title and button captions the user
    // should see, in the box's own order.
    struct Question {
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton, escapeButton;
        const char* caption;
        QStringList captions;
    };
    // YesToAll carries the caption "&All" here, so a click finds the button by that caption rather
    // than by a standard one.
    const Question perFile{B::Question, B::Yes | B::No | B::Cancel | B::YesToAll, B::Yes, B::Cancel,
                           "Confirm",   {"&Yes", "&No", "&Cancel", "&All"}};
    // On a failure, NoToAll is captioned "&Skip All".
    const Question failure{B::Critical, B::Ok | B::Cancel | B::NoToAll, B::Ok, B::Cancel,
                           "Error",     {"&OK", "&Cancel", "&Skip All"}};
    const Question overall{B::Question, B::Yes | B::No, B::Yes, B::No, "Confirm", {"&Yes", "&No"}};
    // Ok is both the default and the escape button, so Enter and Escape alike answer Ok.
    const Question notice{B::Information, B::Ok, B::Ok, B::Ok, "Information", {"&OK"}};
    const Question warning{B::Warning, B::Ok, B::Ok, B::Ok, "Warning", {"&OK"}};
    // press and click build the action a case runs on the box; that action is what closes the box
    // and lets ask() return.
    const auto press = [](Qt::Key key) {
        return [key](QMessageBox* box) { QTest::keyClick(box, key); };
    };
    // The caption is matched exactly, ampersand included, against every button.
    const auto click = [](const char* caption) {
        return [caption](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == caption)
                    b->click();
        };
    };
    struct Case {
        const char* what;
        // A reference into the Question objects above, which outlive the loop.
        const Question& question;
        std::function<void(QMessageBox*)> act;
        QMessageBox::StandardButton expected;
    };
    const Case cases[] = {
        {"Enter on a per-file question", perFile, press(Qt::Key_Return), B::Yes},
        {"Escape on a per-file question", perFile, press(Qt::Key_Escape), B::Cancel},
        {"All on a per-file question", perFile, click("&All"), B::YesToAll},
        {"Skip All on a failure", failure, click("&Skip All"), B::NoToAll},
        {"No on the overall question", overall, click("&No"), B::No},
        {"Enter on a notice", notice, press(Qt::Key_Return), B::Ok},
        {"Escape on a warning", warning, press(Qt::Key_Escape), B::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Question& q = c.question;
        QStringList captions;
        QString title;
        // Title and captions are read before the action runs, because the action closes the box.
        TestSupport::whenModalShown<QMessageBox>([&](QMessageBox* box) {
            // A failed ASSERT here returns from the hook only.
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            c.act(box);
        });
        const QMessageBox::StandardButton answer =
            messageBoxes().ask("Delete x.bak?", q.icon, q.buttons, q.defaultButton, q.escapeButton);
        EXPECT_EQ(answer, c.expected);
        // QStringList equality depends on order, so a box that rearranged its buttons fails here.
        EXPECT_EQ(captions, q.captions);
        EXPECT_EQ(title, q.caption);
    }
}

TEST(RealMessageBoxes, ALongPathKeepsTheBoxOnTheScreen) {
    // A single folder name of 10800 characters, far wider than any screen, sits between a leading
    // slash and the file name.
    const QString path = "/" + QString(10800, 'a') + "/x.bak";
    const QString text = "Could not delete file: " + path + "!\nIt no longer exists.";
    const SeenBox seen = show(text);
    const QSize screen = QApplication::primaryScreen()->availableSize();
    EXPECT_LE(seen.size.height(), screen.height());
    EXPECT_LE(seen.size.width(), screen.width());
    // The box may shorten the path in its main text, but the tail of the path and the rest of the
    // message stay.
    EXPECT_TRUE(seen.text.endsWith("/x.bak!\nIt no longer exists."))
        << "the start and the end of the path show";
    EXPECT_EQ(seen.details, text) << "the whole text is one click away";
}

TEST(RealMessageBoxes, NamesThatLookLikeMarkupShowAsTheyAre) {
    // A file name holding tags that rich text would render as bold.
    const QString text = "Could not delete file: /w/<b>bold</b>.bak!\nIt no longer exists.";
    const SeenBox seen = show(text);
    // Plain text keeps the tags as characters. The text shows unchanged, so no details are needed.
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, text);
    EXPECT_TRUE(seen.details.isEmpty());
}

} // namespace
