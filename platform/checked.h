#pragma once

// Arithmetic on counts, indexes and positions: a result that does not fit the
// target type raises ERangeError (conversion) or EIntOverflow (arithmetic)
// instead of wrapping silently.

#include "platform/errors.h"

#include <QtCore/qnumeric.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace platform {

template <typename To, typename From> To CheckedCast(From value) {
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    if constexpr (std::is_signed_v<From> && !std::is_signed_v<To>) {
        if (value < 0)
            throw ERangeError();
    }
    if constexpr (std::is_signed_v<To> && !std::is_signed_v<From>) {
        if (value > static_cast<std::make_unsigned_t<To>>(std::numeric_limits<To>::max()))
            throw ERangeError();
    } else if constexpr (std::is_signed_v<To> == std::is_signed_v<From>) {
        if (value < std::numeric_limits<To>::min() || value > std::numeric_limits<To>::max())
            throw ERangeError();
    } else {
        // signed From, unsigned To: negative excluded above
        if (static_cast<std::make_unsigned_t<From>>(value) > std::numeric_limits<To>::max())
            throw ERangeError();
    }
    return static_cast<To>(value);
}

template <typename T> T CheckedAdd(T a, T b) {
    T r;
    if (qAddOverflow(a, b, &r))
        throw EIntOverflow();
    return r;
}

template <typename T> T CheckedSub(T a, T b) {
    T r;
    if (qSubOverflow(a, b, &r))
        throw EIntOverflow();
    return r;
}

template <typename T> T CheckedMul(T a, T b) {
    T r;
    if (qMulOverflow(a, b, &r))
        throw EIntOverflow();
    return r;
}

} // namespace platform
