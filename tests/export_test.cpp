// The export of a run's matches, read back with a JSON reader and a CSV reader set to tabs, and
// held against the plain loop's matches.

#include "lists/list_loading.h"
#include "tests/reference/reference_search.h"
#include "run/search_run.h"
#include "tests/support/case_name.h"
#include "tests/support/cli_runner.h"
#include "tests/support/cp1251.h"
#include "tests/support/letter_table.h"
#include "tests/support/recording_window.h"
#include "tests/support/test_files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <csv.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace morvane {
namespace {

/// One line of an export, as a reader of it sees it.
struct Row {
    // The combination converted to UTF-8, so it compares with what a JSON or CSV reader returns.
    std::string combination;
    int method;
    std::array<int, 3> sums;
    std::string letter;
    int code;
    // Line numbers counted from 1: referenceRows fills them with the plain loop's indices plus
    // one.
    std::array<std::size_t, 3> lines;

    // The defaulted equality compares every field, so a row that differs in any column fails the
    // comparison as a whole.
    bool operator==(const Row&) const = default;
};

// Google Test finds this overload by argument-dependent lookup and uses it to print a failing Row
// on one line.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.combination << " | " << row.method << " | " << row.sums[0] << " " << row.sums[1] << " " << row.sums[2]
         << " | " << row.letter << " " << row.code << " | " << row.lines[0] << " " << row.lines[1] << " "
         << row.lines[2];
}

/// Windows-1251 as UTF-8 by the system's converter; 0x98, which has no character, as U+FFFD.
std::string toUtf8(std::string_view cp1251)
{
    std::string utf8;
    // The bound is `<=` rather than `<`, so the piece after the last 0x98 is also converted, even
    // when it is empty. For "a\x98b": "a" is converted, then U+FFFD is appended, then "b" is
    // converted, and start ends at 4. For empty input, one empty piece is converted and the loop
    // ends.
    for (std::size_t start = 0; start <= cp1251.size();) {
        // find returns npos when no 0x98 is left; min turns that into the size, so the rest of the
        // text is converted.
        const std::size_t end = std::min(cp1251.find('\x98', start), cp1251.size());
        utf8 += convertText("UTF-8", "WINDOWS-1251", cp1251.substr(start, end - start));
        // The replacement character is added only when a 0x98 was actually found, not at the end
        // of the text.
        if (end < cp1251.size())
            utf8 += "\xEF\xBF\xBD";
        start = end + 1;
    }
    return utf8;
}

/// A sum from the published letter table: small letters count as their capitals, ё and every
/// byte that is no Russian letter as nothing.
int publishedSum(int method, std::string_view bytes)
{
    int sum = 0;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // In Windows-1251, the small letters а to я are 0xE0 to 0xFF. Subtracting 0x20 gives their
        // capitals, so 0xE0 is looked up as 0xC0. A byte with no row contributes nothing to the
        // sum.
        if (const LetterRow* row = letterRowOf(value >= 0xE0 ? static_cast<unsigned char>(value - 0x20) : value))
            sum += row->value(method);
    }
    return sum;
}

/// The rows the export of a run must hold: the plain loop's matches in its order.
std::vector<Row> referenceRows(const InputLists& lists, int target = kMatchTarget)
{
    std::vector<Row> rows;
    referenceSearch(
        lists,
        [&](const ReferenceMatch& match, std::string_view combination) {
            // The letter column is the folded first byte of the combination. Its unsigned value is
            // the letter_code, and its UTF-8 form is the letter.
            const char letter = static_cast<char>(foldLetter(static_cast<unsigned char>(combination.front())));
            // The three sums come from the published table, not from the search, so the export's
            // sums are checked independently of the code that found the match.
            rows.push_back({toUtf8(combination),
                            static_cast<int>(match.method),
                            {publishedSum(1, combination), publishedSum(2, combination), publishedSum(3, combination)},
                            toUtf8(std::string_view(&letter, 1)),
                            static_cast<unsigned char>(letter),
                            {match.fam + 1, match.name + 1, match.otch + 1}});
            return true;
        },
        target);
    return rows;
}

/// The records of tab-separated text, read by libcsv with tabs as the separator.
std::vector<std::vector<std::string>> readTsv(const std::string& text)
{
    // Collects the libcsv callbacks' output: fields of the record in progress, and the finished
    // records.
    struct Reader {
        std::vector<std::vector<std::string>> records;
        std::vector<std::string> record;
    } reader;
    csv_parser parser;
    // CSV_STRICT makes malformed quoting an error during parsing. CSV_STRICT_FINI makes a quote
    // left open at the end an error in csv_fini.
    EXPECT_EQ(csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI), 0);
    csv_set_delim(&parser, '\t');
    // By default libcsv trims spaces and tabs around fields. Reporting no character as a space
    // keeps the sample entry " Иванов  " intact.
    csv_set_space_func(&parser, [](unsigned char) { return 0; }); // spaces are part of a field
    const auto onField = [](void* field, std::size_t size, void* data) {
        static_cast<Reader*>(data)->record.emplace_back(static_cast<const char*>(field), size);
    };
    const auto onRecordEnd = [](int, void* data) {
        auto* parsed = static_cast<Reader*>(data);
        // After the move, the record is cleared so the next record starts empty rather than in a
        // moved-from state.
        parsed->records.push_back(std::move(parsed->record));
        parsed->record.clear();
    };
    // csv_parse returns how many bytes it consumed. A short count means a parse error, whose text
    // is printed with the failure.
    EXPECT_EQ(csv_parse(&parser, text.data(), text.size(), onField, onRecordEnd, &reader), text.size())
        << csv_strerror(csv_error(&parser));
    // csv_fini delivers a last field and record that have no final newline. Under CSV_STRICT_FINI
    // it fails on an unclosed quote.
    EXPECT_EQ(csv_fini(&parser, onField, onRecordEnd, &reader), 0);
    csv_free(&parser);
    return reader.records;
}

// The column order of the TSV header, and the key set of each JSON line. rowOfTsv reads by
// position, rowOfJson by key.
const std::vector<std::string> kHeader{"combination",   "method",       "sum_v1",          "sum_v2",
                                       "sum_v3",        "letter",       "letter_code",     "surname_line",
                                       "first_name_line", "patronymic_line"};

Row rowOfTsv(const std::vector<std::string>& record)
{
    // On a wrong field count, the failure is recorded and a default Row is returned, which never
    // equals an expected row. This avoids indexing past the record.
    EXPECT_EQ(record.size(), kHeader.size());
    if (record.size() != kHeader.size())
        return {};
    // std::stoi throws on a field that is not a number. Google Test reports the exception as a
    // failure of the test.
    return {record[0],
            std::stoi(record[1]),
            {std::stoi(record[2]), std::stoi(record[3]), std::stoi(record[4])},
            record[5],
            std::stoi(record[6]),
            {std::stoul(record[7]), std::stoul(record[8]), std::stoul(record[9])}};
}

Row rowOfJson(const nlohmann::json& line)
{
    // at() fails on a missing key. The size check also catches extra keys, so a JSON line must
    // hold exactly the ten header keys.
    EXPECT_EQ(line.size(), kHeader.size()) << line.dump();
    return {line.at("combination"),
            line.at("method"),
            {line.at("sum_v1"), line.at("sum_v2"), line.at("sum_v3")},
            line.at("letter"),
            line.at("letter_code"),
            {line.at("surname_line"), line.at("first_name_line"), line.at("patronymic_line")}};
}

/// What an export holds: its rows, and its last line when that is the note of a stop.
struct Export {
    std::vector<Row> rows;
    // Empty when the run finished without a stop.
    std::string stopNote;
};

Export readExport(const std::filesystem::path& file)
{
    const std::string text = readFile(file);
    Export result;
    // The extension alone chooses the format: .jsonl is read as JSON lines, and any other name as
    // TSV.
    if (file.extension() == ".jsonl") {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const nlohmann::json value = nlohmann::json::parse(line);
            // The stop note is kept as re-dumped JSON. dump() writes keys in sorted order with no
            // spaces, which the stopped-run test relies on.
            if (value.contains("stopped"))
                result.stopNote = value.dump();
            else
                result.rows.push_back(rowOfJson(value));
        }
        // The last line, like every other, must end with a newline.
        EXPECT_TRUE(text.ends_with('\n'));
        return result;
    }
    std::vector<std::vector<std::string>> records = readTsv(text);
    EXPECT_FALSE(records.empty());
    if (records.empty())
        return result;
    // The first record is the header; a file holding only the header means no rows.
    EXPECT_EQ(records.front(), kHeader);
    // A data record has ten fields. "# stopped after N matches" has no tab, so it parses as a
    // single field. The size check keeps a lone header from being taken for a note.
    if (records.size() > 1 && records.back().size() == 1) {
        result.stopNote = records.back()[0];
        records.pop_back();
    }
    // Starts at 1 to skip the header.
    for (std::size_t i = 1; i < records.size(); ++i)
        result.rows.push_back(rowOfTsv(records[i]));
    return result;
}

/// Sample names and entries that test the writing: a tab and a double quote in a surname and
/// in a patronymic, a leading "#", the byte without a character, a small ё, markup, spaces at
/// the ends and a surname that takes the Combination to the cut.
InputLists exportLists()
{
    const std::filesystem::path samples(MORVANE_SAMPLES);
    InputLists lists;
    lists.fams = loadListFile(samples / "fams.txt");
    lists.names = loadListFile(samples / "names.txt");
    lists.otchs = loadListFile(samples / "otch.txt");
    // Cutting the sample lists keeps the run small. The odd entries are appended after the cut, so
    // all of them stay in the lists.
    lists.fams.resize(12);
    lists.names.resize(40);
    lists.otchs.resize(30);
    const std::string ivanov = toCp1251("Иванов");
    for (const std::string& odd : {"\t" + ivanov, "\"" + ivanov + "\"", "#" + ivanov, ivanov + "\x98",
                                   toCp1251("ёИванов"), "<b>&" + ivanov, " " + ivanov + "  ",
                                   std::string(240, 'x') + toCp1251("Я")})
        lists.fams.push_back(odd);
    // The appended name and patronymic give the odd Иванов surnames a partner to combine with.
    lists.names.push_back(toCp1251("Иван"));
    lists.otchs.push_back(toCp1251("Павлович"));
    lists.otchs.push_back(toCp1251("Пав\"лович\t"));
    return lists;
}

// name becomes the test's suffix, file is the export's name whose extension picks the format, and
// matchPages turns the HTML match pages on or off.
struct ExportCase {
    const char* name;
    const char* file;
    bool matchPages;
};

class ExportTest : public testing::TestWithParam<ExportCase> {
protected:
    // The export goes to a folder of its own, apart from dir's out folder. That lets
    // fileNames(scratch) prove no temporary file is left.
    std::filesystem::path file() const { return scratch.path() / GetParam().file; }

    TempDir dir;
    TempDir scratch;
    RecordingWindow window;
    // window is declared before run, so it is constructed first and destroyed after the run that
    // was given it.
    SearchRun run{window};
    const InputLists lists = exportLists();
};

TEST_P(ExportTest, HoldsThePlainLoopsMatchesInItsOrder)
{
    // Options not named here keep their defaults.
    run.run(lists, dir.path(), {.matchPages = GetParam().matchPages, .exportFile = file()});
    const std::vector<Row> expected = referenceRows(lists);
    // Guards against a vacuous comparison: the cut lists must still yield more than 100 matches.
    ASSERT_GT(expected.size(), 100u);
    const Export written = readExport(file());
    EXPECT_EQ(written.stopNote, "");
    ASSERT_EQ(written.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(written.rows[i], expected[i]) << "row " << i + 1;
    EXPECT_EQ(fileNames(scratch.path()), std::set<std::string>{GetParam().file}) << "no temporary file is left";
    // The page fam_nam_sur_200.html serves as the sign that match pages were written; it must
    // exist exactly when matchPages is on.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "out" / "fam_nam_sur_200.html"), GetParam().matchPages);
    if (file().extension() != ".jsonl") {
        // toUtf8(toCp1251(...)) yields the UTF-8 bytes the export writes, so the search looks for
        // a line starting with a quoted "#Иванов.
        EXPECT_NE(readFile(file()).find("\n\"#" + toUtf8(toCp1251("Иванов"))), std::string::npos)
            << "a row that starts with # is quoted, so that no reader takes it for a note";
    }
}

TEST_P(ExportTest, HoldsTheMatchesOfAnotherTarget)
{
    constexpr int kTarget = 700;
    // A target other than the default, to show the export follows the target it is given.
    run.run(lists, dir.path(), {.target = kTarget, .matchPages = GetParam().matchPages, .exportFile = file()});
    const std::vector<Row> expected = referenceRows(lists, kTarget);
    ASSERT_GT(expected.size(), 10u);
    const Export written = readExport(file());
    ASSERT_EQ(written.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(written.rows[i], expected[i]) << "row " << i + 1;
}

TEST_P(ExportTest, AStoppedRunHoldsTheMatchesUpToTheStopAndSaysSo)
{
    constexpr std::size_t kStopAt = 37;
    std::size_t events = 0;
    // The 37th call of the window's onProcessEvents hook requests the stop.
    window.onProcessEvents = [&] {
        if (++events == kStopAt)
            run.requestStop();
    };
    run.run(lists, dir.path(), {.matchPages = GetParam().matchPages, .exportFile = file()});
    std::vector<Row> expected = referenceRows(lists);
    // The total of the stopped run must be the number of rows written. Requiring it to be positive
    // and below the full count proves the stop came in the middle.
    const auto stoppedAfter = static_cast<std::size_t>(run.counts().total);
    ASSERT_GT(stoppedAfter, 0u);
    ASSERT_LT(stoppedAfter, expected.size());
    // The rows written must be a prefix of the plain loop's rows, in the same order.
    expected.resize(stoppedAfter);
    const Export written = readExport(file());
    EXPECT_EQ(written.rows, expected);
    const std::string count = std::to_string(stoppedAfter);
    // The JSON note is compared as dump() writes it: {"matches":37,"stopped":true} for 37 matches.
    // The TSV note is its single field.
    EXPECT_EQ(written.stopNote, file().extension() == ".jsonl" ? R"({"matches":)" + count + R"(,"stopped":true})"
                                                               : "# stopped after " + count + " matches");
}

TEST_P(ExportTest, AFailedRunLeavesNoFileUnderTheNameAndTheOldExportAsItWas)
{
    // Gives the export name an earlier content that must survive the failure.
    writeFile(file(), "the export of the run before\n");
    // A plain file where the out folder belongs makes the run fail with FileError.
    writeFile(dir.path() / "out", "a file where the folder should be");
    EXPECT_THROW(run.run(lists, dir.path(), {.matchPages = GetParam().matchPages, .exportFile = file()}), FileError);
    EXPECT_EQ(readFile(file()), "the export of the run before\n");
    EXPECT_EQ(fileNames(scratch.path()), std::set<std::string>{GetParam().file}) << "no temporary file is left";

    // With no earlier file, a failed run must leave nothing at all under the name.
    std::filesystem::remove(file());
    EXPECT_THROW(run.run(lists, dir.path(), {.matchPages = GetParam().matchPages, .exportFile = file()}), FileError);
    EXPECT_TRUE(fileNames(scratch.path()).empty());
}

// Five cases: TSV with and without match pages, a .txt name read as TSV, and JSON lines with and
// without match pages.
INSTANTIATE_TEST_SUITE_P(Formats, ExportTest,
                         testing::Values(ExportCase{"TsvListsOn", "matches.tsv", true},
                                         ExportCase{"TsvListsOff", "matches.tsv", false},
                                         ExportCase{"AnyOtherNameIsTsv", "matches.txt", false},
                                         ExportCase{"JsonLinesListsOn", "matches.jsonl", true},
                                         ExportCase{"JsonLinesListsOff", "matches.jsonl", false}),
                         CaseName());

TEST(ExportCliTest, ExportsWithTheListsOffAndRefusesAnEmptyName)
{
    TempDir dir;
    TempDir scratch;
    copyListFiles(std::filesystem::path(MORVANE_FIXTURES) / "small", dir.path());
    const std::filesystem::path file = dir.path() / "found.jsonl";
    const CliResult result = runCli("--no-lists --export " + file.string() + " --dir " + dir.path().string(), scratch);
    ASSERT_EQ(result.status, 0) << result.err;
    InputLists lists;
    // Loads the same folder the CLI read, so the reference rows come from identical input.
    loadInputLists(dir.path(), lists);
    EXPECT_EQ(readExport(file).rows, referenceRows(lists));
    // --no-lists writes no match pages.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "fam_nam_sur_200.html"));

    const CliResult empty = runCli("--export '' --dir " + dir.path().string(), scratch);
    // An empty --export name is a usage error, with exit status 2 and a pointer to --help.
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "morvane-cli: the file of --export is empty\nTry 'morvane-cli --help'.\n");
}


#ifndef _WIN32

namespace fs = std::filesystem;

const fs::path kSmall = fs::path(MORVANE_FIXTURES) / "small";
const fs::path kSamples = MORVANE_SAMPLES;

/// Runs `script` with sh, as an ordinary user when the test is root: an export that went wrong
/// must never reach the machine's own /dev. $cli is morvane-cli and $dir the lists' folder,
/// opened to that user.
int runAsUser(const std::string& script, const fs::path& dir)
{
    // Opens the folder to every user, so the user the script runs as can read the lists and write
    // into it.
    fs::permissions(dir, fs::perms::all);
    // Prepends shell assignments, so a script refers to the program and the folder as $cli and
    // $dir.
    std::string command = "cli='" + std::string(MORVANE_CLI) + "'; dir='" + dir.string() + "'; " + script;
    if (geteuid() == 0) {
        std::string quoted;
        // Each ' becomes '\'' so the whole command can sit inside single quotes. For example,
        // dir='/tmp/x' turns into dir='\''/tmp/x'\''.
        for (const char c : command)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command = "setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c '" + quoted + "'";
    }
    // std::system returns a wait status; exitStatusOf turns it into the script's exit status.
    return exitStatusOf(std::system(command.c_str()));
}

/// The small fixture in a folder of its own, and its export as a run to a plain file writes it.
struct ExportFolder {
    TempDir dir;
    std::string expected;

    // Runs the CLI once to a plain file to get the expected bytes. It then removes that export and
    // the out folder, so each test starts from the lists alone.
    ExportFolder()
    {
        copyListFiles(kSmall, dir.path());
        EXPECT_EQ(runAsUser("\"$cli\" --dir \"$dir\" --export \"$dir/reference.tsv\" >/dev/null", dir.path()), 0);
        expected = readFile(dir.path() / "reference.tsv");
        // The first newline must not be the last byte. A header-only export "header\n" has its
        // only newline at size - 1 and fails.
        EXPECT_NE(expected.find('\n'), expected.size() - 1) << "the export holds rows";
        fs::remove(dir.path() / "reference.tsv");
        fs::remove_all(dir.path() / "out");
    }
};

struct StreamCase {
    const char* name;
    /// Runs the export with its output into "$dir/got" and its standard error into "$dir/err".
    const char* script;
};

class ExportStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(ExportStreamTest, WritesTheExportWhereItIsToldAndLeavesTheNameAsItWas)
{
    ExportFolder folder;
    const fs::path dir = folder.dir.path();

    // On failure, the captured standard error is printed.
    EXPECT_EQ(runAsUser(GetParam().script, dir), 0) << readFile(dir / "err");
    EXPECT_EQ(readFile(dir / "got"), folder.expected);
    // The small fixture gives 4 matches. With the export on standard output, the summary is
    // expected on standard error.
    EXPECT_NE(readFile(dir / "err").find("Найдено соответствий: 4\n"), std::string::npos)
        << "the summary goes with the notes when the export has standard output";
    // Any leftover name ending in .part fails.
    for (const std::string& name : fileNames(dir))
        EXPECT_FALSE(name.ends_with(".part")) << name;
}

// In the FIFO case, a background cat reads the FIFO while the CLI writes into it. The script waits
// for cat, then exits with the CLI's status only while $dir/fifo is still a FIFO, so a FIFO
// replaced by a regular file fails.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ExportStreamTest,
    testing::Values(
        StreamCase{"DashIntoAFile", "\"$cli\" --dir \"$dir\" --export - >\"$dir/got\" 2>\"$dir/err\""},
        StreamCase{"DashIntoAPipe", "\"$cli\" --dir \"$dir\" --export - 2>\"$dir/err\" | cat >\"$dir/got\""},
        StreamCase{"DevStdoutIntoAFile", "\"$cli\" --dir \"$dir\" --export /dev/stdout >\"$dir/got\" 2>\"$dir/err\""},
        StreamCase{"DevStdoutIntoAPipe",
                   "\"$cli\" --dir \"$dir\" --export /dev/stdout 2>\"$dir/err\" | cat >\"$dir/got\""},
        StreamCase{"FifoWithAReader",
                   "mkfifo \"$dir/fifo\" && { cat \"$dir/fifo\" >\"$dir/got\" & } && \"$cli\" --dir \"$dir\" --export "
                   "\"$dir/fifo\" >\"$dir/err\" 2>&1; status=$?; wait; [ -p \"$dir/fifo\" ] && exit $status"}),
    CaseName());

TEST(ExportDeviceTest, DevNullStaysTheDeviceAndDevFullIsAWriteError)
{
    ExportFolder folder;
    const fs::path dir = folder.dir.path();
    EXPECT_EQ(runAsUser("\"$cli\" --dir \"$dir\" --export /dev/null >\"$dir/out.txt\" 2>\"$dir/err\"", dir), 0)
        << readFile(dir / "err");
    // /dev/null must still be a character device after the export, not a regular file put in its
    // place.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // Writing to /dev/full fails with "No space left on device". That gives exit status 1, the
    // exact message, and nothing on standard output.
    EXPECT_EQ(runAsUser("\"$cli\" --dir \"$dir\" --export /dev/full >\"$dir/out.txt\" 2>\"$dir/err\"", dir), 1);
    EXPECT_EQ(readFile(dir / "err"), "morvane-cli: Cannot write file \"/dev/full\". No space left on device\n");
    EXPECT_EQ(readFile(dir / "out.txt"), "");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(ExportLinkTest, ALinkIsFollowedAndItsFileReplacedInItsOwnFolder)
{
    ExportFolder folder;
    const fs::path dir = folder.dir.path();
    TempDir elsewhere;
    const fs::path target = elsewhere.path() / "found.tsv";
    writeFile(target, "the export of the run before\n");
    fs::create_symlink(target, dir / "found.tsv");
    // A dangling link, whose target does not yet exist.
    fs::create_symlink(elsewhere.path() / "new.tsv", dir / "dangling.tsv");

    for (const char* name : {"found.tsv", "dangling.tsv"}) {
        const CliResult result = runCli("--dir " + dir.string() + " --export " + (dir / name).string(), folder.dir);
        EXPECT_EQ(result.status, 0) << result.err;
        // After each export, the name must still be the link, written through rather than
        // replaced.
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name << " is still the user's link";
    }
    EXPECT_EQ(readFile(target), folder.expected);
    EXPECT_EQ(readFile(elsewhere.path() / "new.tsv"), folder.expected);
    // The link targets' folder holds only the two exports, so no temporary file is left beside
    // them.
    EXPECT_EQ(fileNames(elsewhere.path()), (std::set<std::string>{"found.tsv", "new.tsv"})) << "no temporary file left";
}

TEST(ExportRefusedTest, AFolderThatCannotBeWrittenIsRefusedBeforeTheRun)
{
    ExportFolder folder;
    const fs::path dir = folder.dir.path();
    fs::create_directory(dir / "locked");
    // The folder is readable and searchable but writable by no one. runAsUser drops root so the
    // permission applies.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                        | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(runAsUser("\"$cli\" --dir \"$dir\" --export \"$dir/locked/found.tsv\" >\"$dir/out.txt\" 2>\"$dir/err\"", dir),
              1);
    EXPECT_EQ(readFile(dir / "err"),
              "morvane-cli: Cannot create file \"" + (dir / "locked" / "found.tsv").string() + "\". Permission denied\n");
    // No out folder means the export was checked before any page was written.
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing is written";
}

TEST(ExportTwoRunsTest, TwoRunsExportingToOneNameEachWriteAWholeExport)
{
    TempDir first;
    TempDir second;
    TempDir scratch;
    copyListFiles(kSmall, first.path());
    // Two different inputs, so their exports can be told apart.
    copyListFiles(kSamples, second.path());
    const fs::path file = scratch.path() / "found.tsv";
    std::string exports[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path& dir = run == 0 ? first.path() : second.path();
        ASSERT_EQ(runCli("--dir " + dir.string() + " --export " + file.string(), scratch).status, 0);
        exports[run] = readFile(file);
    }
    // The two exports must differ, or the check for a mixed result below would prove nothing.
    ASSERT_NE(exports[0], exports[1]);

    // Again and again at once: each run's export is whole, under the name or replaced by the other's.
    for (int round = 0; round < 10; ++round) {
        // The first CLI runs in the background, and its status is collected by wait. The exit
        // value $? * 2 + b is 0 only when both runs succeed. For example, a first run failing with
        // 1 and a second succeeding gives 2.
        const std::string script = "'" + std::string(MORVANE_CLI) + "' --dir '" + first.path().string() + "' --export '"
                                   + file.string() + "' >/dev/null 2>&1 & a=$!; '" + std::string(MORVANE_CLI)
                                   + "' --dir '" + second.path().string() + "' --export '" + file.string()
                                   + "' >/dev/null 2>&1; b=$?; wait $a; exit $(( $? * 2 + b ))";
        ASSERT_EQ(exitStatusOf(std::system(script.c_str())), 0) << "round " << round;
        const std::string written = readFile(file);
        // The file must be one run's whole export, never a mix of the two.
        EXPECT_TRUE(written == exports[0] || written == exports[1]) << "round " << round;
        // Besides the export, the folder holds only stderr and stdout, so neither run left a
        // temporary file.
        EXPECT_EQ(fileNames(scratch.path()), (std::set<std::string>{"found.tsv", "stderr", "stdout"}));
    }
}

#endif

} // namespace
} // namespace morvane
