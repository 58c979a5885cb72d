/*
 * Builds the windows' font at a pixel size, listing Liberation Sans after Arial as the fallback
 * family.
 */
#include "platform/fonts.h"

namespace platform {

QFont ArialFont(int Pixels, bool Bold) {
    QFont f(QStringLiteral("Arial"));
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(Pixels);
    f.setBold(Bold);
    return f;
}

} // namespace platform
