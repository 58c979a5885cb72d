// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Arithmetic on counts, indexes and positions: a result that does not fit the
// target type raises RangeError (conversion) or OverflowError (arithmetic)
// instead of wrapping silently.

#include "errors.h"

#include <QtCore/qnumeric.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace Varnolt {

template <typename To, typename From> To checkedCast(From value) {
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    if constexpr (std::is_signed_v<From> && !std::is_signed_v<To>) {
        if (value < 0)
            throw RangeError();
    }
    if constexpr (std::is_signed_v<To> && !std::is_signed_v<From>) {
        if (value > static_cast<std::make_unsigned_t<To>>(std::numeric_limits<To>::max()))
            throw RangeError();
    } else if constexpr (std::is_signed_v<To> == std::is_signed_v<From>) {
        if (value < std::numeric_limits<To>::min() || value > std::numeric_limits<To>::max())
            throw RangeError();
    } else {
        // signed From, unsigned To: negative excluded above
        if (static_cast<std::make_unsigned_t<From>>(value) > std::numeric_limits<To>::max())
            throw RangeError();
    }
    return static_cast<To>(value);
}

template <typename T> T checkedAdd(T a, T b) {
    T r;
    if (qAddOverflow(a, b, &r))
        throw OverflowError();
    return r;
}

// a + b, or the limit of T it passes: a total that cannot be held is shown
// as the largest there is, never as a number that wrapped.
template <typename T> T saturatingAdd(T a, T b) {
    T r;
    if (qAddOverflow(a, b, &r))
        return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return r;
}

template <typename T> T checkedSub(T a, T b) {
    T r;
    if (qSubOverflow(a, b, &r))
        throw OverflowError();
    return r;
}

template <typename T> T checkedMul(T a, T b) {
    T r;
    if (qMulOverflow(a, b, &r))
        throw OverflowError();
    return r;
}

} // namespace Varnolt
