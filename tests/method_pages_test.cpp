// The pages the match lines link to, read back as a browser's user would read them.

#include "report/method_pages.h"
#include "run/search_run.h"
#include "tests/support/cp1251.h"
#include "tests/support/letter_table.h"
#include "tests/support/recording_window.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

namespace morvane {
namespace {

// Runs a search over one surname, one first name and one patronymic, with match pages off, then
// reads the method pages back from the run's out folder. MethodPageTest repeats each check once
// for every method in kMethods. The checks cover the page's frame and line endings, a value table
// that must agree with the letter table, and a grid in which a letter's value is ten times its row
// number plus its column. AreWrittenOnlyWhereMissing checks that the run leaves existing pages and
// symbolic links alone, and writes a page only where none is present.
class MethodPagesTest : public testing::Test {
protected:
    // Each call makes its own window and run over the same folder. The method pages are read after
    // it even though match pages are off, so the run writes them either way.
    void run()
    {
        RecordingWindow window;
        SearchRun(window).run({{toCp1251("Иванов")}, {toCp1251("Иван")}, {toCp1251("Павлович")}}, dir.path(),
                              {.matchPages = false, .exportFile = {}});
    }
    std::filesystem::path out() const { return dir.path() / "out"; }

    TempDir dir;
};

class MethodPageTest : public MethodPagesTest, public testing::WithParamInterface<Method> {
protected:
    // Used as 1 to 3: it is the number in the page title and, less one, the index into the column
    // counts.
    int method() const { return static_cast<int>(GetParam()); }
    std::string page() const { return readFile(out() / methodPageName(GetParam())); }
};

TEST_P(MethodPageTest, IsAWholePageInTheFormatOfTheOthers)
{
    run();
    const std::string text = page();
    EXPECT_TRUE(text.starts_with("<html><head><meta http-equiv=Content-Type content=\"text/html; "
                                 "charset=windows-1251\"><title>"
                                 + toCp1251("Метод ") + std::to_string(method()) + "</title><body>\r\n"));
    EXPECT_TRUE(text.ends_with("<a href=index.html>" + toCp1251("Назад к результатам поиска") + "</a>\r\n"
                               "</body></html>\r\n"));
    // The first LF must follow a CR. The count check below then catches a bare LF or CR anywhere
    // else, unless the two happen to balance.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "lines end in CR LF";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
}

TEST_P(MethodPageTest, TheValueTableHoldsEveryLetterWithItsValueFromTheLetterTable)
{
    run();
    const std::string text = page();
    // Group 1 is a capital, group 2 the optional small letter after a space, and group 3 the
    // value. One character per group is enough because the page is single-byte windows-1251.
    const std::regex row("<tr><td>(.)(?: (.))?</td><td>([0-9]+)</td></tr>");
    std::set<unsigned char> capitals;
    bool smallYoSeen = false;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
        const auto letter = static_cast<unsigned char>((*it)[1].str()[0]);
        const int value = std::stoi((*it)[3]);
        // 0xB8 is the small ё. It has a row of its own, with value 0, and is kept out of the
        // capitals counted below.
        if (letter == 0xB8) {
            smallYoSeen = true;
            EXPECT_EQ(value, 0) << "the small yo scores nothing";
            continue;
        }
        const LetterRow* tableRow = letterRowOf(letter);
        ASSERT_NE(tableRow, nullptr) << "byte " << int(letter);
        EXPECT_EQ(value, tableRow->value(method())) << "byte " << int(letter);
        EXPECT_EQ(value, letterValue(GetParam(), letter));
        if ((*it)[2].matched) {
            const auto small = static_cast<unsigned char>((*it)[2].str()[0]);
            EXPECT_EQ(foldLetter(small), letter) << "the small letter beside its capital";
        } else {
            // 0xA8, the capital Ё, is the one capital whose row lists no small letter.
            EXPECT_EQ(letter, 0xA8) << "only Yo stands without its small letter";
        }
        capitals.insert(letter);
    }
    // 33 capitals, Ё included, each must appear at least once.
    EXPECT_EQ(capitals.size(), 33u);
    EXPECT_TRUE(smallYoSeen);
}

TEST_P(MethodPageTest, TheGridPutsEachLetterAtItsValuesRowAndColumn)
{
    run();
    const std::string text = page();
    // One grid row is a digit in a header cell followed by cells that are either empty or hold a
    // letter, a line break and a number. The cell pattern then walks those cells one by one.
    const std::regex gridRow("<tr><th>([0-9])</th>((?:<td>[^<]*(?:<br>[0-9]+)?</td>)+)</tr>");
    const std::regex cell("<td>(?:(.)<br>([0-9]+))?</td>");
    const std::size_t columns[] = {9, 6, 7};
    std::set<unsigned char> placed;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), gridRow); it != std::sregex_iterator(); ++it) {
        const int gridRowNumber = std::stoi((*it)[1]);
        const std::string cells = (*it)[2];
        std::size_t column = 0;
        for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c) {
            // Counting comes before the empty-cell skip, so empty cells keep their places. For
            // example, a letter in the third cell of row 2 must be worth 23.
            ++column;
            if (!(*c)[1].matched)
                continue;
            const auto letter = static_cast<unsigned char>((*c)[1].str()[0]);
            const LetterRow* tableRow = letterRowOf(letter);
            ASSERT_NE(tableRow, nullptr) << "byte " << int(letter);
            EXPECT_EQ(std::stoi((*c)[2]), tableRow->value(method())) << "byte " << int(letter);
            EXPECT_EQ(tableRow->value(method()), 10 * gridRowNumber + static_cast<int>(column))
                << "byte " << int(letter);
            placed.insert(letter);
        }
        // Every grid row has the full width for the method: 9, 6 or 7 cells.
        EXPECT_EQ(column, columns[method() - 1]) << "row " << gridRowNumber;
    }
    EXPECT_EQ(placed.size(), 33u);

    std::smatch said;
    // The page's own prose must name the same column count and the same value for the capital Ё as
    // the grid and the letter table.
    ASSERT_TRUE(std::regex_search(text, said, std::regex(toCp1251("таблицу из ([0-9]+) столбцов"))));
    EXPECT_EQ(std::stoul(said[1]), columns[method() - 1]);
    ASSERT_TRUE(std::regex_search(text, said, std::regex(toCp1251("прописная Ё даёт ([0-9]+)"))));
    EXPECT_EQ(std::stoi(said[1]), letterRowOf(0xA8)->value(method()));
}

// Each instance is named by methodTag of its method.
INSTANTIATE_TEST_SUITE_P(Methods, MethodPageTest, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<Method>& methodInfo) {
                             return std::string(methodTag(methodInfo.param));
                         });

TEST_F(MethodPagesTest, AreWrittenOnlyWhereMissing)
{
    // Symbolic links need rights on Windows, so the test is skipped there.
    MORVANE_SKIP_ON_WINDOWS("symbolic links for every user");
    std::filesystem::create_directory(out());
    const std::string own = "<html>my own notes on method 2</html>\n";
    writeFile(out() / "v2_d.htm", own);
    const std::filesystem::path victim = dir.path() / "victim.txt";
    writeFile(victim, "keep me");
    // v2 is the user's own page, v1 a link to a file outside the folder, and v3 a link to nothing.
    std::filesystem::create_symlink(victim, out() / "v1_d.htm");
    std::filesystem::create_symlink(dir.path() / "nowhere", out() / "v3_d.htm");

    run();
    // A second run must keep all three as they are too.
    run();
    EXPECT_EQ(readFile(out() / "v2_d.htm"), own);
    EXPECT_EQ(readFile(victim), "keep me") << "no page is written through a link";
    EXPECT_TRUE(std::filesystem::is_symlink(out() / "v1_d.htm"));
    EXPECT_TRUE(std::filesystem::is_symlink(out() / "v3_d.htm"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere")) << "nor through a dangling one";

    // Removing the dangling link leaves v3 missing, so the next run writes it fresh and equal to
    // methodPage.
    std::filesystem::remove(out() / "v3_d.htm");
    run();
    EXPECT_EQ(readFile(out() / "v3_d.htm"), methodPage(Method::v3)) << "a missing page comes back";
    EXPECT_EQ(readFile(out() / "v2_d.htm"), own);
}

} // namespace
} // namespace morvane
