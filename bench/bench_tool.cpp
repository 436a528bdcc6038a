// morvane-bench: the benchmark's helpers.
//   make-lists DIR FAMS NAMES OTCHS [TAILS]
//                                     write realistic lists of these sizes into DIR; TAILS, as
//                                     F,N,O, puts that many spaces after every entry of each list
//   reference DIR [--no-lists]        the plain triple loop over DIR's lists, writing the pages
//                                     the slow way (a page opened and closed per match)
//   plain-write FILE BYTES            write BYTES bytes into FILE with plain buffered writes
//   load DIR                          load DIR's three lists, each in the encoding read from its bytes
//   detect FILE                       tell the encoding of FILE's text (read beforehand)
// Each run prints one line: what it did and its wall time in seconds.

#include "bench/list_maker.h"
#include "lists/list_loading.h"
#include "tests/reference/reference_search.h"
#include "files/text_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int usage()
{
    std::cerr << "usage: morvane-bench make-lists DIR FAMS NAMES OTCHS [F,N,O] | reference DIR [--no-lists] | plain-write FILE BYTES | load DIR | detect FILE\n";
    return 2;
}

int makeLists(const std::filesystem::path& dir, std::size_t fams, std::size_t names, std::size_t otchs,
              const std::string& tails)
{
    morvane::InputLists lists =
        morvane::makeLists(std::filesystem::path(MORVANE_BENCH_DATA) / "names-ru", fams, names, otchs);
    std::istringstream tailSizes(tails);
    for (morvane::NameList* list : {&lists.fams, &lists.names, &lists.otchs}) {
        std::string size;
        std::getline(tailSizes, size, ',');
        // Spaces score nothing: the sums stay, the Combinations reach past the cut.
        const std::string tail(size.empty() ? 0 : std::stoul(size), ' ');
        morvane::NameList tailed;
        for (const std::string_view entry : *list)
            tailed.push_back(std::string(entry) + tail);
        *list = std::move(tailed);
    }
    std::filesystem::create_directories(dir);
    morvane::writeListFile(dir / "fams.txt", lists.fams);
    morvane::writeListFile(dir / "names.txt", lists.names);
    morvane::writeListFile(dir / "otch.txt", lists.otchs);
    return 0;
}

int reference(const std::filesystem::path& dir, bool listsOn)
{
    morvane::InputLists lists;
    morvane::loadInputLists(dir, lists);
    const auto start = Clock::now();
    const std::int64_t matches = morvane::referenceRun(lists, dir, listsOn);
    std::printf("reference matches %lld seconds %.3f\n", static_cast<long long>(matches), secondsSince(start));
    return 0;
}

int plainWrite(const std::filesystem::path& file, long long bytes)
{
    const std::string chunk(1 << 16, 'x');
    const auto start = Clock::now();
    const morvane::Folder folder = morvane::Folder::holding(file);
    morvane::TextFile out(folder, file.filename(), morvane::TextFile::Mode::replace);
    for (long long left = bytes; left > 0; left -= static_cast<long long>(chunk.size()))
        out.write(std::string_view(chunk).substr(0, static_cast<std::size_t>(std::min(left, static_cast<long long>(chunk.size())))));
    out.close();
    std::printf("plain-write bytes %lld seconds %.3f\n", bytes, secondsSince(start));
    return 0;
}

int load(const std::filesystem::path& dir)
{
    morvane::InputLists lists;
    const auto start = Clock::now();
    const auto encodings = morvane::loadInputLists(dir, lists);
    const double seconds = secondsSince(start);
    std::printf("load entries %zu fams-encoding %s seconds %.3f\n", lists.fams.size() + lists.names.size() + lists.otchs.size(),
                std::string(morvane::encodingName(encodings[0].read)).c_str(), seconds);
    return 0;
}

int detect(const std::filesystem::path& file)
{
    const std::string text = morvane::readListFile(file);
    const auto start = Clock::now();
    const morvane::Detection detection = morvane::detectEncoding(text);
    const double seconds = secondsSince(start);
    std::printf("detect bytes %zu encoding %s seconds %.3f\n", text.size(),
                std::string(morvane::encodingName(detection.encoding)).c_str(), seconds);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make-lists" && (argc == 6 || argc == 7))
        return makeLists(argv[2], std::stoul(argv[3]), std::stoul(argv[4]), std::stoul(argv[5]), argc == 7 ? argv[6] : "");
    if (command == "reference" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--no-lists")))
        return reference(argv[2], argc == 3);
    if (command == "plain-write" && argc == 4)
        return plainWrite(argv[2], std::stoll(argv[3]));
    if (command == "load" && argc == 3)
        return load(argv[2]);
    if (command == "detect" && argc == 3)
        return detect(argv[2]);
    return usage();
}
