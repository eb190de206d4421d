#pragma once

#include <cstddef>
#include <iterator>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace QM::PluginKit
{

// Texts one after another in one string, each after a character that holds its length: records
// a project's run makes by the thousand (a call's name and arguments, a file's variables) in
// one block of the heap instead of a string of their own each. Read as a list of views into it.
// TString: a wide string type (std::wstring, std::pmr::wstring).
template <class TString> class CPackedTexts
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::wstring_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::wstring_view;

        const_iterator() = default;
        std::wstring_view operator*() const { return {m_p + 1, static_cast<std::size_t>(*m_p)}; }
        const_iterator& operator++()
        {
            m_p += 1 + static_cast<std::size_t>(*m_p);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator it = *this;
            ++*this;
            return it;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class CPackedTexts;
        explicit const_iterator(const wchar_t* p) : m_p(p) {}
        const wchar_t* m_p = nullptr;
    };

    // (Made in a table's pool as its strings are.)
    using allocator_type = typename TString::allocator_type;

    CPackedTexts() = default;
    explicit CPackedTexts(const allocator_type& allocator) : m_s(allocator) {}
    CPackedTexts(std::initializer_list<std::wstring_view> aTexts)
    {
        for (const std::wstring_view s : aTexts)
            push_back(s);
    }
    void push_back(std::wstring_view s)
    {
        // (A wide character holds any length a text of the editor has.)
        if (m_s.empty())
            m_s.reserve(s.size() + 1 + kRoomAfterFirst);
        m_s += static_cast<wchar_t>(s.size());
        m_s += s;
    }
    // Room for texts of nCharacters in all, nTexts of them.
    void reserve(std::size_t nCharacters, std::size_t nTexts) { m_s.reserve(nCharacters + nTexts); }
    // Empty again, its room kept (a list built over and over in one place).
    void clear() { m_s.clear(); }
    bool empty() const { return m_s.empty(); }
    std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
    const_iterator begin() const { return const_iterator(m_s.data()); }
    const_iterator end() const { return const_iterator(m_s.data() + m_s.size()); }
    std::vector<std::wstring> ToVector() const { return {begin(), end()}; }
    bool operator==(const CPackedTexts&) const = default;

private:
    // Room for more at the first text, unless reserved: a call's one or two arguments, most often
    // short ones.
    static constexpr std::size_t kRoomAfterFirst = 24;
    TString m_s;
};

} // namespace QM::PluginKit
