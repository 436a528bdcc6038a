#include "cli/score_texts.h"

#include "scoring/calculation.h"
#include "lists/list_loading.h"
#include "lists/list_encoding.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>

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
        // Lines end in LF, CR LF or CR alone, as in a list file; a NUL ends the input, as it
        // ends a list.
        std::size_t number = 0;
        std::string piece;
        bool ended = false;
        while (!ended && std::getline(input, piece)) {
            if (number == 0 && piece.starts_with("\xEF\xBB\xBF"))
                piece.erase(0, 3); // the byte-order mark an editor may put before a saved list
            if (const std::size_t nul = piece.find('\0'); nul != std::string::npos) {
                piece.resize(nul);
                ended = true;
                if (piece.empty())
                    break;
            }
            const NameList lines = piece.empty() ? NameList{""} : splitEntries(piece);
            for (const std::string& line : lines)
                score(line, ++number);
            show(eachLineShown);
        }
    }
    show(true);
    return allScored;
}

} // namespace morvane
