// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The print dialog: two options, the printer set-up, and a Print button that
// prints the result list (without a printer: to a PDF file the user names); Close turns into Cancel
// while it prints. The margins come from the settings file and go back to it when the dialog
// closes. A dialog prints at most once.

#include "print/printlayout.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

namespace Varnolt {

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    // list is read, never changed, and must outlive the dialog. The dialog
    // releases itself when it closes.
    PrintDialog(const QString& settingsFile, const PrintFacts& facts, const LineSource& list,
                QWidget* parent = nullptr);
    ~PrintDialog() override;

    // Where each page heading's date and time come from; the system clock
    // unless replaced (tests).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    bool isPrinting() const { return m_printing; }
    // The values read from the settings file, the options as they are now.
    PrintSettings values() const;

public slots:
    void print();
    // Close, or Cancel while printing.
    void closeOrCancel();
    void setupPrinter();
    // Escape presses the cancel button: Close, or Cancel while printing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setReady(bool ready);
    // Without a printer: asks for the PDF file (remembering its folder);
    // false when the user cancelled.
    bool choosePdfFile();
    void sayWhereTheListWent();

    Settings m_settings;
    PrintSettings m_values;
    PrintFacts m_facts;
    const LineSource& m_list;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    bool m_printing = false;
    bool m_cancelRequested = false;

    QPushButton* m_printButton;
    QPushButton* m_closeButton;
    QCheckBox* m_headings;
    QPushButton* m_setupButton;
    QCheckBox* m_footers;
};

} // namespace Varnolt
