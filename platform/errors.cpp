/*
 * Builds the I/O error for an errno code, with ErrorText's wording as its text.
 */
#include "platform/errors.h"

#include "platform/filesystem.h"

namespace platform {

EInOutError EInOutError::FromErrno(int code) {
    return EInOutError(ErrorText(code), code);
}

} // namespace platform
