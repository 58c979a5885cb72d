// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Alt-key letter of a caption, as Qt reads it: the character after a
// single "&" ("&&" is a plain "&"), in lower case; a null QChar when the
// caption has none.

#include <QString>

namespace TestSupport {

inline QChar mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

} // namespace TestSupport
