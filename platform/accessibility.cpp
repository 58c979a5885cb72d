// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QSplitterHandle>

#include <mutex>

namespace Varnolt {

namespace {

// Whether a screen reader is told about w: shown in its parent, and a label
// only when it has text or a picture.
bool announced(const QWidget* w) {
    // A splitter's handle is moved with the mouse alone.
    if (w->isWindow() || w->isHidden() || qobject_cast<const QMenu*>(w) ||
        qobject_cast<const QSplitterHandle*>(w))
        return false;
    // A label with neither text nor a picture is left out; any other shown widget that is no
    // window, menu or splitter handle is announced.
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return true;
}

// The interface Qt gets for registered classes. Each call works out the announced children afresh,
// so childCount, child and indexOfChild agree while the children stay unchanged.
class ShownChildren final : public QAccessibleWidget {
public:
    ShownChildren(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QString text(QAccessible::Text t) const override {
        const QWidget* w = widget();
        // Only with no accessible name set: a group box's title with its mnemonic removed, or a
        // window's title.
        if (t == QAccessible::Name && w->accessibleName().isEmpty()) {
            if (const auto* group = qobject_cast<const QGroupBox*>(w))
                return withoutMnemonic(group->title());
            if (w->isWindow())
                return w->windowTitle();
        }
        // With no accessible description set, a message box gives its text, and any other widget
        // its tooltip, even an empty one.
        if (t == QAccessible::Description && w->accessibleDescription().isEmpty()) {
            if (const auto* box = qobject_cast<const QMessageBox*>(w))
                return box->text();
            return w->toolTip();
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return static_cast<int>(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = shown();
        // An index out of range gives nullptr.
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        // A child that is not a widget, or is not announced, gives -1.
        return static_cast<int>(shown().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shown() const {
        QList<QWidget*> children;
        for (QObject* o : widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && announced(w))
                children.append(w);
        return children;
    }
};

// Built on first use; maps class names to the role they are announced with.
QHash<QString, QAccessible::Role>& registered() {
    static QHash<QString, QAccessible::Role> classes;
    return classes;
}

// Unregistered classes and non-widgets get nullptr, which leaves them to Qt's other interfaces.
QAccessibleInterface* shownChildrenFactory(const QString& className, QObject* object) {
    const auto it = registered().constFind(className);
    if (it == registered().cend() || !object->isWidgetType())
        return nullptr;
    return new ShownChildren(static_cast<QWidget*>(object), *it);
}

} // namespace

void announceShownChildrenOnly(const QMetaObject& widgetClass, QAccessible::Role role) {
    static std::once_flag installed;
    // The factory is installed once, however many classes are registered; registering a class
    // again replaces its role.
    std::call_once(installed, [] { QAccessible::installFactory(shownChildrenFactory); });
    registered().insert(QString::fromLatin1(widgetClass.className()), role);
}

QString withoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "&" is dropped and the character after it kept, so "Save && &Quit" gives "Save &
        // Quit"; a "&" at the very end is dropped.
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        out += text[i];
    }
    return out;
}

QString escapeMnemonics(QString text) {
    // Every "&" is doubled: "A&B" becomes "A&&B", which withoutMnemonic turns back into "A&B".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace Varnolt
