#pragma once

// Small value types the search works with.

#include "scoring/letters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane {

/// A sum under each method.
using Sums = PerMethod<int>;

/// Matches per method.
struct MethodCounts {
    PerMethod<std::int64_t> byMethod;

    std::int64_t total() const { return byMethod[Method::v1] + byMethod[Method::v2] + byMethod[Method::v3]; }
};

/// The sums of the first `length` bytes of `text` (all of it when shorter).
Sums sumsOf(std::string_view text, std::size_t length = kMaxCombinationBytes);

} // namespace morvane
