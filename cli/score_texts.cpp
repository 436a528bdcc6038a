#include "cli/score_texts.h"

#include "scoring/calculation.h"
#include "search/input_lists.h"
#include "search/list_encoding.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>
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

void printJson(const Calculation& result, int target, std::optional<std::size_t> line, std::string& out)
{
    nlohmann::ordered_json methods = nlohmann::ordered_json::array();
    for (const Method method : kMethods) {
        const Score& score = result.scores[method];
        methods.push_back({{"method", static_cast<int>(method)}, {"sum", score.sum}, {"breakdown", score.breakdown}});
    }
    nlohmann::ordered_json object;
    if (line)
        object["line"] = *line;
    object["combination"] = windows1251ToUtf8(result.combination);
    object["cut"] = result.cut;
    object["methods"] = std::move(methods);
    object["target"] = target;
    object["match"] = result.match ? nlohmann::ordered_json(static_cast<int>(*result.match)) : nullptr;
    out += object.dump();
    out += '\n';
}

} // namespace

bool scoreTexts(const ScoreTexts& texts, int target, bool json, std::istream& input, std::ostream& out,
                std::ostream& errors)
{
    bool allScored = true;
    bool first = true;
    std::string printed;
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
            printJson(result, target, line, printed);
        } else {
            if (!first)
                printed += '\n';
            printBlock(result, target, printed);
        }
        first = false;
        // Written in pieces, so that a long list shows as it goes and memory stays small.
        if (printed.size() >= (1 << 16)) {
            out << printed;
            printed.clear();
        }
    };

    for (const std::string& text : texts) {
        if (text != "-") {
            score(text, std::nullopt);
            continue;
        }
        std::string all(std::istreambuf_iterator<char>(input), {});
        if (all.starts_with("\xEF\xBB\xBF"))
            all.erase(0, 3); // the byte-order mark an editor may put before a saved list
        const NameList lines = splitEntries(all);
        for (std::size_t i = 0; i < lines.size(); ++i)
            score(lines[i], i + 1);
    }
    out << printed;
    return allScored;
}

} // namespace morvane
