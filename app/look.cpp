/*
 * Builds the shared pieces of the program's look: labels placed at fixed pixel positions with
 * their text, the program icon from the embedded resources, a 32x32 icon label and the bold navy
 * application-name label, each label made through MakeLabel.
 */
#include "app/look.h"

#include "platform/widgets.h"

#include <QIcon>
#include <QLabel>

static void InitResources() {
    Q_INIT_RESOURCE(resources);
}

namespace app {

QLabel* MakeLabel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height,
                  const QString& Text) {
    auto* l = platform::Place<QLabel>(Parent, Name, Left, Top, Width, Height);
    l->setText(Text);
    return l;
}

QIcon ProgramIcon() {
    // Resources of a static library must be registered by hand.
    static const bool registered = (InitResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/varnolt/varnolt.png"));
}

QLabel* MakeIconLabel(QWidget* Parent, const char* Name, int Left, int Top) {
    QLabel* l = MakeLabel(Parent, Name, Left, Top, 32, 32);
    l->setPixmap(ProgramIcon().pixmap(32, 32));
    return l;
}

QLabel* MakeAppNameLabel(QWidget* Parent, int Left, int Top) {
    QLabel* l = MakeLabel(Parent, "lblAppName", Left, Top, 149, 16);
    l->setFont(platform::ArialFont(13, true));
    QPalette navy = l->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(navy);
    return l;
}

} // namespace app
