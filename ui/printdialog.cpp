// SPDX-License-Identifier: GPL-3.0-or-later
#include "printdialog.h"

#include "errors.h"

#include "filechooser.h"
#include "guard.h"
#include "messageboxes.h"
#include "qtprinter.h"
#include "widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace Varnolt {

PrintDialog::PrintDialog(const QString& settingsFile, const PrintFacts& facts,
                         const LineSource& list, QWidget* parent)
    : QDialog(parent, dialogFlags()), m_settings(settingsFile), m_facts(facts), m_list(list) {
    setUpDialog(*this, "frmPrintDialog", tr("Print List of Files"));
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Return presses the focused button; elsewhere it presses the
        // dialog's default button.
        b->setAutoDefault(true);
        return b;
    };
    const auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    m_printButton = button("btnOK", tr("&Print"));
    m_printButton->setDefault(true);
    m_closeButton = button("btnCancel", tr("&Close"));
    m_headings = check("chkHeadings", tr("Print &Headings"));
    m_setupButton = button("btnSetup", tr("&Setup..."));
    m_footers = check("chkFooters", tr("Print &Footers"));
    // The options on the left, the buttons on the right, Setup... apart.
    auto* options = new QVBoxLayout;
    options->addWidget(m_headings);
    options->addWidget(m_footers);
    options->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_printButton);
    buttons->addWidget(m_closeButton);
    buttons->addSpacing(fontMetrics().height());
    buttons->addWidget(m_setupButton);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(options, 1);
    layout->addSpacing(fontMetrics().averageCharWidth() * 4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_printButton, m_closeButton);
    setTabOrder(m_closeButton, m_headings);
    setTabOrder(m_headings, m_setupButton);
    setTabOrder(m_setupButton, m_footers);
    m_printButton->setFocus();

    const auto guarded = [this](void (PrintDialog::*handler)()) {
        return [this, handler] { runGuarded([&] { (this->*handler)(); }); };
    };
    connect(m_printButton, &QPushButton::clicked, this, guarded(&PrintDialog::print));
    connect(m_closeButton, &QPushButton::clicked, this, guarded(&PrintDialog::closeOrCancel));
    connect(m_setupButton, &QPushButton::clicked, this, guarded(&PrintDialog::setupPrinter));

    QStringList problems;
    m_values = m_settings.readPrint(problems);
    for (const QString& problem : problems)
        messageBoxes().showError(problem);
    m_headings->setChecked(m_values.headings);
    m_footers->setChecked(m_values.footers);
    centerOnScreen(*this);
}

PrintDialog::~PrintDialog() {
    // The margins are written back even though nothing here changes them.
    const QString refused = m_settings.writePrint(values());
    if (!refused.isEmpty())
        messageBoxes().showError(refused);
}

PrintSettings PrintDialog::values() const {
    PrintSettings v = m_values;
    v.headings = m_headings->isChecked();
    v.footers = m_footers->isChecked();
    return v;
}

void PrintDialog::setReady(bool ready) {
    m_headings->setEnabled(ready);
    m_footers->setEnabled(ready);
    // Cancel takes the default role before Print gives up the focus: a button
    // that merely has the focus is the default only until it loses it.
    m_printButton->setDefault(ready);
    m_closeButton->setText(ready ? tr("&Close") : tr("&Cancel"));
    m_closeButton->setDefault(!ready);
    m_closeButton->setEnabled(true);
    m_printButton->setEnabled(ready);
    m_setupButton->setEnabled(ready);
}

void PrintDialog::print() {
    if (!choosePdfFile())
        return;
    setReady(false);
    m_printing = true;
    m_cancelRequested = false;
    const QCursor saved = cursor();
    setCursor(Qt::WaitCursor);
    const PrintSettings v = values();
    const PageLayout layout{v.headings,  v.footers,     v.leftMargin,
                            v.topMargin, v.rightMargin, v.bottomMargin};
    PrintLayout run(printer(), layout);
    std::error_code error;
    try {
        error = run.print(m_facts, m_list, m_clock, [this] { return m_cancelRequested; });
    } catch (...) {
        m_printing = false;
        setCursor(saved);
        setReady(true);
        throw;
    }
    m_printing = false;
    setCursor(saved);
    if (error) {
        // Nothing was printed, or the job was abandoned; the dialog stays
        // open and usable, so the user can read why, change the printer or
        // the settings, and try again.
        setReady(true);
        // A refusal the user can act on says why.
        const QString why = error == Errc::UntrustedLink
                                ? QStringLiteral(": ") + QString::fromStdString(errorText(error))
                                : QString();
        messageBoxes().showError(error == std::errc::invalid_argument
                                     ? noRoomText(layout, m_settings.fileName())
                                     : tr("Unable to print to %1").arg(printer().description()) +
                                           why);
        return;
    }
    sayWhereTheListWent();
    close();
}

bool PrintDialog::choosePdfFile() {
    // Without a printer the list goes to a PDF file the user names, offered
    // in the folder used last (at first, beside the file the printer names).
    const QString instead = printer().fileInsteadOfPrinter();
    if (instead.isEmpty())
        return true;
    const QFileInfo offered(instead);
    const QString folder =
        m_values.folder.isEmpty() ? offered.absolutePath() : QFile::decodeName(m_values.folder);
    QString file = fileChooser().saveFile(tr("Save the List as PDF"),
                                          folder + QLatin1Char('/') + offered.fileName(),
                                          tr("PDF files (*.pdf)"));
    if (file.isEmpty())
        return false; // cancelled: the dialog stays as it was
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    printer().setFileInsteadOfPrinter(file);
    m_values.folder = QFile::encodeName(QFileInfo(file).absolutePath());
    return true;
}

void PrintDialog::sayWhereTheListWent() {
    const QString file = printer().fileInsteadOfPrinter();
    if (!file.isEmpty())
        messageBoxes().ask(
            tr("There is no printer, so the list was printed to the PDF file %1").arg(file),
            QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void PrintDialog::closeOrCancel() {
    if (m_printing) {
        m_cancelRequested = true;
        m_closeButton->setEnabled(false);
        return;
    }
    close();
}

void PrintDialog::setupPrinter() {
    printer().setup();
}

void PrintDialog::reject() {
    if (m_closeButton->isEnabled())
        m_closeButton->click();
}

void PrintDialog::closeEvent(QCloseEvent* event) {
    if (m_printing) {
        event->ignore();
        messageBoxes().ask(tr("Use Cancel to stop printing."), QMessageBox::Information,
                           QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Accepting hides the dialog, which ends its modal loop; the base class
    // would go through reject() and press the cancel button again.
    event->accept();
}

} // namespace Varnolt
