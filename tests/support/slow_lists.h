#pragma once

// Lists that keep a run busy for many seconds, for the tests that stop one. Each shape is one
// that once kept the window from handling its events: matches at every Combination, none among
// short entries, none where every patronymic reaches past the cut, none where every list has a
// long tail.

#include "tests/support/cp1251.h"
#include "tests/support/test_files.h"

#include <ostream>
#include <string>
#include <vector>

namespace morvane {

struct SlowShape {
    const char* name;
    std::size_t fams, names, otchs;
    std::string fam, first, otch; // every entry of a list is the same
    bool matches;                 // whether every Combination is a match
};

inline std::vector<SlowShape> slowShapes()
{
    return {
        // Иванов Иван Павлович is 666 under method 1: 16 million matches, seconds of writing and
        // 2 GB of pages if the stop were missed.
        {"denseMatches", 400, 400, 100, toCp1251("Иванов"), toCp1251("Иван"), toCp1251("Павлович"), true},
        {"noMatchShortEntries", 20000, 20000, 100, "x", "y", "z", false},
        {"noMatchPatronymicsPastTheCut", 20000, 20000, 1000, "x", "y", std::string(300, 'z'), false},
        {"noMatchLongTailsEverywhere", 20000, 20000, 1000, "x" + std::string(70, ' '), "y" + std::string(70, ' '),
         "z" + std::string(150, ' '), false},
    };
}

/// For GoogleTest's messages: a shape by its name.
inline void PrintTo(const SlowShape& shape, std::ostream* out)
{
    *out << shape.name;
}

inline void writeSlowLists(const std::filesystem::path& dir, const SlowShape& shape)
{
    writeListFile(dir / "fams.txt", std::vector<std::string>(shape.fams, shape.fam));
    writeListFile(dir / "names.txt", std::vector<std::string>(shape.names, shape.first));
    writeListFile(dir / "otch.txt", std::vector<std::string>(shape.otchs, shape.otch));
}

/// Every Combination a match (the first shape), so a run writes pages from its first surname on
/// and for seconds after on any machine: writing is work no engine can skip. Its only letter
/// page is that of И.
inline void writeDenseMatchLists(const std::filesystem::path& dir)
{
    writeSlowLists(dir, slowShapes().front());
}
inline constexpr unsigned char kDenseMatchLetter = 0xC8;

/// The shape the tests use where any slow run will do.
inline void writeSlowLists(const std::filesystem::path& dir)
{
    writeSlowLists(dir, slowShapes()[1]);
}

} // namespace morvane
