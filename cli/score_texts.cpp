#include "cli/score_texts.h"

#include "scoring/calculation.h"
#include "scoring/letters.h"
#include "lists/list_encoding.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>
#include <streambuf>

namespace morvane {

namespace {

void printBlock(const Calculation& result, int target, std::string& out)
{
    out += result.cut ? "Сочетание (первые 255 байт): " : "Сочетание: ";
    out += windows1251ToUtf8(result.combination);
    out += '\n';
    for (const Method method : kMethods) {
        const Score& score = result.scores[method];
        out += "Методом ";
        out += methodTag(method)[1];
        out += ": " + std::to_string(score.sum) + " (" + score.breakdown + ")\n";
    }
    out += "Равно " + std::to_string(target) + ": ";
    out += result.match ? std::string("методом ") + methodTag(*result.match)[1] : std::string("ни одним методом");
    out += '\n';
}

/// The object of one text, made once for texts with a line number and once for those without,
/// then filled in place text by text: building it anew costs more than writing it out.
nlohmann::ordered_json jsonTemplate(bool withLine)
{
    nlohmann::ordered_json methods = nlohmann::ordered_json::array();
    for (const Method method : kMethods)
        methods.push_back({{"method", static_cast<int>(method)}, {"sum", 0}, {"breakdown", ""}});
    nlohmann::ordered_json object;
    if (withLine)
        object["line"] = 0;
    object["combination"] = "";
    object["cut"] = false;
    object["methods"] = std::move(methods);
    object["target"] = 0;
    object["match"] = nullptr;
    return object;
}

void printJson(const Calculation& result, int target, std::optional<std::size_t> line, nlohmann::ordered_json& object,
               std::string& out)
{
    if (line)
        object["line"] = *line;
    object["combination"] = windows1251ToUtf8(result.combination);
    object["cut"] = result.cut;
    nlohmann::ordered_json& methods = object["methods"];
    for (const Method method : kMethods) {
        nlohmann::ordered_json& entry = methods[methodIndex(method)];
        entry["sum"] = result.scores[method].sum;
        entry["breakdown"] = result.scores[method].breakdown;
    }
    object["target"] = target;
    object["match"] = result.match ? nlohmann::ordered_json(static_cast<int>(*result.match)) : nullptr;
    out += object.dump();
    out += '\n';
}

// A Combination counts its first 255 bytes. A character with a Windows-1251 form takes at most
// 3 bytes of UTF-8, so the first 4 bytes a character of a line hold all that counts, and one
// character more tells that it was cut: a line of a gigabyte is read without being held.
constexpr std::size_t kKeptBytes = (kMaxCombinationBytes + 1) * 4;

/// Drops the start of a UTF-8 character that the end of `line` cut through.
void dropCutCharacter(std::string& line)
{
    std::size_t start = line.size();
    while (start > 0 && line.size() - start < 4 && (static_cast<unsigned char>(line[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return;
    const auto lead = static_cast<unsigned char>(line[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (line.size() - (start - 1) < length)
        line.resize(start - 1);
}

/// Reads the next line of `input` into `line`: it ends at LF, CR LF or CR alone, as in a list
/// file, and a NUL ends the input, as it ends a list (`ended` is set). Only the first kKeptBytes
/// of a line are kept. False when no line is left.
bool readLine(std::streambuf& input, std::string& line, bool& ended)
{
    using Traits = std::char_traits<char>;
    line.clear();
    bool cut = false;
    bool any = false;
    for (;;) {
        const Traits::int_type next = input.sbumpc();
        if (Traits::eq_int_type(next, Traits::eof()))
            break;
        const char byte = Traits::to_char_type(next);
        if (byte == '\0') {
            ended = true;
            any = !line.empty() || cut;
            break;
        }
        any = true;
        if (byte == '\n')
            break;
        if (byte == '\r') {
            if (Traits::eq_int_type(input.sgetc(), Traits::to_int_type('\n')))
                input.sbumpc();
            break;
        }
        if (line.size() < kKeptBytes)
            line += byte;
        else
            cut = true;
    }
    if (cut)
        dropCutCharacter(line);
    return any;
}

} // namespace

bool scoreTexts(const ScoreTexts& texts, int target, bool json, std::istream& input, bool eachLineShown,
                std::ostream& out, std::ostream& errors)
{
    bool allScored = true;
    bool first = true;
    std::string printed;
    nlohmann::ordered_json givenObject = jsonTemplate(false);
    nlohmann::ordered_json lineObject = jsonTemplate(true);
    // `where` names the text in a message: itself, or its line of standard input.
    const auto score = [&](const std::string& utf8, std::optional<std::size_t> line) {
        const std::string where = line ? "line " + std::to_string(*line) + " of the standard input"
                                       : "the text \"" + utf8 + "\"";
        std::string text;
        try {
            text = toWindows1251(utf8, Encoding::utf8);
        } catch (const ConversionError& error) {
            errors << "morvane-cli: " << where << " holds " << error.character() << ", " << error.problem() << "\n";
            allScored = false;
            return;
        }
        if (text.empty()) {
            errors << "morvane-cli: " << where << " is empty: there is nothing to score\n";
            allScored = false;
            return;
        }
        const Calculation result = calculate(text, target);
        if (json) {
            printJson(result, target, line, line ? lineObject : givenObject, printed);
        } else {
            if (!first)
                printed += '\n';
            printBlock(result, target, printed);
        }
        first = false;
    };
    const auto show = [&](bool now) {
        if (now || printed.size() >= (1 << 16)) {
            out << printed;
            printed.clear();
            if (now)
                out.flush();
        }
    };

    for (const std::string& text : texts) {
        if (text != "-") {
            score(text, std::nullopt);
            continue;
        }
        std::size_t number = 0;
        std::string line;
        bool ended = false;
        while (!ended && readLine(*input.rdbuf(), line, ended)) {
            if (number == 0 && line.starts_with("\xEF\xBB\xBF"))
                line.erase(0, 3); // the byte-order mark an editor may put before a saved list
            score(line, ++number);
            show(eachLineShown);
        }
    }
    show(true);
    return allScored;
}

} // namespace morvane
