#include "app/aboutreg.h"

#include "app/look.h"
#include "app/mainwindow.h"
#include "platform/widgets.h"

#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace app {

// QPointer becomes null by itself when the dialog it holds is destroyed, so a null check tells
// whether one still exists.
QPointer<TfrmAboutReg> frmAboutReg;

QString TfrmAboutReg::DescriptionText() {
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

TfrmAboutReg::TfrmAboutReg(QWidget* Parent) : QDialog(Parent, platform::DialogFlags()) {
    platform::SetUpDialog(*this, "frmAboutReg", QStringLiteral("About"), 450, 327);

    btnOk = platform::Place<QPushButton>(this, "btnOk", 364, 293, 75, 26);
    btnOk->setText(QStringLiteral("OK"));
    btnOk->setFont(platform::ArialFont(13, true));
    // Default together with auto-default lets Enter press OK wherever the focus is.
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::close);

    Memo1 = platform::Place<QPlainTextEdit>(this, "Memo1", 12, 106, 425, 178);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(DescriptionText());

    Panel1 = platform::Place<QFrame>(this, "Panel1", 11, 7, 425, 91);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    Image2 = MakeIconLabel(Panel1, "Image2", 102, 7);
    lblAppName = MakeAppNameLabel(Panel1, 141, 8);
    lblVersion = MakeLabel(Panel1, "lblVersion", 296, 8, 66, 16);
    lblCopyright = MakeLabel(Panel1, "lblCopyright", 142, 24, 204, 15);
    lblCopyright->setFont(platform::ArialFont(12));
    lblCredit1 = MakeLabel(Panel1, "lblCredit1", 126, 51, 197, 15);
    lblCredit1->setFont(platform::ArialFont(12));
    lblCredit1->setText(QStringLiteral("Qt toolkit \u00a9 The Qt Company Ltd."));
    lblCredit2 = MakeLabel(Panel1, "lblCredit2", 110, 69, 230, 15);
    lblCredit2->setFont(platform::ArialFont(12));
    lblCredit2->setText(QStringLiteral("Liberation fonts \u00a9 Red Hat, Inc."));

    // Tab goes from OK to the description box.
    setTabOrder(btnOk, Memo1);
    // This must run after the labels are made, because it writes into them.
    FormCreate();
    platform::CenterOnScreen(*this);
}

void TfrmAboutReg::FormCreate() {
    // With no main window, the three labels keep whatever text they were made with.
    if (!frmVarnolt)
        return;
    lblAppName->setText(frmVarnolt->GetAppName());
    lblVersion->setText(frmVarnolt->GetVersionText());
    lblCopyright->setText(frmVarnolt->GetCopyright());
}

void TfrmAboutReg::keyPressEvent(QKeyEvent* Event) {
    // No cancel button: Escape does not close the box.
    if (Event->key() == Qt::Key_Escape) {
        // Accepting the event and returning before the base handler stops QDialog from treating
        // Escape as a rejection.
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

} // namespace app
