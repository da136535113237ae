// The mistakes a user can make: a wrong command line or a file that cannot
// be used. Each is set once as the run's error code and reported by one line
// at the end of a normal run, from the message table beside it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
enum class TUserError : std::int32_t {
    None = 0,
    InvalidParameterCount = 1,
    InvalidParameters = 2,
    CannotOpenInput = 3,
    CannotOpenOutput = 4,
    InputNotFound = 5,
};

// The messages of the user errors, indexed by ErrorCode 1 to 5.
inline constexpr std::array<std::string_view, 5> ErrorMessages = {
    "Invalid number of parameters", "Invalid parameter(s)", "Cannot open input file",
    "Cannot open output file",      "Input file not found",
};

// The message of any user error but None.
constexpr std::string_view ErrorMessage(TUserError Error) {
    return ErrorMessages[static_cast<std::size_t>(Error) - 1];
}
} // namespace kolvanta
