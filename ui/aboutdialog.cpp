// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutdialog.h"

#include "look.h"
#include "programinfo.h"
#include "widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Varnolt {

// Static, so the text can be had without building the dialog, and tr looks it up under the
// AboutDialog context.
QString AboutDialog::descriptionText() {
    return tr(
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

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Varnolt::dialogFlags()) {
    Varnolt::setUpDialog(*this, "frmAboutReg", tr("About"));

    // The same name, version and copyright line as the main window shows,
    // then the credits, in a sunken panel.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QLabel* icon = makeIconLabel(panel, "Image2");
    icon->setAccessibleName(tr("Program icon"));
    QLabel* name = makeAppNameLabel(panel);
    QLabel* version = makeLabel(panel, "lblVersion", versionText());
    QLabel* copyrightLabel = makeLabel(panel, "lblCopyright", copyright());
    QLabel* credit1 = makeLabel(panel, "lblCredit1", tr("Qt toolkit \u00a9 The Qt Company Ltd."));
    QLabel* credit2 = makeLabel(panel, "lblCredit2", tr("Liberation fonts \u00a9 Red Hat, Inc."));
    for (QLabel* small : {copyrightLabel, credit1, credit2})
        makeSmall(small);
    auto* titles = new QGridLayout;
    titles->setVerticalSpacing(0);
    titles->addWidget(name, 0, 0);
    titles->addWidget(version, 0, 1);
    titles->addWidget(copyrightLabel, 1, 0, 1, 2);
    auto* top = new QHBoxLayout;
    // Stretches on both sides center the icon and the titles as one group in the panel.
    top->addStretch(1);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(titles);
    top->addStretch(1);
    auto* inPanel = new QVBoxLayout(panel);
    inPanel->addLayout(top);
    inPanel->addSpacing(6);
    inPanel->addWidget(credit1, 0, Qt::AlignHCenter);
    inPanel->addWidget(credit2, 0, Qt::AlignHCenter);

    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("Memo1"));
    text->setReadOnly(true);
    // With the vertical bar always shown, the text keeps the same width whether or not it
    // overflows.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text wraps: it never scrolls sideways.
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setAccessibleName(tr("About the program"));
    text->setPlainText(descriptionText());
    // Room for the text at the desktop's font: about sixty characters by
    // twelve lines.
    const QFontMetrics fm = text->fontMetrics();
    // The 62 average characters leave a little room beyond sixty; for example, with a 7-pixel
    // average width and 17-pixel line spacing the minimum is 434 by 204 pixels.
    text->setMinimumSize(fm.averageCharWidth() * 62, fm.lineSpacing() * 12);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    QFont bold = ok->font();
    bold.setBold(true);
    ok->setFont(bold);
    // As the default button, OK is pressed by Enter from anywhere in the dialog.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    // Tab moves from OK into the text, the only other control that takes focus.
    setTabOrder(ok, text);
    // It opens on OK, so that Enter or Space closes it, and keeps its size.
    ok->setFocus(Qt::OtherFocusReason);
    // SetFixedSize fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Centered only after the layout is complete, so the size used is the final one.
    Varnolt::centerOnScreen(*this);
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape does not close the box.
    if (event->key() == Qt::Key_Escape) {
        // Accepting Escape here keeps QDialog's handler from rejecting the dialog.
        event->accept();
        return;
    }
    // Other keys, Enter among them, go to QDialog, which presses the default OK button.
    QDialog::keyPressEvent(event);
}

} // namespace Varnolt
