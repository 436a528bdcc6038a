#include "cli/options.h"

#include "cli/platform.h"
#include "files/file_system.h"
#include "scoring/letters.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace morvane {

namespace {

constexpr std::string_view kUsage =
    "Usage: morvane-cli [OPTION]...\n"
    "Searches the lists DIR/fams.txt, DIR/names.txt and DIR/otch.txt for the\n"
    "combinations surname, first name, patronymic whose letters add up to 666\n"
    "(or to the number of --target), and writes the pages into DIR/out.\n"
    "\n"
    "  -d, --dir DIR        the folder of the lists (default: the current folder)\n"
    "      --no-lists       count the matches without writing the per-letter pages\n"
    "      --encoding NAME  the lists' encoding: auto (the default: told from each\n"
    "                       file's text), windows-1251, utf-8, utf-16, utf-16le,\n"
    "                       utf-16be, koi8-r or cp866; FILE=NAME for one list\n"
    "                       (--encoding otch.txt=utf-8), again for each further one\n"
    "      --check          audit the lists instead of searching: entries whose sums\n"
    "                       would be wrong, spaces, empty entries, duplicates\n"
    "      --json           print the summary as one JSON object on one line\n"
    "      --target N       search for (and --score against) the sum N instead of\n"
    "                       666, from 1 to 16065, the largest sum of 255 bytes\n"
    "      --export FILE    also write every match into FILE as UTF-8: JSON Lines\n"
    "                       when its name ends in .jsonl, else tab-separated values\n"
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

/// Reads one --encoding: NAME for the three lists, or FILE=NAME for one of them.
void readEncoding(std::string_view text, ForcedEncodings& encodings)
{
    const std::size_t equals = text.find('=');
    const std::string_view name = equals == std::string_view::npos ? text : text.substr(equals + 1);
    const std::optional<Encoding> encoding = encodingNamed(name);
    if (!encoding && !isAuto(name))
        throw UsageError{"unknown encoding '" + std::string(name)
                         + "'; use auto, windows-1251, utf-8, utf-16, utf-16le, utf-16be, koi8-r or cp866"};
    if (equals == std::string_view::npos) {
        encodings.fill(encoding);
        return;
    }
    const std::string_view file = text.substr(0, equals);
    const auto* list = std::find(kListFileNames.begin(), kListFileNames.end(), file);
    if (list == kListFileNames.end())
        throw UsageError{"--encoding names a list of its own as fams.txt, names.txt or otch.txt, not '"
                         + std::string(file) + "'"};
    encodings[static_cast<std::size_t>(list - kListFileNames.begin())] = encoding;
}

/// The number of --target: decimal digits alone, a sum that some Combination can reach.
int targetNamed(std::string_view text)
{
    int target = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, target);
    if (text.empty() || error != std::errc() || last != end || target < 1 || target > kLargestSum)
        throw UsageError{"--target takes a whole number from 1 to " + std::to_string(kLargestSum)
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

/// The long options that `word` ("--e" or "--e=x") abbreviates, as "'--encoding' '--export'",
/// when it abbreviates more than one; empty otherwise.
std::string ambiguityOf(std::string_view word)
{
    if (!word.starts_with("--"))
        return {};
    const std::string_view typed = word.substr(2, word.find('=') - 2);
    if (typed.empty())
        return {};
    std::string possibilities;
    int count = 0;
    for (auto entry = kLongOptions.begin(); entry != kLongOptions.end() - 1; ++entry) {
        if (std::string_view(entry->name) == typed)
            return {};
        if (std::string_view(entry->name).starts_with(typed))
            possibilities += std::string(count++ ? " '--" : "'--") + entry->name + "'";
    }
    return count > 1 ? possibilities : std::string();
}

} // namespace

std::string_view usageText()
{
    return kUsage;
}

Options parseCommandLine(int argc, char* argv[])
{
    Options options;
    opterr = 0;
    optind = 0; // from the start, whatever an earlier parse left
    for (;;) {
        // The word getopt_long is at (optind moves past it); 0 stands for the first word.
        const int word = std::max(optind, 1);
        const int code = getopt_long(argc, argv, kShortOptions, kLongOptions.data(), nullptr);
        if (code == -1)
            break;
        switch (code) {
        case 'd':
            if (*optarg == '\0')
                throw UsageError{"the folder of --dir is empty"};
            options.dir = pathFromText(optarg);
            break;
        case kNoLists:
            options.matchPages = false;
            break;
        case kEncoding:
            readEncoding(optarg, options.encodings);
            break;
        case kCheck:
            options.check = true;
            break;
        case kJson:
            options.json = true;
            break;
        case kExport:
            if (*optarg == '\0')
                throw UsageError{"the file of --export is empty"};
            options.exportFile = pathFromText(optarg);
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
            options.help = true;
            return options;
        case 'V':
            options.version = true;
            return options;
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
            // Worded as getopt_long's own message, which opterr = 0 keeps from being printed.
            if (const std::string possibilities = ambiguityOf(argv[word]); !possibilities.empty())
                throw UsageError{"option '" + optionNamed(argv[word], optopt) + "' is ambiguous; possibilities: "
                                 + possibilities};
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
        for (const auto& [given, name] : {std::pair{options.check, "--check"}, std::pair{!options.matchPages, "--no-lists"},
                                          std::pair{options.exportFile.has_value(), "--export"}}) {
            if (given)
                throw UsageError{std::string("--score does not go with ") + name};
        }
    }
    return options;
}

} // namespace morvane
