#include "printing/prntdlg.h"

#include "platform/checked.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/messagebox.h"
#include "platform/printer.h"
#include "platform/profile.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <QPushButton>

#include <exception>

namespace printing {

QPointer<TfrmPrintDialog> frmPrintDialog;

namespace {

const QByteArray kPrint = "Print";

} // namespace

TfrmPrintDialog::TfrmPrintDialog(const IPrintFacts& Facts, QWidget* Parent)
    : QDialog(Parent, platform::DialogFlags()), FFacts(Facts) {
    platform::SetUpDialog(*this, "frmPrintDialog", QStringLiteral("Print List of Files"), 288, 144);

    const auto button = [this](const char* Name, const QString& Caption, int Left, int Top) {
        auto* b = platform::Place<QPushButton>(this, Name, Left, Top, 89, 24);
        b->setText(Caption);
        // Return presses the focused button; elsewhere it presses the
        // dialog's default button.
        b->setAutoDefault(true);
        return b;
    };
    const auto check = [this](const char* Name, const QString& Caption, int Left, int Top) {
        auto* c = platform::Place<QCheckBox>(this, Name, Left, Top, 136, 17);
        c->setText(Caption);
        c->setChecked(true);
        return c;
    };
    btnOK = button("btnOK", QStringLiteral("&Print"), 185, 24);
    btnOK->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("&Close"), 185, 55);
    chkHeadings = check("chkHeadings", QStringLiteral("Print &Headings"), 28, 25);
    btnSetup = button("btnSetup", QStringLiteral("&Setup..."), 185, 102);
    chkFooters = check("chkFooters", QStringLiteral("Print &Footers"), 28, 58);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, chkHeadings);
    setTabOrder(chkHeadings, btnSetup);
    setTabOrder(btnSetup, chkFooters);
    btnOK->setFocus();

    const auto guarded = [this](void (TfrmPrintDialog::*Handler)()) {
        return [this, Handler] { platform::RunGuarded([&] { (this->*Handler)(); }); };
    };
    connect(btnOK, &QPushButton::clicked, this, guarded(&TfrmPrintDialog::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, guarded(&TfrmPrintDialog::btnCancelClick));
    connect(btnSetup, &QPushButton::clicked, this, guarded(&TfrmPrintDialog::btnSetupClick));

    FormCreate();
    platform::CenterOnScreen(*this);
}

TfrmPrintDialog::~TfrmPrintDialog() {
    platform::RunGuarded([&] { FormDestroy(); });
}

void TfrmPrintDialog::FormCreate() {
    FPrinting = false;
    FCancelRequested = false;
    FHeadingGap = 50;
    FFooterGap = 50;
    FIniFile = std::make_unique<platform::TIniFile>(FFacts.GetIniFileName());
    chkHeadings->setChecked(FIniFile->ReadBool(kPrint, "Headings", true));
    chkFooters->setChecked(FIniFile->ReadBool(kPrint, "Footers", true));
    ReadMargins();
}

void TfrmPrintDialog::ReadMargins() {
    // A stored value outside 16 bits is reported and the margin keeps its
    // default; the margins after it are read as usual.
    const auto read = [this](const char* Key, std::int16_t Default) {
        std::int16_t value = Default;
        platform::RunGuarded([&] { value = FIniFile->ReadInteger16(kPrint, Key, Default); });
        return value;
    };
    FLeftMargin = read("LeftMargin", 100);
    FTopMargin = read("TopMargin", 100);
    FRightMargin = read("RightMargin", 100);
    FBottomMargin = read("BottomMargin", 50);
}

void TfrmPrintDialog::FormDestroy() {
    if (!FIniFile)
        return;
    FIniFile->WriteInteger(kPrint, "LeftMargin", FLeftMargin);
    FIniFile->WriteInteger(kPrint, "TopMargin", FTopMargin);
    FIniFile->WriteInteger(kPrint, "RightMargin", FRightMargin);
    FIniFile->WriteInteger(kPrint, "BottomMargin", FBottomMargin);
    FIniFile->WriteBool(kPrint, "Headings", chkHeadings->isChecked());
    FIniFile->WriteBool(kPrint, "Footers", chkFooters->isChecked());
    FIniFile.reset();
}

void TfrmPrintDialog::btnOKClick() {
    chkHeadings->setEnabled(false);
    chkFooters->setEnabled(false);
    // Cancel takes the default role before Print gives up the focus: a button
    // that merely has the focus is the default only until it loses it.
    btnOK->setDefault(false);
    btnCancel->setText(QStringLiteral("&Cancel"));
    btnCancel->setDefault(true);
    btnOK->setEnabled(false);
    btnSetup->setEnabled(false);
    FPrinting = true;
    FCancelRequested = false;
    const QCursor saved = cursor();
    setCursor(Qt::WaitCursor);
    try {
        PrintListOfFiles();
    } catch (...) {
        // The job was abandoned; the dialog stays open and usable, so the
        // user can read the message, change the printer and try again.
        FPrinting = false;
        setCursor(saved);
        RestoreReady();
        throw;
    }
    FPrinting = false;
    setCursor(saved);
    close();
}

void TfrmPrintDialog::RestoreReady() {
    chkHeadings->setEnabled(true);
    chkFooters->setEnabled(true);
    btnOK->setEnabled(true);
    btnSetup->setEnabled(true);
    btnCancel->setEnabled(true);
    btnCancel->setText(QStringLiteral("&Close"));
    btnCancel->setDefault(false);
    btnOK->setDefault(true);
}

void TfrmPrintDialog::btnCancelClick() {
    if (FPrinting) {
        FCancelRequested = true;
        btnCancel->setEnabled(false);
        return;
    }
    close();
}

void TfrmPrintDialog::btnSetupClick() {
    platform::Printer().Setup(this);
}

void TfrmPrintDialog::reject() {
    // Escape presses the cancel button: Close, or Cancel while printing.
    if (btnCancel->isEnabled())
        btnCancel->click();
}

void TfrmPrintDialog::closeEvent(QCloseEvent* Event) {
    if (FPrinting) {
        Event->ignore();
        platform::MessageBoxes().MessageDlg(QStringLiteral("Use Cancel to stop printing."),
                                            platform::TMsgDlgType::Information, platform::mbOK,
                                            platform::mbOK, platform::TModalResult::OK);
        return;
    }
    // Accepting hides the dialog, which ends its modal loop; the base class
    // would go through reject() and press the cancel button again.
    Event->accept();
}

} // namespace printing
