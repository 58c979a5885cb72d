#include "app/collation.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <vector>

namespace app {

QCollator ListCollator() {
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(false);
    c.setIgnorePunctuation(false);
    return c;
}

void SortByCollation(QList<QByteArray>& Names) {
    const QCollator c = ListCollator();
    std::vector<std::pair<QString, QByteArray>> keyed;
    keyed.reserve(static_cast<size_t>(Names.size()));
    for (const QByteArray& n : Names)
        keyed.emplace_back(QString::fromUtf8(n), n);
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        const int r = c.compare(a.first, b.first);
        return r != 0 ? r < 0 : a.second < b.second;
    });
    for (qsizetype i = 0; i < Names.size(); ++i)
        Names[i] = keyed[static_cast<size_t>(i)].second;
}

} // namespace app
