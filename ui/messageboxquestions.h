// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The questions of Delete All, asked with the program's message boxes.

#include "list/cleanupsession.h"

namespace Varnolt {

class MessageBoxQuestions final : public DeletionQuestions {
public:
    bool confirmAll(const QString& text, Gravity gravity) override;
    void inform(const QString& text) override;
    Answer confirmFile(const QByteArray& path, const QString& text, Gravity gravity) override;
    AfterFailure failed(const QByteArray& path, std::error_code error,
                        const QString& text) override;
    void folderChanged(const QString& text) override;
    bool confirmMost(const QString& text, Gravity gravity) override;
};

} // namespace Varnolt
