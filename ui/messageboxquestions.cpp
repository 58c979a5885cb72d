// SPDX-License-Identifier: GPL-3.0-or-later
#include "messageboxquestions.h"

#include "messageboxes.h"

namespace Varnolt {

bool MessageBoxQuestions::confirmAll(const QString& Text) {
    return messageBoxes().ask(Text, DialogType::Confirmation, mbYes | mbNo, mbYes,
                              ModalResult::No) == ModalResult::Yes;
}

void MessageBoxQuestions::inform(const QString& Text) {
    messageBoxes().ask(Text, DialogType::Information, mbOK, mbOK, ModalResult::OK);
}

DeletionQuestions::Answer MessageBoxQuestions::confirmFile(const QByteArray&, const QString& Text) {
    switch (messageBoxes().ask(Text, DialogType::Confirmation, mbYes | mbNo | mbCancel | mbAll,
                               mbYes, ModalResult::Cancel)) {
    case ModalResult::Yes:
        return Answer::Yes;
    case ModalResult::All:
        return Answer::All;
    case ModalResult::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

DeletionQuestions::AfterFailure MessageBoxQuestions::failed(const QByteArray&, std::error_code,
                                                            const QString& Text) {
    switch (messageBoxes().ask(Text, DialogType::Error, mbOK | mbCancel | mbSkipAll, mbOK,
                               ModalResult::Cancel)) {
    case ModalResult::OK:
        return AfterFailure::GoOn;
    case ModalResult::SkipAll:
        return AfterFailure::SkipAll;
    default:
        return AfterFailure::Stop;
    }
}

void MessageBoxQuestions::folderChanged(const QString& Text) {
    messageBoxes().ask(Text, DialogType::Error, mbOK, mbOK, ModalResult::OK);
}

} // namespace Varnolt
