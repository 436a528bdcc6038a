#pragma once

#include <array>

namespace morvane {

// The letter table, row by row: position, capital byte, and the three values.
struct LetterRow {
    int position;
    unsigned char capital;
    int method1, method2, method3;

    int value(int method) const { return method == 1 ? method1 : method == 2 ? method2 : method3; }
};

constexpr std::array<LetterRow, 33> kLetterTable{{
    {1, 0xC0, 46, 11, 11},  {2, 0xC1, 45, 12, 12},  {3, 0xC2, 44, 13, 13},  {4, 0xC3, 43, 14, 14},
    {5, 0xC4, 42, 15, 15},  {6, 0xC5, 41, 16, 16},  {7, 0xA8, 39, 21, 17},  {8, 0xC6, 38, 22, 21},
    {9, 0xC7, 37, 23, 22},  {10, 0xC8, 36, 24, 23}, {11, 0xC9, 35, 25, 24}, {12, 0xCA, 34, 26, 25},
    {13, 0xCB, 33, 31, 26}, {14, 0xCC, 32, 32, 27}, {15, 0xCD, 31, 33, 31}, {16, 0xCE, 29, 34, 32},
    {17, 0xCF, 28, 35, 33}, {18, 0xD0, 27, 36, 34}, {19, 0xD1, 26, 41, 35}, {20, 0xD2, 25, 42, 36},
    {21, 0xD3, 24, 43, 37}, {22, 0xD4, 23, 44, 41}, {23, 0xD5, 22, 45, 42}, {24, 0xD6, 21, 46, 43},
    {25, 0xD7, 19, 51, 44}, {26, 0xD8, 18, 52, 45}, {27, 0xD9, 17, 53, 46}, {28, 0xDA, 16, 54, 47},
    {29, 0xDB, 15, 55, 51}, {30, 0xDC, 14, 56, 52}, {31, 0xDD, 13, 61, 53}, {32, 0xDE, 12, 62, 54},
    {33, 0xDF, 11, 63, 55},
}};

/// The row of a capital's byte; nullptr for a byte that is no capital.
inline const LetterRow* letterRowOf(unsigned char capital)
{
    for (const LetterRow& row : kLetterTable) {
        if (row.capital == capital)
            return &row;
    }
    return nullptr;
}

} // namespace morvane
