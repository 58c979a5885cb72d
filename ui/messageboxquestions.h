// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The questions of Delete All, asked with the program's message boxes.

#include "list/cleanupsession.h"

namespace Varnolt {

class MessageBoxQuestions final : public DeletionQuestions {
public:
    bool confirmAll(const QString& Text) override;
    void inform(const QString& Text) override;
    Answer confirmFile(const QByteArray& Path, const QString& Text) override;
    AfterFailure failed(const QByteArray& Path, std::error_code Error,
                        const QString& Text) override;
    void folderChanged(const QString& Text) override;
};

} // namespace Varnolt
