// SPDX-License-Identifier: GPL-3.0-or-later
// The real message boxes: whatever a message names, the box fits the screen
// and shows the name as it is.

#include "messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "support/modal.h"

#include <gtest/gtest.h>

#include "support/qtprint.h"

using namespace Varnolt;

namespace {

struct SeenBox {
    QSize size;
    QString text;
    QString details;
    Qt::TextFormat format = Qt::AutoText;
};

// Shows text in a real box and records what it looked like.
SeenBox show(const QString& text) {
    SeenBox seen;
    TestSupport::whenModalShown<QMessageBox>([&seen](QMessageBox* box) {
        if (!box)
            return;
        seen.size = box->size();
        seen.text = box->text();
        seen.details = box->detailedText();
        seen.format = box->textFormat();
        box->done(0);
    });
    messageBoxes().ask(text, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Ok, QMessageBox::Cancel);
    EXPECT_TRUE(seen.size.isValid()) << "the box was shown";
    return seen;
}

TEST(RealMessageBoxes, ALongPathKeepsTheBoxOnTheScreen) {
    const QString path = "/" + QString(10800, 'a') + "/x.bak";
    const QString text = "Could not delete file: " + path + "!\nIt no longer exists.";
    const SeenBox seen = show(text);
    const QSize screen = QApplication::primaryScreen()->availableSize();
    EXPECT_LE(seen.size.height(), screen.height());
    EXPECT_LE(seen.size.width(), screen.width());
    EXPECT_TRUE(seen.text.endsWith("/x.bak!\nIt no longer exists."))
        << "the start and the end of the path show";
    EXPECT_EQ(seen.details, text) << "the whole text is one click away";
}

TEST(RealMessageBoxes, NamesThatLookLikeMarkupShowAsTheyAre) {
    const QString text = "Could not delete file: /w/<b>bold</b>.bak!\nIt no longer exists.";
    const SeenBox seen = show(text);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, text);
    EXPECT_TRUE(seen.details.isEmpty());
}

} // namespace
