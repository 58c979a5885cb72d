// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// UTF-8 read one character at a time, as names are stored: any byte string,
// of which only what is valid UTF-8 is taken as text.

#include <cstddef>
#include <string_view>

namespace Varnolt {

struct Utf8Char {
    char32_t codePoint = 0;
    // Bytes the character takes; 0 when the text does not start with a
    // valid sequence (a stray or overlong one, a surrogate, a value above
    // U+10FFFF, or a sequence cut short).
    int length = 0;
};

// The character at the start of text, which is not empty.
inline Utf8Char decodeUtf8(std::string_view text) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x80)
        return {c, 1};
    const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || static_cast<size_t>(length) > text.size())
        return {};
    char32_t cp = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < length; ++k) {
        const auto cc = static_cast<unsigned char>(text[static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {cp, length};
}

} // namespace Varnolt
