// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listorder.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace Varnolt {

ListOrder::ListOrder() : m_collator(QLocale()) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
    m_foldCase = m_collator.locale().language() == QLocale::C;
}

QCollatorSortKey ListOrder::sortKey(const QString& Text) const {
    return m_collator.sortKey(m_foldCase ? Text.toCaseFolded() : Text);
}

void sortByListOrder(QList<QByteArray>& Names) {
    const ListOrder order;
    std::vector<std::pair<QCollatorSortKey, QByteArray>> keyed;
    keyed.reserve(static_cast<size_t>(Names.size()));
    for (const QByteArray& n : Names)
        keyed.emplace_back(order.sortKey(QString::fromUtf8(n)), n);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int r = a.first.compare(b.first);
        return r != 0 ? r < 0 : a.second < b.second;
    });
    for (qsizetype i = 0; i < Names.size(); ++i)
        Names[i] = keyed[static_cast<size_t>(i)].second;
}

} // namespace Varnolt
