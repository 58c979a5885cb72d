// SPDX-License-Identifier: GPL-3.0-or-later
#include "controlgroup.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QMenu>

#include <mutex>

namespace Varnolt {

namespace {

// Whether a screen reader is told about w: shown in the group, and a label
// only when it has text or a picture.
bool announced(const QWidget* w) {
    if (w->isWindow() || w->isHidden() || qobject_cast<const QMenu*>(w))
        return false;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return true;
}

class AccessibleGroup final : public QAccessibleWidget {
public:
    explicit AccessibleGroup(QWidget* w) : QAccessibleWidget(w, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        const auto* group = static_cast<const QGroupBox*>(widget());
        if (t == QAccessible::Name && group->accessibleName().isEmpty())
            return withoutMnemonic(group->title());
        if (t == QAccessible::Description && group->accessibleDescription().isEmpty())
            return group->toolTip();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = children();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        return static_cast<int>(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> children() const {
        QList<QWidget*> shown;
        for (QObject* o : widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && announced(w))
                shown.append(w);
        return shown;
    }
};

QAccessibleInterface* groupFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ControlGroup::staticMetaObject.className()) &&
        object->isWidgetType())
        return new AccessibleGroup(static_cast<QWidget*>(object));
    return nullptr;
}

void installFactory() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(groupFactory); });
}

} // namespace

ControlGroup::ControlGroup(QWidget* parent) : QGroupBox(parent) {
    installFactory();
}

ControlGroup::ControlGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    installFactory();
}

QSize ControlGroup::minimumSizeHint() const {
    // The layout's own minimum, with the margins the title and frame take.
    return QWidget::minimumSizeHint();
}

bool ControlGroup::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut && m_target && m_target->isVisible() &&
        m_target->isEnabled()) {
        m_target->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QGroupBox::event(event);
}

QString withoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (++i == text.size())
                break;
        }
        out += text[i];
    }
    return out;
}

QString escapeMnemonics(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace Varnolt
