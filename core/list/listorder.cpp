// SPDX-License-Identifier: GPL-3.0-or-later
#include "list/listorder.h"

#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Varnolt {

namespace {
// The length of the longest common prefix of A and b, both at least n
// long: eight bytes at a time, as comparing paths that share their folders
// is most of sorting a list.
qsizetype commonPrefix(const char* a, const char* b, qsizetype n) {
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t wordA, wordB;
        std::memcpy(&wordA, a + i, 8);
        std::memcpy(&wordB, b + i, 8);
        if (wordA != wordB) {
            // The first differing byte is the lowest one in memory.
            const std::uint64_t diff = qFromLittleEndian(wordA ^ wordB);
            return i + qCountTrailingZeroBits(diff) / 8;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}
} // namespace

ListOrder::ListOrder() : m_collator(QLocale()) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
    m_foldCase = m_collator.locale().language() == QLocale::C;
}

ListOrder::Key ListOrder::sortKey(QByteArrayView utf8) const {
    Key key;
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (!m_foldCase) {
        auto made = std::make_unique<Key::Made>();
        made->collated.emplace(m_collator.sortKey(QString::fromUtf8(utf8)));
        key.m_made = std::move(made);
    } else if (!std::all_of(utf8.begin(), utf8.end(), ascii)) {
        auto made = std::make_unique<Key::Made>();
        made->folded = QString::fromUtf8(utf8).toCaseFolded().toUtf8();
        key.m_made = std::move(made);
    }
    // else the text is its own key: ASCII case folding is A-Z to a-z
    return key;
}

int ListOrder::compare(const Key& a, QByteArrayView textA, const Key& b, QByteArrayView textB) {
    if (a.m_made && b.m_made && a.m_made->collated && b.m_made->collated)
        return a.m_made->collated->compare(*b.m_made->collated);
    const bool foldA = !a.m_made;
    const bool foldB = !b.m_made;
    const QByteArrayView viewA = foldA ? textA : QByteArrayView(a.m_made->folded);
    const QByteArrayView viewB = foldB ? textB : QByteArrayView(b.m_made->folded);
    const qsizetype n = std::min(viewA.size(), viewB.size());
    qsizetype i = 0;
    // Bytes that are the same are the same folded: only what follows the
    // common part is folded.
    if (foldA == foldB)
        i = commonPrefix(viewA.data(), viewB.data(), n);
    const auto lower = [](unsigned char c) -> unsigned {
        return c >= 'A' && c <= 'Z' ? c + unsigned{'a' - 'A'} : c;
    };
    for (; i < n; ++i) {
        const unsigned ca = foldA ? lower(static_cast<unsigned char>(viewA[i]))
                                  : static_cast<unsigned char>(viewA[i]);
        const unsigned cb = foldB ? lower(static_cast<unsigned char>(viewB[i]))
                                  : static_cast<unsigned char>(viewB[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return viewA.size() < viewB.size() ? -1 : viewA.size() > viewB.size() ? 1 : 0;
}

void sortByListOrder(QList<QByteArray>& names) {
    const ListOrder order;
    std::vector<std::pair<ListOrder::Key, QByteArray>> keyed;
    keyed.reserve(static_cast<size_t>(names.size()));
    for (const QByteArray& n : names)
        keyed.emplace_back(order.sortKey(QByteArrayView(n)), n);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int r = ListOrder::compare(a.first, a.second, b.first, b.second);
        return r != 0 ? r < 0 : a.second < b.second;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = keyed[static_cast<size_t>(i)].second;
}

} // namespace Varnolt
