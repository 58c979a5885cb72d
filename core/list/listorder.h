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
#include <optional>

namespace Varnolt {

class ListOrder {
public:
    // The order of the default locale at the time it is made.
    ListOrder();

    // A text's place in the order. A key is compared together with the text
    // it was made from: in a locale without a collation a plain ASCII text,
    // the bulk of a build tree, is its own key, folded as it is compared,
    // so that a million keys cost no allocation.
    class Key {
    public:
        Key() = default;
        // Lists of a million keys grow and merge: moving must never copy,
        // and a key is one pointer.
        Key(Key&&) noexcept = default;
        Key& operator=(Key&&) noexcept = default;

    private:
        friend class ListOrder;
        struct Made;
        // What a key holds where its text is not its own key; nullptr for
        // a plain ASCII text in a locale without a collation.
        std::unique_ptr<const Made> m_made;
    };

    // The key of a name in raw bytes, read as UTF-8.
    Key sortKey(QByteArrayView utf8) const;
    // Less than, equal to or greater than 0 as textA comes before, together
    // with or after textB; each key is the one made from its text. Texts
    // that tie differ at most in letter case or in what the collation
    // ignores: the caller breaks the tie.
    static int compare(const Key& a, QByteArrayView textA, const Key& b, QByteArrayView textB);

private:
    QCollator m_collator;
    // The locale has no collation: the collator would compare code points
    // with their letter case.
    bool m_foldCase = false;
};

// A key made of more than its text: with a collation, the collation's key;
// without, the case-folded text's UTF-8 bytes, which compare as its code
// points do.
struct ListOrder::Key::Made {
    QByteArray folded;
    std::optional<QCollatorSortKey> collated;
};

void sortByListOrder(QList<QByteArray>& names);

} // namespace Varnolt
