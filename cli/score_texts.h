#pragma once

// The calculator of morvane-cli: texts typed on the command line or read from standard input,
// each scored as a run scores a Combination.

#include <iosfwd>
#include <string>
#include <vector>

namespace morvane {

/// A text to score, UTF-8; "-" stands for every line of standard input.
using ScoreTexts = std::vector<std::string>;

/// Scores each text against `target` and prints a block for it (or one JSON object a line).
/// A text that cannot be scored (empty, or holding a character Windows-1251 has no form for)
/// is named on `errors` and passed over. Returns false when there was such a text.
/// `input` is read a line at a time; with `eachLineShown` (someone typing) every line's result
/// is written before the next line is read, else the results go out in large pieces.
bool scoreTexts(const ScoreTexts& texts, int target, bool json, std::istream& input, bool eachLineShown,
                std::ostream& out, std::ostream& errors);

} // namespace morvane
