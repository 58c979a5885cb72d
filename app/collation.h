#pragma once

// The order of names and paths in lists: the user's collation, without
// regard to letter case; ties fall back to the raw bytes so that the order
// is total and repeatable.

#include <QByteArray>
#include <QCollator>
#include <QList>

namespace app {

QCollator ListCollator();
void SortByCollation(QList<QByteArray>& Names);

} // namespace app
