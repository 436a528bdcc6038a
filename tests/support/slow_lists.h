#pragma once

// Lists that keep a run busy for many seconds, for the tests that stop one. Each shape is one
// that once kept the window from handling its events: matches at every Combination, none among
// short entries, none where every patronymic reaches past the cut, none where every list has a
// long tail; and with the match pages off, three lists of the largest size whose entries nearly
// all have sums of their own, so that counting takes the longest pieces of work there are
// (transforms of the sums' histograms), whole or cut after surnames of many lengths.

#include "tests/support/cp1251.h"
#include "tests/support/test_files.h"

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace morvane {

struct SlowShape {
    const char* name;
    std::size_t fams, names, otchs;
    std::string fam, first, otch; // every entry of a list is the same, or its tail where distinctWords
    bool matches;                 // whether every Combination is a match
    bool distinctWords = false;   // each entry a word of 8 to 20 random Cyrillic letters, then the tail
    bool listsOff = false;        // a run that counts, without the match pages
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
        {"capacityDistinctSumsListsOff", 100001, 100001, 100001, "", "", "", false, true, true},
        {"capacityCutAfterSurnamesListsOff", 100001, 100001, 100001, std::string(220, ' '), "", "", false, true, true},
    };
}

/// The first shape that counts with the lists off, where any slow count will do.
inline SlowShape slowCountingShape()
{
    for (const SlowShape& shape : slowShapes()) {
        if (shape.listsOff)
            return shape;
    }
    return {};
}

/// For GoogleTest's messages: a shape by its name.
inline void PrintTo(const SlowShape& shape, std::ostream* out)
{
    *out << shape.name;
}

/// `count` entries: `tail` alone, or after a random word where the shape asks for words. The
/// same seed gives the same lists everywhere: std::mt19937's numbers are fixed by the standard.
inline std::vector<std::string> slowEntries(const SlowShape& shape, std::size_t count, const std::string& tail,
                                            unsigned seed)
{
    if (!shape.distinctWords)
        return std::vector<std::string>(count, tail);
    std::mt19937 random(seed);
    std::vector<std::string> entries(count);
    for (std::string& entry : entries) {
        for (auto letters = 8 + random() % 13; letters > 0; --letters)
            entry += static_cast<char>(0xE0 + random() % 32); // а to я
        entry += tail;
    }
    return entries;
}

inline void writeSlowLists(const std::filesystem::path& dir, const SlowShape& shape)
{
    writeListFile(dir / "fams.txt", slowEntries(shape, shape.fams, shape.fam, 1));
    writeListFile(dir / "names.txt", slowEntries(shape, shape.names, shape.first, 2));
    writeListFile(dir / "otch.txt", slowEntries(shape, shape.otchs, shape.otch, 3));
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
