#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

/// One list's entries in file order, each the Windows-1251 bytes of one name. The entries lie end
/// to end in one buffer, each found by where it ends: 4 bytes an entry beyond its bytes, where a
/// string apiece takes 32 and, past 15 bytes, a block of its own. A list's file holds at most
/// 1 GiB, so its bytes and its entries stay well below the 4 GiB that the ends can count.
class NameList {
public:
    /// The most bytes, and the most entries, a list can hold.
    static constexpr std::size_t kMaxSize = UINT32_MAX;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const NameList* list, std::size_t index)
            : m_list(list)
            , m_index(index)
        {
        }
        const std::string_view operator*() const { return (*m_list)[m_index]; }
        std::string_view operator[](difference_type offset) const { return *(*this + offset); }
        const_iterator& operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { const_iterator before = *this; ++m_index; return before; }
        const_iterator& operator--() { --m_index; return *this; }
        const_iterator operator--(int) { const_iterator before = *this; --m_index; return before; }
        const_iterator& operator+=(difference_type offset) { m_index += static_cast<std::size_t>(offset); return *this; }
        const_iterator& operator-=(difference_type offset) { m_index -= static_cast<std::size_t>(offset); return *this; }
        friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
        friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
        friend difference_type operator-(const_iterator a, const_iterator b)
        {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
        bool operator<(const const_iterator& other) const { return m_index < other.m_index; }
        bool operator>(const const_iterator& other) const { return m_index > other.m_index; }
        bool operator<=(const const_iterator& other) const { return m_index <= other.m_index; }
        bool operator>=(const const_iterator& other) const { return m_index >= other.m_index; }

    private:
        const NameList* m_list = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    NameList() = default;
    NameList(std::initializer_list<std::string_view> entries)
        : NameList(entries.begin(), entries.end())
    {
    }
    /// `count` entries, each `entry`.
    NameList(std::size_t count, std::string_view entry)
    {
        reserve(count, count * entry.size());
        for (std::size_t i = 0; i < count; ++i)
            push_back(entry);
    }
    template <typename InputIterator>
    NameList(InputIterator first, InputIterator last)
    {
        for (; first != last; ++first)
            push_back(*first);
    }

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    // Const, so that assigning to an entry, which a list of strings allowed, does not compile.
    const std::string_view operator[](std::size_t index) const
    {
        const std::size_t start = index == 0 ? 0 : static_cast<std::size_t>(m_ends[index - 1]);
        return std::string_view(m_bytes).substr(start, static_cast<std::size_t>(m_ends[index]) - start);
    }
    const std::string_view front() const { return (*this)[0]; }
    const std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    /// Raises std::length_error beyond kMaxSize.
    void push_back(std::string_view entry)
    {
        if (m_ends.size() == kMaxSize || entry.size() > kMaxSize - m_bytes.size())
            throw std::length_error("a list of names holds at most 4 GiB");
        m_bytes += entry;
        m_ends.push_back(static_cast<std::uint32_t>(m_bytes.size()));
    }
    /// Keeps the first `count` entries, or adds empty ones up to it.
    void resize(std::size_t count)
    {
        if (count < size())
            m_bytes.resize(count == 0 ? 0 : static_cast<std::size_t>(m_ends[count - 1]));
        if (count > kMaxSize)
            throw std::length_error("a list of names holds at most 4 GiB");
        m_ends.resize(count, static_cast<std::uint32_t>(m_bytes.size()));
    }
    /// Room for `entries` entries of `bytes` bytes in all, taken at once.
    void reserve(std::size_t entries, std::size_t bytes)
    {
        m_ends.reserve(entries);
        m_bytes.reserve(bytes);
    }
    void clear()
    {
        m_bytes.clear();
        m_ends.clear();
    }

    bool operator==(const NameList&) const = default;

private:
    std::string m_bytes;
    std::vector<std::uint32_t> m_ends; // where each entry ends in m_bytes
};

} // namespace morvane
