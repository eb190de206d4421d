#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace QM::PluginKit
{

template <class TString> class CSharedPackedTexts;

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
        friend class CSharedPackedTexts<TString>;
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
    friend class CSharedPackedTexts<TString>;
    TString m_s;
};

// A list of texts packed as CPackedTexts packs them, kept as a stretch of a string that many such
// lists share: the calls a template's pass finds (tens of thousands over a project) in a few
// blocks of the heap instead of one each. A shared string is filled within the room it was made
// with (so that it never moves), then the next one is made with twice the room, up to a limit;
// each list keeps its string alive.
template <class TString> class CSharedPackedTexts
{
public:
    using const_iterator = typename CPackedTexts<TString>::const_iterator;

    CSharedPackedTexts() = default;
    // The texts appended to the shared string pAll, as their list; a string of its own made first
    // (pAll then) when pAll has no room left for them or none is given.
    static CSharedPackedTexts Append(std::shared_ptr<TString>& pAll, const CPackedTexts<TString>& texts)
    {
        CSharedPackedTexts list;
        const std::size_t nSize = texts.m_s.size();
        if (nSize == 0)
            return list;
        if (!pAll || pAll->capacity() - pAll->size() < nSize)
        {
            const std::size_t nRoom = pAll ? std::min(pAll->capacity() * 2, kMostRoom) : kFirstRoom;
            pAll = std::make_shared<TString>(texts.m_s.get_allocator());
            pAll->reserve(std::max(nRoom, nSize));
        }
        list.m_pAll = pAll;
        list.m_nStart = pAll->size();
        list.m_nSize = nSize;
        pAll->append(texts.m_s);
        return list;
    }
    bool empty() const { return m_nSize == 0; }
    std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
    const_iterator begin() const { return const_iterator(m_pAll ? m_pAll->data() + m_nStart : nullptr); }
    const_iterator end() const { return const_iterator(m_pAll ? m_pAll->data() + m_nStart + m_nSize : nullptr); }
    std::vector<std::wstring> ToVector() const { return {begin(), end()}; }
    // Equal with the same texts, wherever they are kept.
    bool operator==(const CSharedPackedTexts& other) const
    {
        return m_nSize == other.m_nSize && std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    // A template with a few calls keeps a small string; one with thousands, one for each few
    // hundred.
    static constexpr std::size_t kFirstRoom = 128;
    static constexpr std::size_t kMostRoom = 4096;
    std::shared_ptr<const TString> m_pAll;
    std::size_t m_nStart = 0;
    std::size_t m_nSize = 0;
};

} // namespace QM::PluginKit
