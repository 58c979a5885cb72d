// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/aboutdialog.h"

#include "core/programinfo.h"
#include "platform/widgets.h"
#include "ui/look.h"

#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Varnolt {

QString AboutDialog::descriptionText() {
    return QStringLiteral(
        "Varnolt finds the files of the types you choose in a directory and, if you wish, in "
        "every directory below it. It lists them sorted by path, lets you take entries out of "
        "the list, deletes the rest in one step, and prints the list. It is meant for "
        "developers who want their working trees free of editor backups and stale compiled "
        "unit files without hunting for them by hand.\n"
        "\n"
        "Questions, suggestions and bug reports are welcome in the issue tracker of the "
        "project's repository.\n"
        "\n"
        "Varnolt was written in C++ on the Qt toolkit, with the aim of deleting exactly what it "
        "lists and nothing else, quickly, on trees of any size.");
}

AboutDialog::AboutDialog(QWidget* Parent) : QDialog(Parent, Varnolt::dialogFlags()) {
    Varnolt::setUpDialog(*this, "frmAboutReg", QStringLiteral("About"), 450, 327);

    auto* ok = Varnolt::place<QPushButton>(this, "btnOk", 364, 293, 75, 26);
    ok->setText(QStringLiteral("OK"));
    ok->setFont(Varnolt::arialFont(13, true));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    auto* text = Varnolt::place<QPlainTextEdit>(this, "Memo1", 12, 106, 425, 178);
    text->setReadOnly(true);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setPlainText(descriptionText());

    auto* panel = Varnolt::place<QFrame>(this, "Panel1", 11, 7, 425, 91);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // The same name, version and copyright line as the main window shows.
    makeIconLabel(panel, "Image2", 102, 7);
    makeAppNameLabel(panel, 141, 8);
    makeLabel(panel, "lblVersion", 296, 8, 66, 16, versionText());
    QLabel* copyrightLabel = makeLabel(panel, "lblCopyright", 142, 24, 204, 15, copyright());
    QLabel* credit1 = makeLabel(panel, "lblCredit1", 126, 51, 197, 15,
                                QStringLiteral("Qt toolkit \u00a9 The Qt Company Ltd."));
    QLabel* credit2 = makeLabel(panel, "lblCredit2", 110, 69, 230, 15,
                                QStringLiteral("Liberation fonts \u00a9 Red Hat, Inc."));
    for (QLabel* small : {copyrightLabel, credit1, credit2})
        small->setFont(Varnolt::arialFont(12));

    setTabOrder(ok, text);
    Varnolt::centerOnScreen(*this);
}

void AboutDialog::keyPressEvent(QKeyEvent* Event) {
    // No cancel button: Escape does not close the box.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

} // namespace Varnolt
