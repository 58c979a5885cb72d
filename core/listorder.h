// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The order of names and paths in lists: the user's collation, without
// regard to letter case. A locale without a collation of its own (C, POSIX)
// orders the text with its letter case folded. Ties fall back to the raw
// bytes, so that the order is total and repeatable.

#include <QByteArray>
#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QString>

namespace Varnolt {

class ListOrder {
public:
    // The order of the default locale at the time it is made.
    ListOrder();

    // Keys compare as the texts they were made from do in the list order,
    // before the tie on raw bytes.
    QCollatorSortKey sortKey(const QString& Text) const;

private:
    QCollator m_collator;
    // The locale has no collation: the collator would compare code points
    // with their letter case.
    bool m_foldCase = false;
};

void sortByListOrder(QList<QByteArray>& Names);

} // namespace Varnolt
