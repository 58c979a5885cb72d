// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The questions of Delete All, asked with the program's message boxes.

#include "core/cleanupsession.h"

namespace Varnolt {

class MessageBoxQuestions final : public DeletionQuestions {
public:
    bool confirmAll() override;
    Answer confirmFile(const QByteArray& Path) override;
    bool continueAfterFailure(const QByteArray& Path, std::error_code Error) override;
    void folderChanged(const QByteArray& StartDir) override;
};

} // namespace Varnolt
