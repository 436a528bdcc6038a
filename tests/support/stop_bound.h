#pragma once

// How long a stop may take in the tests: the program's own half second, ten times that where
// the sanitizers make every instruction several times slower and a loaded machine does the rest.

#include <chrono>

namespace morvane {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

inline constexpr std::chrono::milliseconds kStopBound{kSanitized ? 5000 : 500};

} // namespace morvane
