// morvane-cli: the search run without a window, for batch use and scripts.

#include "cli/cli_window.h"
#include "cli/list_audit.h"
#include "cli/text_encoding.h"
#include "search/input_lists.h"
#include "search/search_run.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 4;
constexpr int kExitStopped = 130;

constexpr std::string_view kUsage =
    "Usage: morvane-cli [--dir DIR] [--no-lists] [--encoding NAME] [--check]\n"
    "Searches the lists DIR/fams.txt, DIR/names.txt and DIR/otch.txt for the combinations\n"
    "surname, first name, patronymic whose letters add up to 666, and writes the pages into DIR/out.\n"
    "\n"
    "  --dir DIR        the folder of the lists (default: the current folder)\n"
    "  --no-lists       count the matches without writing the per-letter match pages\n"
    "  --encoding NAME  the lists' encoding: windows-1251 (the default), utf-8, koi8-r or auto\n"
    "  --check          audit the lists instead of searching: entries whose sums would be wrong,\n"
    "                   spaces, empty entries, duplicates; exit status 4 when there are findings\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n";

struct Options {
    std::filesystem::path dir = ".";
    bool listsOn = true;
    morvane::Encoding encoding = morvane::Encoding::windows1251;
    bool check = false;
};

// The run stops on the first signal; the handler falls back to the default action, so that
// a second signal ends the program at once.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int signalNumber)
{
    g_stopSignal = 1;
    std::signal(signalNumber, SIG_DFL);
}

int usageError(const std::string& message)
{
    std::cerr << "morvane-cli: " << message << "\n" << kUsage;
    return kExitUsage;
}

void printSummary(const morvane::InputLists& lists, const morvane::MatchCounts& counts)
{
    std::cout << "Фамилий: " << lists.fams.size() << "\n"
              << "Имён: " << lists.names.size() << "\n"
              << "Отчеств: " << lists.otchs.size() << "\n"
              << "Найдено соответствий: " << counts.total << "\n";
    for (int method = 1; method <= 3; ++method)
        std::cout << "Методом " << method << ":" << counts.byMethod[method] << "\n";
}

/// Prints the findings of the three lists and their counts; true when there are any.
bool audit(const morvane::InputLists& lists)
{
    std::array<std::size_t, morvane::kFindingKinds> counts{};
    for (const auto& [file, entries] : {std::pair{"fams.txt", &lists.fams}, std::pair{"names.txt", &lists.names},
                                        std::pair{"otch.txt", &lists.otchs}}) {
        const std::vector<morvane::Finding> findings = morvane::auditList(*entries);
        morvane::printFindings(std::cout, file, findings);
        for (const morvane::Finding& finding : findings)
            ++counts[static_cast<std::size_t>(finding.kind)];
    }
    morvane::printFindingCounts(std::cout, counts);
    return std::any_of(counts.begin(), counts.end(), [](std::size_t count) { return count > 0; });
}

} // namespace

int main(int argc, char* argv[])
{
    Options options;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            std::cout << kUsage;
            return kExitOk;
        }
        if (args[i] == "--version") {
            std::cout << "morvane-cli " MORVANE_VERSION "\n";
            return kExitOk;
        }
        if (args[i] == "--no-lists") {
            options.listsOn = false;
        } else if (args[i] == "--check") {
            options.check = true;
        } else if (args[i] == "--encoding") {
            const auto encoding = ++i < args.size() ? morvane::encodingNamed(args[i]) : std::nullopt;
            if (!encoding)
                return usageError("--encoding needs windows-1251, utf-8, koi8-r or auto");
            options.encoding = *encoding;
        } else if (args[i] == "--dir") {
            if (++i == args.size())
                return usageError("--dir needs a folder");
            options.dir = args[i];
        } else {
            return usageError("unknown argument '" + std::string(args[i]) + "'");
        }
    }

    morvane::InputLists lists;
    morvane::ListDecoder decode;
    if (options.encoding != morvane::Encoding::windows1251) {
        decode = [&options](std::string bytes, const std::filesystem::path& file) {
            return morvane::toWindows1251(std::move(bytes), options.encoding, file, std::cerr);
        };
    }
    try {
        morvane::loadInputLists(options.dir, lists, decode);
    } catch (const std::exception& error) {
        std::cerr << "morvane-cli: " << error.what() << "\n";
        return kExitFailed;
    }
    if (options.check)
        return audit(lists) ? kExitFindings : kExitOk;

    morvane::CliWindow window(options.listsOn, isatty(2) != 0, g_stopSignal);
    morvane::SearchRun run(window);
    window.attach(run);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    try {
        run.run(lists, options.dir);
    } catch (const std::exception& error) {
        window.clearProgress();
        std::cerr << "morvane-cli: " << error.what() << "\n";
        return kExitFailed;
    }
    window.clearProgress();

    printSummary(lists, run.counts());
    return g_stopSignal ? kExitStopped : kExitOk;
}
