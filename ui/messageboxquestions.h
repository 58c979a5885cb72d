// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The questions of Delete All, asked with the program's message boxes.

#include "core/cleanupsession.h"

namespace Varnolt {

class MessageBoxQuestions final : public DeletionQuestions {
public:
    // ToTrash: the questions speak of moving to the trash.
    explicit MessageBoxQuestions(bool ToTrash) : m_toTrash(ToTrash) {}

    bool confirmAll(int Files, const std::function<std::int64_t()>& Bytes) override;
    Answer confirmFile(const QByteArray& Path, std::int64_t Bytes) override;
    bool continueAfterFailure(const QByteArray& Path, std::error_code Error) override;
    void folderChanged(const QByteArray& StartDir) override;

private:
    bool m_toTrash;
};

} // namespace Varnolt
