#pragma once
// The shell's own refusal of a call: the page receives the text as a plain string, like the
// dispatcher's refusals of unknown names and bad arguments, never as a command error object.

#include <stdexcept>

namespace terrace::shell {

class ShellRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace terrace::shell
