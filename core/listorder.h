// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The order of names and paths in lists: the user's collation, without
// regard to letter case. A locale without a collation of its own (C, POSIX)
// orders the text with its letter case folded. Ties fall back to the raw
// bytes, so that the order is total and repeatable.

#include <QByteArray>
#include <QByteArrayView>
#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include <memory>

namespace Varnolt {

class ListOrder {
public:
    // The order of the default locale at the time it is made.
    ListOrder();

    // A text's place in the order: keys compare as the texts they were
    // made from do, before the tie on raw bytes.
    class Key {
    public:
        Key() = default;
        // Lists of a million keys grow and merge: moving must never copy.
        Key(Key&&) noexcept = default;
        Key& operator=(Key&&) noexcept = default;
        int compare(const Key& Other) const {
            return m_collated ? m_collated->compare(*Other.m_collated)
                              : m_folded.compare(Other.m_folded);
        }

    private:
        friend class ListOrder;
        // Without a collation, the case-folded text's UTF-8 bytes, which
        // compare as its code points do.
        QByteArray m_folded;
        std::unique_ptr<QCollatorSortKey> m_collated;
    };

    Key sortKey(const QString& Text) const;
    // The key of a name in raw bytes, read as UTF-8. Plain ASCII names, the
    // bulk of a build tree, take a shorter way to the same key.
    Key sortKey(QByteArrayView Utf8) const;

private:
    QCollator m_collator;
    // The locale has no collation: the collator would compare code points
    // with their letter case.
    bool m_foldCase = false;
};

void sortByListOrder(QList<QByteArray>& Names);

} // namespace Varnolt
