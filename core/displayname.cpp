// SPDX-License-Identifier: GPL-3.0-or-later
#include "displayname.h"
#include "texts.h"

#include <QLocale>
#include <QStringDecoder>

namespace Varnolt {

QString displayName(const QByteArray& raw) {
    QString out;
    out.reserve(raw.size());
    const auto escape = [&out](unsigned char byte) { out += QString::asprintf("\\x%02X", byte); };
    qsizetype i = 0;
    while (i < raw.size()) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                escape(c);
            else if (c == '\\')
                out += QStringLiteral("\\\\");
            else
                out += QLatin1Char(static_cast<char>(c));
            ++i;
            continue;
        }
        // The length of the sequence this byte starts, and its smallest value.
        const int len = (c & 0xE0) == 0xC0   ? 2
                        : (c & 0xF0) == 0xE0 ? 3
                        : (c & 0xF8) == 0xF0 ? 4
                                             : 0;
        char32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = len > 0 && i + len <= raw.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(raw[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            escape(c);
            ++i;
            continue;
        }
        if (cp >= 0x80 && cp < 0xA0)
            out += QString::asprintf("\\u%04X", static_cast<unsigned>(cp)); // C1 controls
        else
            out += QString::fromUcs4(&cp, 1);
        i += len;
    }
    return out;
}

QString dataSizeText(qint64 bytes) {
    if (bytes == 1)
        return Texts::tr("1 byte");
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace Varnolt
