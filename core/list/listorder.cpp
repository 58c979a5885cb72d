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
// The length of the longest common prefix of A and B, both at least N
// long: eight bytes at a time, as comparing paths that share their folders
// is most of sorting a list.
qsizetype commonPrefix(const char* A, const char* B, qsizetype N) {
    qsizetype i = 0;
    for (; i + 8 <= N; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, A + i, 8);
        std::memcpy(&b, B + i, 8);
        if (a != b) {
            // The first differing byte is the lowest one in memory.
            const std::uint64_t diff = qFromLittleEndian(a ^ b);
            return i + qCountTrailingZeroBits(diff) / 8;
        }
    }
    while (i < N && A[i] == B[i])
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

ListOrder::Key ListOrder::sortKey(QByteArrayView Utf8) const {
    Key key;
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (!m_foldCase) {
        auto made = std::make_unique<Key::Made>();
        made->collated.emplace(m_collator.sortKey(QString::fromUtf8(Utf8)));
        key.m_made = std::move(made);
    } else if (!std::all_of(Utf8.begin(), Utf8.end(), ascii)) {
        auto made = std::make_unique<Key::Made>();
        made->folded = QString::fromUtf8(Utf8).toCaseFolded().toUtf8();
        key.m_made = std::move(made);
    }
    // else the text is its own key: ASCII case folding is A-Z to a-z
    return key;
}

int ListOrder::compare(const Key& A, QByteArrayView TextA, const Key& B, QByteArrayView TextB) {
    if (A.m_made && B.m_made && A.m_made->collated && B.m_made->collated)
        return A.m_made->collated->compare(*B.m_made->collated);
    const bool foldA = !A.m_made;
    const bool foldB = !B.m_made;
    const QByteArrayView a = foldA ? TextA : QByteArrayView(A.m_made->folded);
    const QByteArrayView b = foldB ? TextB : QByteArrayView(B.m_made->folded);
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    // Bytes that are the same are the same folded: only what follows the
    // common part is folded.
    if (foldA == foldB)
        i = commonPrefix(a.data(), b.data(), n);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (; i < n; ++i) {
        const unsigned ca =
            foldA ? lower(static_cast<unsigned char>(a[i])) : static_cast<unsigned char>(a[i]);
        const unsigned cb =
            foldB ? lower(static_cast<unsigned char>(b[i])) : static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void sortByListOrder(QList<QByteArray>& Names) {
    const ListOrder order;
    std::vector<std::pair<ListOrder::Key, QByteArray>> keyed;
    keyed.reserve(static_cast<size_t>(Names.size()));
    for (const QByteArray& n : Names)
        keyed.emplace_back(order.sortKey(QByteArrayView(n)), n);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int r = ListOrder::compare(a.first, a.second, b.first, b.second);
        return r != 0 ? r < 0 : a.second < b.second;
    });
    for (qsizetype i = 0; i < Names.size(); ++i)
        Names[i] = keyed[static_cast<size_t>(i)].second;
}

} // namespace Varnolt
