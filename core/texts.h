// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts the user reads, in the language the program loaded a
// translation for (the English text itself when there is none):
// Texts::tr("...") in code without a class of its own to translate in.

#include <QCoreApplication>

namespace Varnolt {

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(Texts)
};

} // namespace Varnolt
