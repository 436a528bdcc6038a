#include "report/letter_pages.h"

#include "report/cp1251_literal.h"
#include "report/html.h"
#include "report/text_file.h"

#include <string>

namespace morvane {

namespace {

constexpr auto kHeadingStart = cp1251("<center><h2>Сочетания фамилий, имён и отчеств дающих 666</h2><br><h2>");
constexpr std::string_view kHeadingEnd = "</h2></center>";

} // namespace

std::filesystem::path letterFilePath(const std::filesystem::path& outDir, int code)
{
    return outDir / ("fam_nam_sur_" + std::to_string(code) + ".html");
}

void clearLetterFiles(const std::filesystem::path& outDir)
{
    for (int code = 0; code < 256; ++code) {
        std::error_code ignored;
        std::filesystem::remove(letterFilePath(outDir, code), ignored);
    }
}

void appendMatchLine(const std::filesystem::path& outDir, std::string_view combination,
                     std::string_view breakdown, Method method)
{
    const unsigned char code = foldLetter(static_cast<unsigned char>(combination.front()));
    const std::filesystem::path path = letterFilePath(outDir, code);

    std::error_code ignored;
    const bool isNew = !std::filesystem::exists(path, ignored);
    TextFile page(path, isNew ? TextFile::Mode::create : TextFile::Mode::append);
    if (isNew) {
        std::string head(kPageHead);
        head += "<body>";
        page.writeLine(head);
        std::string heading(kHeadingStart.view());
        const char letter = static_cast<char>(code);
        appendHtmlEscaped(heading, std::string_view(&letter, 1));
        heading += kHeadingEnd;
        page.writeLine(heading);
    }

    std::string line = "<li><b>";
    appendHtmlEscaped(line, combination);
    line += "</b> <small><a href=";
    line += methodTag(method);
    line += "_d.htm>";
    line += breakdown;
    line += "</a></small>";
    page.writeLine(line);
    page.close();
}

void closeLetterFiles(const std::filesystem::path& outDir)
{
    for (int code = 0; code < 256; ++code) {
        const std::filesystem::path path = letterFilePath(outDir, code);
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored))
            continue;
        TextFile page(path, TextFile::Mode::append);
        page.writeLine(kPageEnd);
        page.close();
    }
}

} // namespace morvane
