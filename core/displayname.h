// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace Varnolt {

// A raw path or name as text for the user: UTF-8 as it is; each byte that is
// not part of valid UTF-8, and each control character, as a \xHH escape,
// and a backslash itself as \\, so that two different names never look the
// same and nothing is hidden.
QString displayName(const QByteArray& raw);

// A size as the desktop writes it ("1 byte", "340 bytes", "4.4 MB").
QString dataSizeText(qint64 bytes);

} // namespace Varnolt
