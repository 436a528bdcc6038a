// morvane-cli: the search run without a window, for batch use and scripts.

#include "cli/cli_window.h"
#include "cli/score_texts.h"
#include "cli/platform.h"
#include "lists/list_loading.h"
#include "lists/list_audit.h"
#include "run/search_run.h"

#include <getopt.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 4;

constexpr std::string_view kUsage =
    "Usage: morvane-cli [OPTION]...\n"
    "Searches the lists DIR/fams.txt, DIR/names.txt and DIR/otch.txt for the\n"
    "combinations surname, first name, patronymic whose letters add up to 666\n"
    "(or to the number of --target), and writes the pages into DIR/out.\n"
    "\n"
    "  -d, --dir DIR        the folder of the lists (default: the current folder)\n"
    "      --no-lists       count the matches without writing the per-letter pages\n"
    "      --encoding NAME  the lists' encoding: auto (the default: taken from each\n"
    "                       file's bytes), windows-1251, utf-8 or koi8-r\n"
    "      --check          audit the lists instead of searching: entries whose sums\n"
    "                       would be wrong, spaces, empty entries, duplicates\n"
    "      --json           print the summary as one JSON object on one line\n"
    "      --target N       search for (and --score against) the sum N instead of 666,\n"
    "                       from 1 to 16065, the largest sum of 255 bytes\n"
    "      --export FILE    also write every match into FILE as UTF-8: JSON Lines when\n"
    "                       its name ends in .jsonl, else tab-separated values\n"
    "      --score TEXT...  score the words up to the next option, joined by spaces,\n"
    "                       as a run scores a combination, instead of searching;\n"
    "                       --score again for each further text; --score - scores\n"
    "                       each line of standard input (with --json: a line each)\n"
    "  -q, --quiet          no progress line and no notes on stderr, only errors\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Ctrl-C, SIGTERM and SIGHUP stop the search as the window's cancel button does:\n"
    "the pages and the summary are written, then the program ends by that signal.\n"
    "A second Ctrl-C ends it at once.\n"
    "\n"
    "Exit status: 0 done, 1 an error, 2 a mistake on the command line,\n"
    "4 findings of --check, 130, 143 or 129 stopped by SIGINT, SIGTERM or SIGHUP.\n";

struct Options {
    std::filesystem::path dir = ".";
    bool listsOn = true;
    std::optional<morvane::Encoding> encoding; // none: each file's own
    bool check = false;
    bool json = false;
    bool quiet = false;
    std::optional<std::filesystem::path> exportFile;
    morvane::ScoreTexts scoreTexts;
    std::optional<int> target; // none: 666
};

// Where the notes go under --quiet: a stream without a buffer writes nothing.
std::ostream g_silent(nullptr);

/// A mistake on the command line; the message names it.
struct UsageError {
    std::string message;
};

// The codes of the options that have no short form, beyond every character.
enum LongOnlyOption : int { kNoLists = 0x100, kEncoding, kCheck, kJson, kExport, kScore, kTarget };

// An option is one entry here and one case in parseCommandLine.
constexpr std::array kLongOptions = std::to_array<option>({
    {"dir", required_argument, nullptr, 'd'},
    {"no-lists", no_argument, nullptr, kNoLists},
    {"encoding", required_argument, nullptr, kEncoding},
    {"check", no_argument, nullptr, kCheck},
    {"json", no_argument, nullptr, kJson},
    {"export", required_argument, nullptr, kExport},
    {"score", required_argument, nullptr, kScore},
    {"target", required_argument, nullptr, kTarget},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
});
// '+': the options end at the first other word, which is then a mistake, not a reordering;
// ':': a missing value is told apart from an unknown option.
constexpr const char* kShortOptions = "+:d:qhV";

bool isAuto(std::string_view name)
{
    return name.size() == 4 && std::equal(name.begin(), name.end(), "auto", [](char a, char b) { return (a | 0x20) == b; });
}

/// The number of --target: decimal digits alone, a sum that some Combination can reach.
int targetNamed(std::string_view text)
{
    int target = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, target);
    if (text.empty() || error != std::errc() || last != end || target < 1 || target > morvane::kLargestSum)
        throw UsageError{"--target takes a whole number from 1 to " + std::to_string(morvane::kLargestSum)
                         + " (the largest sum of a 255-byte combination), not '" + std::string(text) + "'"};
    return target;
}

/// The option a mistake is about: "-d" of "-qd", and "--dir" of "--dir=x" or "--di".
std::string optionNamed(const char* word, int code)
{
    if (!std::string_view(word).starts_with("--"))
        return std::string("-") + static_cast<char>(code);
    const auto known = std::find_if(kLongOptions.begin(), kLongOptions.end() - 1,
                                    [code](const option& entry) { return entry.val == code; });
    if (code != 0 && known != kLongOptions.end() - 1)
        return std::string("--") + known->name;
    const std::string_view text(word);
    return std::string(text.substr(0, text.find('=')));
}

/// The options of the command line; nullopt when --help or --version has printed and the program ends.
std::optional<Options> parseCommandLine(int argc, char* argv[])
{
    Options options;
    opterr = 0;
    for (;;) {
        const int word = optind; // the word getopt_long is at; optind moves past it
        const int code = getopt_long(argc, argv, kShortOptions, kLongOptions.data(), nullptr);
        if (code == -1)
            break;
        switch (code) {
        case 'd':
            if (*optarg == '\0')
                throw UsageError{"the folder of --dir is empty"};
            options.dir = morvane::pathFromText(optarg);
            break;
        case kNoLists:
            options.listsOn = false;
            break;
        case kEncoding: {
            const auto encoding = morvane::encodingNamed(optarg);
            if (!encoding && !isAuto(optarg))
                throw UsageError{"unknown encoding '" + std::string(optarg)
                                 + "'; use auto, windows-1251, utf-8 or koi8-r"};
            options.encoding = encoding;
            break;
        }
        case kCheck:
            options.check = true;
            break;
        case kJson:
            options.json = true;
            break;
        case kExport:
            if (*optarg == '\0')
                throw UsageError{"the file of --export is empty"};
            options.exportFile = std::filesystem::absolute(optarg).lexically_normal();
            break;
        case kScore: {
            // The words after the option's own, up to the next option, belong to its text.
            std::string text = optarg;
            for (; optind < argc && argv[optind][0] != '-'; ++optind)
                text += std::string(" ") + argv[optind];
            options.scoreTexts.push_back(std::move(text));
            break;
        }
        case kTarget:
            options.target = targetNamed(optarg);
            break;
        case 'q':
            options.quiet = true;
            break;
        case 'h':
            std::cout << kUsage;
            return std::nullopt;
        case 'V':
            std::cout << "morvane-cli " MORVANE_VERSION "\n";
            return std::nullopt;
        case ':':
            // mingw-w64's getopt_long also answers ':' for "--help=x"; with a value there, that is
            // the mistake, as glibc's '?' says.
            if (std::string_view(argv[word]).starts_with("--") && std::string_view(argv[word]).find('=') != std::string_view::npos)
                throw UsageError{"option '" + optionNamed(argv[word], optopt) + "' takes no value"};
            throw UsageError{"option '" + optionNamed(argv[word], optopt) + "' needs a value"};
        default:
            // getopt_long keeps the code of a known long option in optopt when only its value
            // is wrong ("--help=x"), and 0 for an unknown one.
            if (optopt != 0 && std::string_view(argv[word]).starts_with("--"))
                throw UsageError{"option '" + optionNamed(argv[word], optopt) + "' takes no value"};
            throw UsageError{"unknown option '" + optionNamed(argv[word], optopt) + "'"};
        }
    }
    if (optind < argc)
        throw UsageError{"unexpected argument '" + std::string(argv[optind]) + "'"};
    if (options.check && options.json)
        throw UsageError{"--json does not go with --check"};
    if (options.check && options.target)
        throw UsageError{"--target does not go with --check"};
    if (!options.scoreTexts.empty()) {
        for (const auto& [given, name] : {std::pair{options.check, "--check"}, std::pair{!options.listsOn, "--no-lists"},
                                          std::pair{options.exportFile.has_value(), "--export"}}) {
            if (given)
                throw UsageError{std::string("--score does not go with ") + name};
        }
    }
    return options;
}

/// The folder as an absolute path without "." steps, so that every message names its files in full.
std::filesystem::path absoluteFolder(const std::filesystem::path& dir)
{
    const std::filesystem::path normal = std::filesystem::absolute(dir).lexically_normal();
    return normal.has_filename() || normal == normal.root_path() ? normal : normal.parent_path();
}

void printSummary(const morvane::InputLists& lists, const morvane::MatchCounts& counts)
{
    std::cout << "Фамилий: " << lists.fams.size() << "\n"
              << "Имён: " << lists.names.size() << "\n"
              << "Отчеств: " << lists.otchs.size() << "\n"
              << "Найдено соответствий: " << counts.total << "\n";
    for (const morvane::Method method : morvane::kMethods)
        std::cout << "Методом " << static_cast<int>(method) << ":" << counts.byMethod[method] << "\n";
}

/// The summary for scripts, on one line: a run over many folders prints one object each.
void printJsonSummary(const morvane::InputLists& lists, const morvane::MatchCounts& counts,
                      const morvane::CliWindow& window, const std::filesystem::path& dir)
{
    nlohmann::ordered_json byLetter = nlohmann::ordered_json::array();
    for (std::size_t code = 0; code < counts.byLetter.size(); ++code) {
        if (counts.byLetter[code] > 0)
            byLetter.push_back({{"letter", morvane::windows1251ToUtf8(std::string(1, static_cast<char>(code)))},
                                {"code", code},
                                {"count", counts.byLetter[code]}});
    }
    const nlohmann::ordered_json summary = {
        {"entries", {{"surnames", lists.fams.size()}, {"names", lists.names.size()}, {"patronymics", lists.otchs.size()}}},
        {"matches",
         {{"total", counts.total},
          {"byMethod",
           {{"1", counts.byMethod[morvane::Method::v1]},
            {"2", counts.byMethod[morvane::Method::v2]},
            {"3", counts.byMethod[morvane::Method::v3]}}},
          {"byLetter", byLetter}}},
        {"stopped", window.surnamesSearched() < window.surnamesTotal()},
        {"surnamesSearched", window.surnamesSearched()},
        {"index", morvane::pathText(dir / "out" / "index.html")},
        {"folder", morvane::pathText(dir)},
    };
    // A path need not be UTF-8; the bytes that are not become U+FFFD rather than an exception.
    std::cout << summary.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

/// Prints the findings of the three lists and their counts; true when there are any.
bool audit(const morvane::InputLists& lists, const std::array<morvane::ListEncoding, 3>& encodings)
{
    std::array<std::size_t, morvane::kFindingKinds> counts{};
    const std::array<const morvane::NameList*, 3> entries{&lists.fams, &lists.names, &lists.otchs};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char* file = morvane::kListFileNames[i];
        if (encodings[i].read != morvane::Encoding::windows1251)
            std::cout << file << ": read as " << morvane::encodingName(encodings[i].read) << "\n";
        const std::vector<morvane::Finding> findings = morvane::auditList(*entries[i], encodings[i]);
        morvane::printFindings(std::cout, file, findings);
        for (const morvane::Finding& finding : findings)
            ++counts[static_cast<std::size_t>(finding.kind)];
    }
    morvane::printFindingCounts(std::cout, counts);
    return std::any_of(counts.begin(), counts.end(), [](std::size_t count) { return count > 0; });
}


/// The program up to its end: returns the exit status.
int runCommandLine(int argc, char* argv[])
{
    std::optional<Options> parsed;
    try {
        parsed = parseCommandLine(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "morvane-cli: " << error.message << "\nTry 'morvane-cli --help'.\n";
        return kExitUsage;
    }
    if (!parsed)
        return kExitOk;
    Options& options = *parsed;
    std::ostream& notes = options.quiet ? g_silent : std::cerr;
    if (!options.scoreTexts.empty())
        return morvane::scoreTexts(options.scoreTexts, options.target.value_or(morvane::kMatchTarget), options.json,
                                   std::cin, morvane::isTerminal(stdin), std::cout, std::cerr)
                   ? kExitOk
                   : kExitFailed;

    morvane::InputLists lists;
    std::array<morvane::ListEncoding, 3> encodings{};
    try {
        options.dir = absoluteFolder(options.dir); // fails only when the current folder is gone
        encodings = morvane::loadInputLists(options.dir, lists, options.encoding);
    } catch (const std::exception& error) {
        std::cerr << "morvane-cli: " << error.what() << "\n";
        return kExitFailed;
    }
    if (options.check)
        return audit(lists, encodings) ? kExitFindings : kExitOk;
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        if (!options.encoding && encodings[i].read != morvane::Encoding::windows1251)
            notes << "morvane-cli: " << morvane::pathText(options.dir / morvane::kListFileNames[i]) << " read as "
                  << morvane::encodingName(encodings[i].read) << "\n";
    }

    morvane::CliWindow window(options.listsOn, !options.quiet && morvane::isTerminal(stderr));
    morvane::SearchRun run(window);
    window.attach(run);
    morvane::prepareForRun();
    try {
        run.run(lists, options.dir,
                {.target = options.target.value_or(morvane::kMatchTarget), .exportFile = options.exportFile});
    } catch (const std::exception& error) {
        window.clearProgress();
        std::cerr << "morvane-cli: " << error.what() << "\n";
        return kExitFailed;
    }
    window.clearProgress();

    if (window.surnamesSearched() < window.surnamesTotal())
        notes << "morvane-cli: Stopped after " << window.surnamesSearched() << " of " << window.surnamesTotal()
              << " surnames\n";
    if (options.json)
        printJsonSummary(lists, run.counts(), window, options.dir);
    else
        printSummary(lists, run.counts());
    if (const int error = window.progressWriteError(); error != 0) {
        std::cerr << "morvane-cli: write error on the terminal: " << std::strerror(error) << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

/// Hands what is left of stdout to the system; false, after saying so, when a write failed.
bool flushStandardOutput()
{
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout))
        return true;
    // As coreutils do: the reason only when this last write failed and so errno tells it.
    const std::string reason = flushed ? "" : std::string(": ") + std::strerror(errno);
    std::cerr << "morvane-cli: write error" << reason << "\n";
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    morvane::prepareConsole();
    std::vector<std::string> words = morvane::commandLineWords(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& word : words)
        utf8Argv.push_back(word.data());
    utf8Argv.push_back(nullptr);
    int status = runCommandLine(static_cast<int>(words.size()), utf8Argv.data());
    if (!flushStandardOutput())
        status = kExitFailed;
    // After everything is written: a stopped run ends by its signal, so that a shell's loop stops too.
    morvane::endAsStopRequested();
    return status;
}
