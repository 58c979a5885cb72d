#pragma once

#include <stdexcept>
#include <string>

namespace Varnolt {

// Every failure the program reports to the user is one of these; the text is
// what the default error box shows (followed by ".").
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file-system operation that the system refused. Code is errno, or 0 when
// the text stands for itself ("Invalid filename").
class IoError : public Error {
public:
    IoError(const std::string& text, int errorCode) : Error(text), code(errorCode) {}
    static IoError fromErrno(int code);
    const int code;
};

class RangeError : public Error {
public:
    RangeError() : Error("Range check error") {}
};

class OverflowError : public Error {
public:
    OverflowError() : Error("Integer overflow") {}
};

} // namespace Varnolt
