// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace Varnolt {

// Installs the program's own translation first and tries Qt's only once that has loaded, so each
// loaded flag records which translator the destructor must remove.
Translations::Translations(QCoreApplication&, const QLocale& locale) {
    m_ownLoaded = m_own.load(locale, QStringLiteral("varnolt"), QStringLiteral("_"),
                             QStringLiteral(":/i18n"));
    if (!m_ownLoaded)
        return; // Qt's texts alone would make a window of two languages
    QCoreApplication::installTranslator(&m_own);
    m_qtLoaded = m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (m_qtLoaded)
        QCoreApplication::installTranslator(&m_qt);
}

// Removes the translators in the reverse order of installation, and only those that were
// installed.
Translations::~Translations() {
    if (m_qtLoaded)
        QCoreApplication::removeTranslator(&m_qt);
    if (m_ownLoaded)
        QCoreApplication::removeTranslator(&m_own);
}

} // namespace Varnolt
