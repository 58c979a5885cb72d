// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxquestions.h"

#include "messageboxes.h"

namespace Varnolt {

namespace {
// A deletion that cannot be undone is asked with a warning.
QMessageBox::Icon iconOf(DeletionQuestions::Gravity gravity) {
    return gravity == DeletionQuestions::Gravity::Permanent ? QMessageBox::Warning
                                                            : QMessageBox::Question;
}
} // namespace

// Yes is the default and No answers Escape, so only an explicit Yes confirms; closing the box
// counts as declining.
bool MessageBoxQuestions::confirmAll(const QString& text, Gravity gravity) {
    return messageBoxes().ask(text, iconOf(gravity), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes, QMessageBox::No) == QMessageBox::Yes;
}

// The gravity is ignored here: unlike confirmAll, the icon stays a warning even when the deletion
// could be undone.
bool MessageBoxQuestions::confirmMost(const QString& text, Gravity) {
    // Always a warning, and No unless the user says otherwise.
    return messageBoxes().ask(text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// A single OK button; its answer is discarded because there is nothing to decide.
void MessageBoxQuestions::inform(const QString& text) {
    messageBoxes().ask(text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
                       QMessageBox::Ok);
}

// The path is unused; the text alone names the file. YesToAll maps to All, and Cancel or any other
// way of closing maps to Cancel.
DeletionQuestions::Answer MessageBoxQuestions::confirmFile(const QByteArray&, const QString& text,
                                                           Gravity gravity) {
    switch (messageBoxes().ask(text, iconOf(gravity),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                                   QMessageBox::YesToAll,
                               QMessageBox::Yes, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::YesToAll:
        return Answer::All;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

// Path and error code are unused. OK goes on with the next file, NoToAll skips every later
// failure, and anything else stops the run.
DeletionQuestions::AfterFailure MessageBoxQuestions::failed(const QByteArray&, std::error_code,
                                                            const QString& text) {
    switch (messageBoxes().ask(text, QMessageBox::Critical,
                               QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::NoToAll,
                               QMessageBox::Ok, QMessageBox::Cancel)) {
    case QMessageBox::Ok:
        return AfterFailure::GoOn;
    case QMessageBox::NoToAll:
        return AfterFailure::SkipAll;
    default:
        return AfterFailure::Stop;
    }
}

// Reported as an error with only OK, since the caller takes no answer back.
void MessageBoxQuestions::folderChanged(const QString& text) {
    messageBoxes().ask(text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
                       QMessageBox::Ok);
}

} // namespace Varnolt
