#pragma once

// The audit of a list (morvane-cli --check): the entries whose sums would silently be wrong, or
// that are not what their author meant.

#include "lists/list_loading.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

enum class FindingKind {
    latinLetter,
    smallYo,
    undefinedByte,
    controlCharacter,
    byteOrderMark,
    utf8AsWindows1251,
    spaces,
    emptyEntry,
    duplicate,
    encodingOverridden,
    closeCall,
};

inline constexpr std::size_t kFindingKinds = 11;

struct Finding {
    FindingKind kind;
    std::size_t line; // 0 for a finding about the file as a whole
    std::string entry; // Windows-1251
    std::string reason;
};

/// The findings of one list, by line, the file's own first; `encoding` is how its file, named
/// `file` in the advice, was read.
std::vector<Finding> auditList(const NameList& entries, const ListEncoding& encoding, std::string_view file);

/// How --encoding names an encoding: "windows-1251", "utf-8", "utf-16le", "koi8-r", ...
std::string encodingOption(Encoding encoding);

} // namespace morvane
