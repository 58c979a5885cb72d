#pragma once

#include <QFont>
#include <QStringList>

namespace platform {

// The windows' face at a size in pixels. Where Arial itself is missing,
// fontconfig stands a metric-compatible face (Liberation Sans) in for it,
// so captions keep their widths.
QFont ArialFont(int Pixels, bool Bold = false);

} // namespace platform
