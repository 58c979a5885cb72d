/*
 * Sorts byte-string names by the user's locale collation with case ignored. One sort key is made
 * per name, and the key and name pairs are sorted. Equal keys fall back to raw byte order.
 */
#include "app/collation.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace app {

TListOrder::TListOrder() : FCollator(QLocale()) {
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    FCollator.setNumericMode(false);
    FCollator.setIgnorePunctuation(false);
    // Under the C locale the text is case-folded before keying, so case is ignored there as well.
    FFoldCase = FCollator.locale().language() == QLocale::C;
}

QCollatorSortKey TListOrder::SortKey(const QString& Text) const {
    return FCollator.sortKey(FFoldCase ? Text.toCaseFolded() : Text);
}

void SortByCollation(QList<QByteArray>& Names) {
    const TListOrder order;
    std::vector<std::pair<QCollatorSortKey, QByteArray>> keyed;
    keyed.reserve(static_cast<size_t>(Names.size()));
    // Keys come from the UTF-8 decoding, but the original bytes are kept and written back.
    for (const QByteArray& n : Names)
        keyed.emplace_back(order.SortKey(QString::fromUtf8(n)), n);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int r = a.first.compare(b.first);
        // "A.txt" and "a.txt" share a key; byte order then puts "A.txt" first, since 'A' is 0x41
        // and 'a' is 0x61.
        return r != 0 ? r < 0 : a.second < b.second;
    });
    for (qsizetype i = 0; i < Names.size(); ++i)
        Names[i] = keyed[static_cast<size_t>(i)].second;
}

} // namespace app
