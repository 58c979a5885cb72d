// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listorder.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace Varnolt {

// Case-insensitive, with digits compared one by one and punctuation counted. In the C locale the
// collator would compare code points with their case, so sortKey folds case itself instead.
ListOrder::ListOrder() : m_collator(QLocale()) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
    m_foldCase = m_collator.locale().language() == QLocale::C;
}

ListOrder::Key ListOrder::sortKey(const QString& Text) const {
    Key key;
    if (m_foldCase)
        key.m_folded = Text.toCaseFolded().toUtf8();
    else
        key.m_collated = std::make_unique<QCollatorSortKey>(m_collator.sortKey(Text));
    return key;
}

ListOrder::Key ListOrder::sortKey(QByteArrayView Utf8) const {
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    // A collating locale, or any byte at or above 0x80, takes the QString path. In the C locale,
    // "Make" and "make" both give the key "make" by either path.
    if (!m_foldCase || !std::all_of(Utf8.begin(), Utf8.end(), ascii))
        return sortKey(QString::fromUtf8(Utf8));
    Key key;
    key.m_folded = Utf8.toByteArray().toLower(); // ASCII case folding is A-Z to a-z
    return key;
}

void sortByListOrder(QList<QByteArray>& Names) {
    const ListOrder order;
    std::vector<std::pair<ListOrder::Key, QByteArray>> keyed;
    keyed.reserve(static_cast<size_t>(Names.size()));
    for (const QByteArray& n : Names)
        keyed.emplace_back(order.sortKey(QByteArrayView(n)), n);
    // Equal keys fall back to raw bytes, so "Foo" sorts before "foo" ('F' is 0x46, 'f' is 0x66)
    // and the order is total.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int r = a.first.compare(b.first);
        return r != 0 ? r < 0 : a.second < b.second;
    });
    // keyed holds exactly one pair per name, so writing back by index replaces every element in
    // place.
    for (qsizetype i = 0; i < Names.size(); ++i)
        Names[i] = keyed[static_cast<size_t>(i)].second;
}

} // namespace Varnolt
