/*
 * Builds benchmark name lists from the real male and female lists in dataDir. Each list keeps as
 * many real entries as its size allows, then generated variations fill in the rest. The generator
 * has a fixed seed, so the same data and sizes always give the same lists. The calls draw from
 * that generator one after another, so makeLists must call fams, names and otchs in that order.
 * otchs builds its patronymics from the names list made just before it. The ending tables hold
 * Windows-1251 bytes, one byte per letter, so the byte counts below are letter counts.
 */
#include "bench/list_maker.h"

#include "files/text_file.h"
#include "lists/list_loading.h"
#include "tests/support/cp1251.h"

#include <random>
#include <string_view>
#include <vector>

namespace morvane {

namespace {

// The male list comes first, followed by every female entry.
NameList bothSexes(const std::filesystem::path& dataDir, const char* file)
{
    NameList list = loadListFile(dataDir / "male" / file);
    const NameList female = loadListFile(dataDir / "female" / file);
    for (const std::string_view entry : female)
        list.push_back(entry);
    return list;
}

NameList cp1251List(std::initializer_list<const char*> utf8)
{
    NameList list;
    for (const char* text : utf8)
        list.push_back(toCp1251(text));
    return list;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

class ListMaker {
public:
    explicit ListMaker(const std::filesystem::path& dataDir)
        : m_fams(bothSexes(dataDir, "fams.txt"))
        , m_names(bothSexes(dataDir, "names.txt"))
        , m_otchs(bothSexes(dataDir, "otch.txt"))
    {
    }

    NameList fams(std::size_t size)
    {
        return extended(m_fams, size, [this](std::size_t i) {
            // Index 0, 10, 20 and so on gets a double surname made of two varied surnames joined
            // by a hyphen.
            return i % 10 == 0 ? variedSurname() + "-" + variedSurname() : variedSurname();
        });
    }

    NameList names(std::size_t size)
    {
        return extended(m_names, size, [this](std::size_t) {
            std::string name(pick(m_names));
            // Drops a third of the name's bytes, but at most two, before adding an ending. A
            // 7-byte name loses 2 and a 4-byte name loses 1.
            name.resize(name.size() - std::min<std::size_t>(name.size() / 3, 2));
            return name.append(pick(m_nameEndings));
        });
    }

    /// Patronymics as they are made: from a first name, with -ович/-овна or -евич/-евна.
    NameList otchs(std::size_t size, const NameList& fathers)
    {
        return extended(m_otchs, size, [&](std::size_t i) {
            std::string father(pick(fathers));
            // A father ending in й takes the е-endings at index 2 and 3, and one ending in а loses
            // that letter. Even i gives the male ending and odd i the female one. For example,
            // Сергей at an even i becomes Сергеевич.
            const bool soft = endsWith(father, m_y);
            if (soft || endsWith(father, m_a))
                father.pop_back();
            return father.append(m_patronymicEndings[(soft ? 2 : 0) + i % 2]);
        });
    }

private:
    std::string_view pick(const NameList& pool)
    {
        // Draws uniformly from the whole pool, which needs at least one entry.
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(m_random)];
    }

    std::string variedSurname()
    {
        std::string stem(pick(m_fams));
        // Tries the endings in table order and strips only the first that matches, so ова wins
        // over ов. A stem shorter than the ending plus three bytes is left whole.
        for (const std::string_view ending : m_surnameEndings) {
            if (endsWith(stem, ending) && stem.size() > ending.size() + 2) {
                stem.resize(stem.size() - ending.size());
                break;
            }
        }
        return stem.append(pick(m_surnameSuffixes));
    }

    template <typename Vary>
    static NameList extended(const NameList& real, std::size_t size, Vary vary)
    {
        // When size is at most the real count, the result is just the first size real entries.
        // Otherwise vary is called for each index from real.size() up to size.
        NameList list(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(std::min(real.size(), size)));
        for (std::size_t i = list.size(); i < size; ++i)
            list.push_back(vary(i));
        return list;
    }

    std::mt19937 m_random{666};
    NameList m_fams, m_names, m_otchs;
    NameList m_surnameEndings = cp1251List({"ова", "ева", "ина", "ая", "ов", "ев", "ин", "ын", "ий", "ой", "ый"});
    NameList m_surnameSuffixes = cp1251List({"ов", "ев", "ин", "ова", "ева", "ина", "ский", "цкий", "енко", "ук",
                                             "юк", "ич", "ская", "ых", "ов", "ин"});
    NameList m_nameEndings = cp1251List({"а", "ий", "ей", "ан", "ор", "слав", "мир", "ия", "ина"});
    NameList m_patronymicEndings = cp1251List({"ович", "овна", "евич", "евна"});
    std::string m_y = toCp1251("й");
    std::string m_a = toCp1251("а");
};

} // namespace

InputLists makeLists(const std::filesystem::path& dataDir, std::size_t fams, std::size_t names, std::size_t otchs)
{
    ListMaker maker(dataDir);
    InputLists lists;
    lists.fams = maker.fams(fams);
    lists.names = maker.names(names);
    lists.otchs = maker.otchs(otchs, lists.names);
    return lists;
}

void writeListFile(const std::filesystem::path& path, const NameList& entries)
{
    const Folder folder = Folder::holding(path);
    // Mode::replace overwrites a list already at path.
    TextFile file(folder, path.filename(), TextFile::Mode::replace);
    for (const std::string_view entry : entries)
        file.writeLine(entry);
    file.close();
}

} // namespace morvane
