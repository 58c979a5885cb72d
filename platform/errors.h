#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Every failure the program reports to the user is one of these; the text is
// what the default error box shows (followed by ".").
class EError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file-system operation that the system refused. Code is errno, or 0 when
// the text stands for itself ("Invalid filename").
class EInOutError : public EError {
public:
    EInOutError(const std::string& text, int code) : EError(text), Code(code) {}
    static EInOutError FromErrno(int code);
    const int Code;
};

class ERangeError : public EError {
public:
    ERangeError() : EError("Range check error") {}
};

class EIntOverflow : public EError {
public:
    EIntOverflow() : EError("Integer overflow") {}
};

} // namespace platform
