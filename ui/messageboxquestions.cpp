// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messageboxquestions.h"

#include "platform/messageboxes.h"

namespace Varnolt {

bool MessageBoxQuestions::confirmAll(int Files, const std::function<std::int64_t()>& Bytes) {
    return messageBoxes().ask(confirmAllText(m_toTrash, Files, Bytes()), DialogType::Confirmation,
                              mbYes | mbNo, mbYes, ModalResult::No) == ModalResult::Yes;
}

DeletionQuestions::Answer MessageBoxQuestions::confirmFile(const QByteArray& Path,
                                                           std::int64_t Bytes) {
    switch (messageBoxes().ask(confirmFileText(m_toTrash, Path, Bytes), DialogType::Confirmation,
                               mbYes | mbNo | mbCancel | mbAll, mbYes, ModalResult::Cancel)) {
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

bool MessageBoxQuestions::continueAfterFailure(const QByteArray& Path, std::error_code Error) {
    return messageBoxes().ask(failureText(m_toTrash, Path, Error), DialogType::Error,
                              mbOK | mbCancel, mbOK, ModalResult::Cancel) != ModalResult::Cancel;
}

void MessageBoxQuestions::folderChanged(const QByteArray& StartDir) {
    messageBoxes().ask(folderChangedText(StartDir), DialogType::Error, mbOK, mbOK, ModalResult::OK);
}

} // namespace Varnolt
