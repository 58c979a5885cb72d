#include "core/errors.h"

#include "core/filesystem.h"

namespace Varnolt {

IoError IoError::fromErrno(int code) {
    return IoError(errorText(code), code);
}

} // namespace Varnolt
