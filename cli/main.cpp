// morvane-cli: the search run without a window, for batch use and scripts.

#include "cli/audit_lines.h"
#include "cli/cli_window.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "cli/score_texts.h"
#include "files/file_system.h"
#include "lists/list_audit.h"
#include "lists/list_loading.h"
#include "run/search_run.h"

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

// Where the notes go under --quiet: a stream without a buffer writes nothing.
std::ostream g_silent(nullptr);

/// The folder as an absolute path without "." steps, so that every message names its files in full.
std::filesystem::path absoluteFolder(const std::filesystem::path& dir)
{
    const std::filesystem::path normal = std::filesystem::absolute(dir).lexically_normal();
    return normal.has_filename() || normal == normal.root_path() ? normal : normal.parent_path();
}

void printSummary(std::ostream& out, const morvane::InputLists& lists, const morvane::MatchCounts& counts)
{
    out << "Фамилий: " << lists.fams.size() << "\n"
              << "Имён: " << lists.names.size() << "\n"
              << "Отчеств: " << lists.otchs.size() << "\n"
              << "Найдено соответствий: " << counts.total << "\n";
    for (const morvane::Method method : morvane::kMethods)
        out << "Методом " << static_cast<int>(method) << ":" << counts.byMethod[method] << "\n";
}

/// The summary for scripts, on one line: a run over many folders prints one object each.
void printJsonSummary(std::ostream& out, const morvane::InputLists& lists, const morvane::RunResult& result,
                      const std::filesystem::path& dir)
{
    const morvane::MatchCounts& counts = result.counts;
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
        {"stopped", result.stopped},
        {"surnamesSearched", result.surnamesSearched},
        {"index", morvane::pathText(dir / "out" / "index.html")},
        {"folder", morvane::pathText(dir)},
    };
    // A path need not be UTF-8; the bytes that are not become U+FFFD rather than an exception.
    out << summary.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

/// Prints the findings of the three lists and their counts; true when there are any.
bool audit(const morvane::InputLists& lists, const std::array<morvane::ListEncoding, 3>& encodings)
{
    std::array<std::size_t, morvane::kFindingKinds> counts{};
    const std::array<const morvane::NameList*, 3> entries{&lists.fams, &lists.names, &lists.otchs};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char* file = morvane::kListFileNames[i];
        std::cout << file << ": " << morvane::readingText(encodings[i]) << "\n";
        const std::vector<morvane::Finding> findings = morvane::auditList(*entries[i], encodings[i], file);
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
    morvane::Options options;
    try {
        options = morvane::parseCommandLine(argc, argv);
    } catch (const morvane::UsageError& error) {
        std::cerr << "morvane-cli: " << error.message << "\nTry 'morvane-cli --help'.\n";
        return kExitUsage;
    }
    if (options.help) {
        std::cout << morvane::usageText();
        return kExitOk;
    }
    if (options.version) {
        std::cout << "morvane-cli " MORVANE_VERSION "\n";
        return kExitOk;
    }
    std::ostream& notes = options.quiet ? g_silent : std::cerr;
    if (!options.scoreTexts.empty()) {
        const bool scored = morvane::scoreTexts(options.scoreTexts, options.target.value_or(morvane::kMatchTarget),
                                                options.json, std::cin, morvane::isTerminal(stdin), std::cout, std::cerr);
        if (std::ferror(stdin)) {
            const int error = errno;
            std::cerr << "morvane-cli: read error on the standard input: " << std::strerror(error) << "\n";
            return kExitFailed;
        }
        return scored ? kExitOk : kExitFailed;
    }

    morvane::InputLists lists;
    std::array<morvane::ListEncoding, 3> encodings{};
    try {
        // These fail only when the current folder is gone.
        options.dir = absoluteFolder(options.dir);
        if (options.exportFile)
            options.exportFile = morvane::fullOutputName(*options.exportFile);
        encodings = morvane::loadInputLists(options.dir, lists, options.encodings);
    } catch (const std::exception& error) {
        std::cerr << "morvane-cli: " << error.what() << "\n";
        return kExitFailed;
    }
    if (options.check)
        return audit(lists, encodings) ? kExitFindings : kExitOk;
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        if (encodings[i].forced)
            continue;
        const morvane::Detection& detected = encodings[i].detected;
        const std::string file = morvane::pathText(options.dir / morvane::kListFileNames[i]);
        if (encodings[i].read == morvane::Encoding::windows1251 && !detected.close())
            continue;
        notes << "morvane-cli: " << file << " read as " << morvane::encodingName(encodings[i].read);
        if (detected.close())
            notes << ", a close call: it may be " << morvane::encodingName(*detected.runnerUp) << " (--check tells more)";
        notes << "\n";
    }

    morvane::CliWindow window(options.quiet ? morvane::ProgressStyle::none : morvane::progressStyleOf(stderr));
    morvane::SearchRun run(window);
    window.attach(run);
    morvane::prepareForRun();
    morvane::RunResult result;
    try {
        result = run.run(lists, options.dir,
                         {.target = options.target.value_or(morvane::kMatchTarget),
                          .matchPages = options.matchPages,
                          .exportFile = options.exportFile});
    } catch (const std::exception& error) {
        window.clearProgress();
        std::cerr << "morvane-cli: " << error.what() << "\n";
        return kExitFailed;
    }
    window.clearProgress();

    if (result.stopped)
        notes << "morvane-cli: Stopped after " << result.surnamesSearched << " of " << lists.fams.size()
              << " surnames\n";
    // An export on standard output has it to itself: the summary goes with the notes.
    std::ostream& summary = options.exportFile
                                    && morvane::resolveOutputName(*options.exportFile).kind
                                           == morvane::OutputName::Kind::standardOutput
                                ? std::cerr
                                : std::cout;
    if (options.json)
        printJsonSummary(summary, lists, result, options.dir);
    else
        printSummary(summary, lists, result.counts);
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
    morvane::openStandardDescriptors();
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
