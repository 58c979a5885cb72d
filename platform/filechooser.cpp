// SPDX-License-Identifier: GPL-3.0-or-later
#include "filechooser.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

namespace Varnolt {
namespace {

// The real service: Qt's file dialog over the active window, if there is one.
class QtFileChooser final : public FileChooser {
public:
    QString saveFile(const QString& caption, const QString& suggested,
                     const QString& filter) override {
        // The dialog asks before it replaces a file.
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, suggested,
                                            filter);
    }
};

// Set by setFileChooser; while null, the real dialog is used.
FileChooser* gOverride = nullptr;

} // namespace

FileChooser& fileChooser() {
    static QtFileChooser real;
    // The real chooser is built on the first call; a replacement wins whenever one is set.
    return gOverride ? *gOverride : real;
}

FileChooser* setFileChooser(FileChooser* chooser) {
    // Hands back the previous replacement so a test can put it back.
    return std::exchange(gOverride, chooser);
}

} // namespace Varnolt
