// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the README's pictures of the main window: a developer's ~/src of
// twenty projects, its artefacts listed, flat or grouped by project.
//
//   screenshots OUT.png [--size WxH | --size max] [--german] [--dark] [--grouped]
//
// "make screenshots" runs it under Xvfb on a 1366 x 768 screen, once for
// each picture; QT_SCALE_FACTOR is read by Qt itself. The window is drawn
// without the desktop's frame.

#include "mainwindow.h"
#include "resultlistview.h"
#include "support/srctree.h"
#include "support/temptree.h"
#include "translations.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

// The file-type index written into the INI's [FileMask] section.
constexpr int kProjectArtefacts = 19;

// Palette used with --dark together with the Fusion style; disabled texts get their own grey so
// they stay distinct from enabled ones.
QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2e), base(0x1e, 0x1e, 0x20), text(0xe8, 0xe8, 0xea);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x94));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    p.setColor(QPalette::Light, QColor(0x45, 0x45, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x84));
    return p;
}

// Exit code 2 marks a wrong command line; every argument error returns through here.
int usage() {
    std::fprintf(stderr, "usage: screenshots OUT.png [--size WxH|max] [--german] [--dark] "
                         "[--grouped]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // HOME and the XDG directories point into a fresh temporary directory before the QApplication
    // exists, so the user's real settings and data are neither read nor changed.
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnolt"));
    QStringList args = QApplication::arguments().mid(1);
    // The output path must come first; an empty list or a leading '-' means it is missing.
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')))
        return usage();
    const QString out = args.takeFirst();
    QString size;
    bool german = false, dark = false, grouped = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // A "--size" with nothing after it is not taken as a size and falls to usage.
        if (a == QLatin1String("--size") && !args.isEmpty())
            size = args.takeFirst();
        else if (a == QLatin1String("--german"))
            german = true;
        else if (a == QLatin1String("--dark"))
            dark = true;
        else if (a == QLatin1String("--grouped"))
            grouped = true;
        else
            return usage();
    }

    // --german sets the default locale for numbers and dates and loads the translations; the
    // optional keeps the translations alive until main returns.
    const QLocale locale = german ? QLocale(QLocale::German, QLocale::Germany)
                                  : QLocale(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(locale);
    std::optional<Varnolt::Translations> translations;
    if (german)
        translations.emplace(app, locale);
    // The Fusion style keeps the pictures independent of the desktop's style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (dark)
        QApplication::setPalette(darkPalette());

    TestSupport::TempTree tree;
    // Twenty projects under ana/src, one per name given.
    TestSupport::makeSourceTree(tree, "ana/src", 20, 1760000000,
                                {"webshop",      "ledger-rs", "imgtool",    "scraper",
                                 "android-app",  "billing",   "dashboard",  "termchat",
                                 "raytracer",    "notebooks", "mobile-api", "payroll",
                                 "landing-page", "wasm-demo", "synth",      "etl-jobs",
                                 "inventory",    "geo-tiles", "cli-tools",  "auth-service"});
    const std::string ini = tree.path("varnolt.INI");
    // The INI sets the start directory to the project tree, turns the trash on and sets grouping
    // by project from --grouped.
    std::ofstream(ini) << "[FileMask]\nIndex=" << kProjectArtefacts
                       << "\n[Options]\nUseTrash=1\n[StartLocation]\nDirectory="
                       << tree.path("ana/src") << "\n[Window]\nGroupByProject=" << (grouped ? 1 : 0)
                       << "\n";

    Varnolt::MainWindow window(QString::fromStdString(ini));
    // "max" fills the screen's available area; otherwise "WxH" is split at 'x', e.g. "1200x700"
    // gives 1200 by 700, while "1200" alone gives usage and a part that is not a number turns into
    // 0.
    if (size == QLatin1String("max")) {
        window.setGeometry(window.screen()->availableGeometry());
    } else if (!size.isEmpty()) {
        const QStringList wh = size.split(QLatin1Char('x'));
        if (wh.size() != 2)
            return usage();
        window.resize(wh[0].toInt(), wh[1].toInt());
    }
    window.show();
    // A window grabbed before it is exposed may not be drawn yet.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // buildList starts the search; qWaitFor polls the session for up to 60 s until it is idle.
    window.buildList();
    if (!QTest::qWaitFor([&] { return !window.session().isBusy(); }, 60000))
        return 1;
    // A few entries chosen, as a user about to take them out would have.
    auto* list = window.findChild<Varnolt::ResultListView*>(QStringLiteral("ListBox1"));
    // Rows 1, 2 and 4 are selected only when the list is shown and has more than 4 rows, so every
    // selected index exists.
    if (list && list->isVisible() && list->model()->rowCount() > 4) {
        list->setFocus();
        for (int row : {1, 2, 4})
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // 300 ms lets the selection and focus repaint before the grab.
    QTest::qWait(300);
    // grab draws the window's own contents, without the desktop's frame; save picks the image
    // format from the file name's extension.
    if (!window.grab().save(out)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(out));
        return 1;
    }
    // Prints the picture's size in pixels after the output name.
    QTextStream(stdout) << out << ": " << window.width() << "x" << window.height() << "\n";
    return 0;
}
