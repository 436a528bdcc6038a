/*
 * Builds, in Windows-1251 with CR LF line ends, the HTML page that explains one scoring method,
 * and writes the pages that are missing from the output folder. The grid, the value table and the
 * worked example are all computed from letterNumber, letterValue, foldLetter and appendBreakdown,
 * so each page follows the scoring code rather than repeating its numbers. methodPage joins the
 * sections in a fixed order. writeMissingMethodPages creates only names that are absent and
 * removes a page whose write fails.
 */
#include "report/method_pages.h"

#include "report/cp1251_literal.h"
#include "report/html.h"
#include "files/text_file.h"
#include "scoring/score.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace morvane {

namespace {

// The capitals in alphabet order, Ё in its place, as the scoring tables number them.
constexpr std::array<unsigned char, 33> kCapitals = [] {
    std::array<unsigned char, 33> capitals{};
    // The bytes are scanned upward and each one with a nonzero position is put at index position -
    // 1; if two bytes share a position, the higher byte stays.
    for (int byte = 0; byte < 256; ++byte) {
        if (const int position = letterNumber(static_cast<unsigned char>(byte)))
            capitals[static_cast<std::size_t>(position - 1)] = static_cast<unsigned char>(byte);
    }
    return capitals;
}();

constexpr auto kReversedNumbering = cp1251("Буквы нумеруются от конца алфавита: Я - 1, Ю - 2 и так далее до А - 33.");
constexpr auto kAlphabetNumbering = cp1251("Буквы нумеруются по алфавиту: А - 1, Б - 2 и так далее до Я - 33.");

std::string_view numberingOf(Method method)
{
    // Only v1 numbers the letters from the end of the alphabet; v2 and v3 share the alphabetical
    // wording.
    return method == Method::v1 ? kReversedNumbering.view() : kAlphabetNumbering.view();
}

/// One line of the page from its pieces, with its CR LF.
void addLine(std::string& page, std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces)
        page += piece;
    page += "\r\n";
}

std::string letterText(unsigned char capital)
{
    // The page is Windows-1251, so the byte is written as it is.
    return std::string(1, static_cast<char>(capital));
}

// The grid is read back from the letter values: a value's tens are the letter's row, its units
// its column.
void addGrid(std::string& page, Method method)
{
    // cells is indexed [tens][units]. rows and columns end up as the largest tens digit and the
    // largest units digit seen, so a value of 23 puts its letter in row 2, column 3.
    std::array<std::array<unsigned char, 10>, 10> cells{};
    int rows = 0, columns = 0;
    for (const unsigned char capital : kCapitals) {
        const int value = letterValue(method, capital);
        cells[static_cast<std::size_t>(value / 10)][static_cast<std::size_t>(value % 10)] = capital;
        rows = std::max(rows, value / 10);
        columns = std::max(columns, value % 10);
    }

    // kCapitals[0] is the first letter of the alphabet, which the sentence names as its example.
    const int example = letterValue(method, kCapitals[0]);
    addLine(page, {"<p>", numberingOf(method), cp1251(" Номера выкладываются по строкам в таблицу из "),
                   std::to_string(columns),
                   cp1251(" столбцов, и значение буквы - двузначное число: номер её строки, за ним номер её "
                          "столбца. Например, А стоит в строке "),
                   std::to_string(example / 10), cp1251(", в столбце "), std::to_string(example % 10),
                   cp1251(" и даёт "), std::to_string(example), ".</p>"});

    addLine(page, {"<table border=1 cellpadding=4>"});
    std::string line = "<tr><th></th>";
    for (int column = 1; column <= columns; ++column)
        line += "<th>" + std::to_string(column) + "</th>";
    addLine(page, {line, "</tr>"});
    // Row 0 and column 0 are never printed, since both loops start at 1.
    for (int row = 1; row <= rows; ++row) {
        line = "<tr><th>" + std::to_string(row) + "</th>";
        for (int column = 1; column <= columns; ++column) {
            // A zero byte marks a cell that no letter's value reaches; it prints as an empty cell.
            const unsigned char capital = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            // The number shown is rebuilt from row and column, which equals the letter's value.
            line += capital ? "<td>" + letterText(capital) + "<br>" + std::to_string(10 * row + column) + "</td>"
                            : std::string("<td></td>");
        }
        addLine(page, {line, "</tr>"});
    }
    addLine(page, {"</table>"});
}

void addValueTable(std::string& page, Method method)
{
    addLine(page, {cp1251("<h3>Значения букв</h3>")});
    addLine(page, {"<table border=1 cellpadding=4>"});
    addLine(page, {cp1251("<tr><th>Буква</th><th>Значение</th></tr>")});
    for (const unsigned char capital : kCapitals) {
        std::string letters = letterText(capital);
        // In Windows-1251 a capital's small form is 0x20 above it, and it is shown only when
        // foldLetter maps it back to that capital. For Ё at 0xA8, adding 0x20 gives 0xC8, a
        // different letter, so Ё gets no small form here and the separate row below covers ё.
        if (foldLetter(static_cast<unsigned char>(capital + 0x20)) == capital)
            letters += " " + letterText(static_cast<unsigned char>(capital + 0x20));
        addLine(page, {"<tr><td>", letters, "</td><td>", std::to_string(letterValue(method, capital)), "</td></tr>"});
    }
    constexpr unsigned char kSmallYo = 0xB8;
    addLine(page, {"<tr><td>", letterText(kSmallYo), "</td><td>",
                   std::to_string(letterValue(method, foldLetter(kSmallYo))), "</td></tr>"});
    addLine(page, {"</table>"});
}

void addSumRules(std::string& page, Method method)
{
    const std::string maxBytes = std::to_string(kMaxCombinationBytes);
    addLine(page, {cp1251("<h3>Как считается сумма</h3>")});
    addLine(page, {cp1251("<p>Сочетание - это фамилия, пробел, имя, пробел и отчество. Если оно длиннее "), maxBytes,
                   cp1251(" байт, считаются только его первые "), maxBytes,
                   cp1251(" байт: в кодировке Windows-1251 каждая буква занимает один байт.</p>")});
    constexpr unsigned char kYo = 0xA8;
    addLine(page, {cp1251("<p>Строчные буквы считаются как прописные. Строчная ё - исключение: она не приводится "
                          "к Ё, буквой не считается и при любом методе даёт 0, а прописная Ё даёт "),
                   std::to_string(letterValue(method, kYo)),
                   cp1251(". Пробелы, латинские буквы, цифры и все прочие знаки дают 0.</p>")});

    std::string example;
    // The example is computed by appendBreakdown itself, so it always matches what the match pages
    // print.
    appendBreakdown(example, method, cp1251("Иванов Иван Павлович"));
    addLine(page, {cp1251("<p>Сумма сочетания - это сумма значений всех его букв. На страницах с найденными "
                          "сочетаниями она расписана по слагаемым: сначала значение первого байта (0, если это не "
                          "буква), затем через + значения остальных букв и после = сумма. Так, Иванов Иван Павлович "
                          "даёт "),
                   example, ".</p>"});

    addLine(page, {cp1251("<h3>Первый подходящий метод</h3>")});
    addLine(page, {cp1251("<p>Каждое сочетание проверяется методами 1, 2 и 3 по порядку и засчитывается под первым "
                         "из них, чья сумма равна искомому числу (666, если не задано другое); следующие методы для "
                         "него уже не считаются. Поэтому сочетание попадает в результат не больше одного раза, а "
                         "числа по трём методам в сумме дают общее число найденных.</p>")});
}

} // namespace

std::filesystem::path methodPageName(Method method)
{
    // The method's tag plus "_d.htm", e.g. "v2_d.htm".
    return std::string(methodTag(method)) + "_d.htm";
}

std::string methodPage(Method method)
{
    const std::string name = std::string(cp1251("Метод ").view()) + methodTag(method)[1];
    std::string page;
    addLine(page, {kPageMeta, "<title>", name, "</title><body>"});
    addLine(page, {"<center><h2>", name, "</h2></center>"});
    addGrid(page, method);
    addValueTable(page, method);
    addSumRules(page, method);
    addLine(page, {cp1251("<br><a href=index.html>Назад к результатам поиска</a>")});
    addLine(page, {kPageEnd});
    return page;
}

void writeMissingMethodPages(const Folder& out)
{
    for (const Method method : kMethods) {
        const std::filesystem::path name = methodPageName(method);
        // Any existing kind of entry (a file, a link, a folder) is skipped, so a page the user has
        // edited survives later runs.
        if (out.kindOf(name) != PathKind::absent)
            continue;
        // Mode::create, so the page is made new under a name that was absent a moment earlier.
        TextFile file(out, name, TextFile::Mode::create);
        try {
            file.write(methodPage(method));
            file.close();
        } catch (const FileError&) {
            // Created here, so removing it harms no one; the next run tries again.
            try {
                // A failure to remove is swallowed so that the rethrow below raises the original
                // write error.
                out.removeFile(name);
            } catch (const FileError&) {
                // The write error is the one to report.
            }
            throw;
        }
    }
}

} // namespace morvane
