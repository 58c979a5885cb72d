// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What screen readers are told about the program's containers (a group of
// controls, a message box): only the controls shown in them, so that a
// hidden button, an option the file type does not offer, a label with
// nothing to say or a message box's folded-away details are not announced.
// The desktop's accessibility bridge reads this through Qt's accessibility
// interfaces.

#include <QAccessible>
#include <QString>

struct QMetaObject;

namespace Varnolt {

// Widgets of widgetClass (a class of the program's own, so that Qt's own
// interface for its base is not the one used) are announced with role and
// only their shown children: their name is their accessible name, else
// their caption (a group's title, a window's title), their description
// their accessible description, else their tooltip (a message box: its
// text).
void announceShownChildrenOnly(const QMetaObject& widgetClass, QAccessible::Role role);

// Text with a mnemonic, as a screen reader or a tooltip says it: "&&" is
// "&", and a single "&" goes.
QString withoutMnemonic(const QString& text);
// Text shown as it is in a caption that has a mnemonic of its own.
QString escapeMnemonics(QString text);

} // namespace Varnolt
