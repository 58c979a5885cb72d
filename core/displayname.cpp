// SPDX-License-Identifier: GPL-3.0-or-later
#include "displayname.h"
#include "texts.h"
#include "utf8.h"

#include <QLocale>
#include <QStringDecoder>

namespace Varnolt {

// Each valid UTF-8 sequence is copied as one character, and any other byte is escaped on its own,
// with decoding resuming at the next byte: the bytes 61 FF 62 show as a\xFFb.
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
        const Utf8Char decoded =
            decodeUtf8(std::string_view(raw.constData() + i, static_cast<size_t>(raw.size() - i)));
        if (decoded.length == 0) {
            escape(c);
            ++i;
            continue;
        }
        const char32_t cp = decoded.codePoint;
        // U+0080 to U+009F are control characters as well, so they are escaped even when they are
        // validly encoded.
        if (cp >= 0x80 && cp < 0xA0)
            out += QString::asprintf("\\u%04X", static_cast<unsigned>(cp)); // C1 controls
        else
            out += QString::fromUcs4(&cp, 1);
        i += decoded.length;
    }
    return out;
}

// Only a size of exactly 1 gets the singular; every other size goes to QLocale with one decimal,
// so 4,400,000 shows as "4.4 MB".
QString dataSizeText(qint64 bytes) {
    if (bytes == 1)
        return Texts::tr("1 byte");
    // Powers of 1,000, as "kB" and "MB" say (and GNOME's file manager
    // counts): a size here is the size a file manager shows.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace Varnolt
