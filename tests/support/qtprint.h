// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lets test failures show Qt strings as text.

#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest finds these by their name.
// NOLINTNEXTLINE(readability-identifier-naming)
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// NOLINTNEXTLINE(readability-identifier-naming)
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{";
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << "}";
}
