#pragma once
// The message of the Error a piece of code throws, for tests that compare failures as text.
#include <functional>
#include <string>

#include "core/error.hpp"

namespace veltrane::testing {

// e.message() of the Error that f throws, or "(no error)".
inline std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return "(no error)";
}

}  // namespace veltrane::testing
