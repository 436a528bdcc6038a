#pragma once

// The audit of a list (morvane-cli --check): the entries whose sums would silently be wrong, or
// that are not what their author meant.

#include "lists/list_loading.h"

#include <array>
#include <string>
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
};

inline constexpr std::size_t kFindingKinds = 10;

struct Finding {
    FindingKind kind;
    std::size_t line; // 0 for a finding about the file as a whole
    std::string entry; // Windows-1251
    std::string reason;
};

/// The findings of one list, by line, the file's own first; `encoding` is how its file was read.
std::vector<Finding> auditList(const NameList& entries, const ListEncoding& encoding);

} // namespace morvane
