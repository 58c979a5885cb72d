// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's texts in the user's language: its own translation (built
// into the program) and Qt's, for the buttons and dialogs Qt draws itself,
// for the first of the user's languages that has one. Nothing is loaded
// for English, in the C locale, or for a language without a translation.

#include <QLocale>
#include <QTranslator>

class QCoreApplication;

namespace Varnolt {

class Translations {
public:
    // app must exist: translations are installed into it.
    explicit Translations(QCoreApplication& app, const QLocale& locale = QLocale());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether the program's own translation was loaded.
    bool loaded() const { return m_ownLoaded; }

private:
    QTranslator m_own, m_qt;
    bool m_ownLoaded = false, m_qtLoaded = false;
};

} // namespace Varnolt
