#pragma once

// morvane-cli's command line: its words read into options, and its help text.

#include "cli/score_texts.h"
#include "lists/list_loading.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

struct Options {
    std::filesystem::path dir = ".";
    bool matchPages = true; // --no-lists turns the letter pages off
    ForcedEncodings encodings; // none: each file's own
    bool check = false;
    bool json = false;
    bool quiet = false;
    std::optional<std::filesystem::path> exportFile; // as given, relative to the current folder
    ScoreTexts scoreTexts;
    std::optional<int> target; // none: 666
    /// --help or --version came first: the program prints that and ends, the rest unread.
    bool help = false;
    bool version = false;
};

/// A mistake on the command line; the message names it.
struct UsageError {
    std::string message;
};

/// Reads the options from `argv` (UTF-8 words); raises UsageError on a mistake.
Options parseCommandLine(int argc, char* argv[]);

/// What --help prints.
std::string_view usageText();

} // namespace morvane
