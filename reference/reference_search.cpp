#include "reference/reference_search.h"

#include "report/letter_pages.h"
#include "report/text_file.h"
#include "scoring/score.h"
#include "search/entry_sums.h"

#include <algorithm>
#include <array>

namespace morvane {

void referenceSearch(const InputLists& lists,
                     const std::function<bool(const ReferenceMatch&, std::string_view combination)>& onMatch)
{
    std::array<char, kMaxCombinationBytes> buffer;
    for (std::size_t i = 0; i < lists.fams.size(); ++i) {
        for (std::size_t j = 0; j < lists.names.size(); ++j) {
            for (std::size_t k = 0; k < lists.otchs.size(); ++k) {
                std::size_t size = 0;
                for (const std::string_view part : {std::string_view(lists.fams[i]), std::string_view(" "),
                                                    std::string_view(lists.names[j]), std::string_view(" "),
                                                    std::string_view(lists.otchs[k])}) {
                    const std::size_t count = std::min(part.size(), buffer.size() - size);
                    std::copy_n(part.data(), count, buffer.data() + size);
                    size += count;
                }
                const std::string_view combination(buffer.data(), size);
                for (const Method method : kMethods) {
                    if (scoreSum(method, combination) == kMatchTarget) {
                        if (!onMatch({i, j, k, method}, combination))
                            return;
                        break;
                    }
                }
            }
        }
    }
}

void referenceAppendMatch(const std::filesystem::path& outDir, std::string_view combination, Method method)
{
    const unsigned char code = foldLetter(static_cast<unsigned char>(combination.front()));
    const std::filesystem::path path = letterFilePath(outDir, code);
    std::error_code ignored;
    const bool isNew = !std::filesystem::exists(path, ignored);
    std::string text;
    if (isNew)
        appendPageHead(text, code);
    appendMatchLine(text, combination, method);
    TextFile page(path, isNew ? TextFile::Mode::create : TextFile::Mode::append);
    page.write(text);
    page.close();
}

} // namespace morvane
