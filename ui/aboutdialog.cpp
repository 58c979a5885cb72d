#include "ui/aboutdialog.h"

#include "platform/widgets.h"
#include "ui/look.h"
#include "ui/mainwindow.h"

#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Varnolt {

QPointer<AboutDialog> frmAboutReg;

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

    btnOk = Varnolt::place<QPushButton>(this, "btnOk", 364, 293, 75, 26);
    btnOk->setText(QStringLiteral("OK"));
    btnOk->setFont(Varnolt::arialFont(13, true));
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::close);

    Memo1 = Varnolt::place<QPlainTextEdit>(this, "Memo1", 12, 106, 425, 178);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(descriptionText());

    Panel1 = Varnolt::place<QFrame>(this, "Panel1", 11, 7, 425, 91);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    Image2 = makeIconLabel(Panel1, "Image2", 102, 7);
    lblAppName = makeAppNameLabel(Panel1, 141, 8);
    lblVersion = makeLabel(Panel1, "lblVersion", 296, 8, 66, 16);
    lblCopyright = makeLabel(Panel1, "lblCopyright", 142, 24, 204, 15);
    lblCopyright->setFont(Varnolt::arialFont(12));
    lblCredit1 = makeLabel(Panel1, "lblCredit1", 126, 51, 197, 15);
    lblCredit1->setFont(Varnolt::arialFont(12));
    lblCredit1->setText(QStringLiteral("Qt toolkit \u00a9 The Qt Company Ltd."));
    lblCredit2 = makeLabel(Panel1, "lblCredit2", 110, 69, 230, 15);
    lblCredit2->setFont(Varnolt::arialFont(12));
    lblCredit2->setText(QStringLiteral("Liberation fonts \u00a9 Red Hat, Inc."));

    setTabOrder(btnOk, Memo1);
    FormCreate();
    Varnolt::centerOnScreen(*this);
}

void AboutDialog::FormCreate() {
    if (!frmVarnolt)
        return;
    lblAppName->setText(frmVarnolt->GetAppName());
    lblVersion->setText(frmVarnolt->GetVersionText());
    lblCopyright->setText(frmVarnolt->GetCopyright());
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
