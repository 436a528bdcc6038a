#pragma once

// Small value types the search works with.

#include "scoring/letters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane {

/// A sum under each method, indexed by method number − 1.
using Sums = std::array<int, 3>;

/// Matches per method, indexed by method number 1..3; element 0 is unused.
struct MethodCounts {
    std::array<std::int64_t, 4> byMethod{};

    std::int64_t total() const { return byMethod[1] + byMethod[2] + byMethod[3]; }
};

/// The sums of the first `length` bytes of `text` (all of it when shorter).
Sums sumsOf(std::string_view text, std::size_t length = kMaxCombinationBytes);

} // namespace morvane
