#include "ui/printdialog.h"

#include "core/checked.h"
#include "core/errors.h"
#include "core/printer.h"
#include "core/profile.h"
#include "platform/guard.h"
#include "platform/messageboxes.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <QPushButton>

#include <exception>

namespace Varnolt {

QPointer<PrintDialog> frmPrintDialog;

namespace {

const QByteArray kPrint = "Print";

} // namespace

PrintDialog::PrintDialog(const IPrintFacts& Facts, QWidget* Parent)
    : QDialog(Parent, Varnolt::dialogFlags()), m_facts(Facts) {
    Varnolt::setUpDialog(*this, "frmPrintDialog", QStringLiteral("Print List of Files"), 288, 144);

    const auto button = [this](const char* Name, const QString& Caption, int Left, int Top) {
        auto* b = Varnolt::place<QPushButton>(this, Name, Left, Top, 89, 24);
        b->setText(Caption);
        // Return presses the focused button; elsewhere it presses the
        // dialog's default button.
        b->setAutoDefault(true);
        return b;
    };
    const auto check = [this](const char* Name, const QString& Caption, int Left, int Top) {
        auto* c = Varnolt::place<QCheckBox>(this, Name, Left, Top, 136, 17);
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

    const auto guarded = [this](void (PrintDialog::*Handler)()) {
        return [this, Handler] { Varnolt::runGuarded([&] { (this->*Handler)(); }); };
    };
    connect(btnOK, &QPushButton::clicked, this, guarded(&PrintDialog::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, guarded(&PrintDialog::btnCancelClick));
    connect(btnSetup, &QPushButton::clicked, this, guarded(&PrintDialog::btnSetupClick));

    FormCreate();
    Varnolt::centerOnScreen(*this);
}

PrintDialog::~PrintDialog() {
    Varnolt::runGuarded([&] { FormDestroy(); });
}

void PrintDialog::FormCreate() {
    m_printing = false;
    m_cancelRequested = false;
    m_headingGap = 50;
    m_footerGap = 50;
    m_iniFile = std::make_unique<Varnolt::IniFile>(m_facts.GetIniFileName());
    chkHeadings->setChecked(m_iniFile->readBool(kPrint, "Headings", true));
    chkFooters->setChecked(m_iniFile->readBool(kPrint, "Footers", true));
    ReadMargins();
}

void PrintDialog::ReadMargins() {
    // A stored value outside 16 bits is reported and the margin keeps its
    // default; the margins after it are read as usual.
    const auto read = [this](const char* Key, std::int16_t Default) {
        std::int16_t value = Default;
        Varnolt::runGuarded([&] { value = m_iniFile->readInteger16(kPrint, Key, Default); });
        return value;
    };
    m_leftMargin = read("LeftMargin", 100);
    m_topMargin = read("TopMargin", 100);
    m_rightMargin = read("RightMargin", 100);
    m_bottomMargin = read("BottomMargin", 50);
}

void PrintDialog::FormDestroy() {
    if (!m_iniFile)
        return;
    m_iniFile->writeInteger(kPrint, "LeftMargin", m_leftMargin);
    m_iniFile->writeInteger(kPrint, "TopMargin", m_topMargin);
    m_iniFile->writeInteger(kPrint, "RightMargin", m_rightMargin);
    m_iniFile->writeInteger(kPrint, "BottomMargin", m_bottomMargin);
    m_iniFile->writeBool(kPrint, "Headings", chkHeadings->isChecked());
    m_iniFile->writeBool(kPrint, "Footers", chkFooters->isChecked());
    m_iniFile.reset();
}

void PrintDialog::btnOKClick() {
    chkHeadings->setEnabled(false);
    chkFooters->setEnabled(false);
    // Cancel takes the default role before Print gives up the focus: a button
    // that merely has the focus is the default only until it loses it.
    btnOK->setDefault(false);
    btnCancel->setText(QStringLiteral("&Cancel"));
    btnCancel->setDefault(true);
    btnOK->setEnabled(false);
    btnSetup->setEnabled(false);
    m_printing = true;
    m_cancelRequested = false;
    const QCursor saved = cursor();
    setCursor(Qt::WaitCursor);
    try {
        printListOfFiles();
    } catch (...) {
        // The job was abandoned; the dialog stays open and usable, so the
        // user can read the message, change the printer and try again.
        m_printing = false;
        setCursor(saved);
        RestoreReady();
        throw;
    }
    m_printing = false;
    setCursor(saved);
    close();
}

void PrintDialog::RestoreReady() {
    chkHeadings->setEnabled(true);
    chkFooters->setEnabled(true);
    btnOK->setEnabled(true);
    btnSetup->setEnabled(true);
    btnCancel->setEnabled(true);
    btnCancel->setText(QStringLiteral("&Close"));
    btnCancel->setDefault(false);
    btnOK->setDefault(true);
}

void PrintDialog::btnCancelClick() {
    if (m_printing) {
        m_cancelRequested = true;
        btnCancel->setEnabled(false);
        return;
    }
    close();
}

void PrintDialog::btnSetupClick() {
    Varnolt::printer().setup(this);
}

void PrintDialog::reject() {
    // Escape presses the cancel button: Close, or Cancel while printing.
    if (btnCancel->isEnabled())
        btnCancel->click();
}

void PrintDialog::closeEvent(QCloseEvent* Event) {
    if (m_printing) {
        Event->ignore();
        Varnolt::messageBoxes().ask(QStringLiteral("Use Cancel to stop printing."),
                                    Varnolt::DialogType::Information, Varnolt::mbOK, Varnolt::mbOK,
                                    Varnolt::ModalResult::OK);
        return;
    }
    // Accepting hides the dialog, which ends its modal loop; the base class
    // would go through reject() and press the cancel button again.
    Event->accept();
}

} // namespace Varnolt
