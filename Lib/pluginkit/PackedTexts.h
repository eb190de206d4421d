#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace QM::PluginKit
{

template <class TString> class CSharedPackedTexts;

// Copies a text of the packed lists to pTo. Most are a call's name or argument of a few
// characters: copied four at a time in place, not by a call; one of eight or more (a name, an
// array or a closure as an argument) by the library's copy. (In line: a parser writes every
// call's texts through it.)
[[gnu::always_inline]] inline void CopyPackedText(std::wstring_view s, wchar_t* pTo)
{
    constexpr std::size_t kLongText = 8;
    const wchar_t* pFrom = s.data();
    std::size_t n = s.size();
    if (n >= kLongText) [[unlikely]]
    {
        std::memcpy(pTo, pFrom, n * sizeof(wchar_t));
        return;
    }
    for (; n >= 4; n -= 4, pTo += 4, pFrom += 4)
        std::memcpy(pTo, pFrom, 4 * sizeof(wchar_t));
    switch (n)
    {
    case 3:
        pTo[2] = pFrom[2];
        [[fallthrough]];
    case 2:
        pTo[1] = pFrom[1];
        [[fallthrough]];
    case 1:
        pTo[0] = pFrom[0];
        break;
    default:
        break;
    }
}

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

// A list of texts packed as CPackedTexts packs them, kept as a stretch of a block of characters
// that many such lists share: the calls a template's pass finds (tens of thousands over a
// project) in a few blocks of the heap instead of one each. A block is filled within the room it
// was made with (so that it never moves), then the next one is made with twice the room, up to a
// limit; each list keeps its block alive.
template <class TString> class CSharedPackedTexts
{
public:
    using const_iterator = typename CPackedTexts<TString>::const_iterator;

    // Writes lists text by text straight into the shared blocks, as a parser reads a call's name
    // and then its arguments: the list under way stands at the end of the current block, so a
    // text is copied once, not first into a list of its own. When the block has no room left for
    // a text, the list under way moves to the next block before it goes on.
    class CWriter
    {
    public:
        // A new list: one under way that was not taken goes (its room is written again).
        void Begin() { Drop(); }
        // (In line: a parser writes every argument it reads through it.)
        [[gnu::always_inline]] void push_back(std::wstring_view s)
        {
            const std::size_t nNeeded = 1 + s.size();
            if (m_nRoom - m_nSize < nNeeded)
                MoveOn(nNeeded);
            wchar_t* const p = m_pAll.get() + m_nSize;
            // (A wide character holds any length a text of the editor has.)
            *p = static_cast<wchar_t>(s.size());
            CopyPackedText(s, p + 1);
            m_nSize += nNeeded;
        }
        // No text in the list under way.
        bool empty() const { return m_nSize == m_nStart; }
        // The list under way, complete (empty when it holds no text); the next one begins after it.
        CSharedPackedTexts Take()
        {
            CSharedPackedTexts list;
            if (empty())
                return list;
            list.m_pAll = m_pAll;
            list.m_nStart = m_nStart;
            list.m_nSize = m_nSize - m_nStart;
            m_nStart = m_nSize;
            return list;
        }
        void Drop() { m_nSize = m_nStart; }

    private:
        // A block with room for the list under way and nNeeded more, the list moved into it.
        void MoveOn(std::size_t nNeeded)
        {
            const std::size_t nUnderWay = m_nSize - m_nStart;
            const std::size_t nRoom = std::max(m_pAll ? std::min(m_nRoom * 2, kMostRoom) : kFirstRoom, nUnderWay + nNeeded);
            std::shared_ptr<wchar_t[]> pNext = std::make_shared_for_overwrite<wchar_t[]>(nRoom);
            std::copy_n(m_pAll.get() + m_nStart, nUnderWay, pNext.get());
            m_pAll = std::move(pNext);
            m_nRoom = nRoom;
            m_nStart = 0;
            m_nSize = nUnderWay;
        }

        std::shared_ptr<wchar_t[]> m_pAll;
        std::size_t m_nRoom = 0;
        std::size_t m_nSize = 0;
        std::size_t m_nStart = 0;
    };

    CSharedPackedTexts() = default;
    bool empty() const { return m_nSize == 0; }
    std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
    const_iterator begin() const { return const_iterator(m_pAll ? m_pAll.get() + m_nStart : nullptr); }
    const_iterator end() const { return const_iterator(m_pAll ? m_pAll.get() + m_nStart + m_nSize : nullptr); }
    std::vector<std::wstring> ToVector() const { return {begin(), end()}; }
    // Equal with the same texts, wherever they are kept.
    bool operator==(const CSharedPackedTexts& other) const
    {
        return m_nSize == other.m_nSize && std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    // A template with a few calls keeps a small block; one with thousands, one for each few
    // hundred.
    static constexpr std::size_t kFirstRoom = 128;
    static constexpr std::size_t kMostRoom = 4096;
    std::shared_ptr<const wchar_t[]> m_pAll;
    std::size_t m_nStart = 0;
    std::size_t m_nSize = 0;
};

// Texts packed as CPackedTexts packs them, written one after another into one block of
// characters that grows as they come (a parser's texts of a whole pass, tens of thousands of a
// few characters each), a run of them told by where it begins and how many characters it takes;
// the block is handed on whole when the writing is done and read through views of it.
class CPackedTextsBuffer
{
public:
    // (In line: a parser writes every text it keeps through it.)
    [[gnu::always_inline]] void push_back(std::wstring_view s)
    {
        const std::size_t nNeeded = 1 + s.size();
        if (m_nRoom - m_nSize < nNeeded) [[unlikely]]
            Grow(nNeeded);
        wchar_t* const p = m_pAll.get() + m_nSize;
        // (A wide character holds any length a text of the editor has.)
        *p = static_cast<wchar_t>(s.size());
        CopyPackedText(s, p + 1);
        m_nSize += nNeeded;
    }
    // The characters written so far.
    std::size_t size() const { return m_nSize; }
    // Room for nCharacters in all (a hint: more are written all the same).
    void reserve(std::size_t nCharacters)
    {
        if (nCharacters > m_nRoom)
            Grow(nCharacters - m_nSize);
    }
    // What was written past the first n characters goes (its room is written again).
    void Cut(std::size_t n) { m_nSize = std::min(n, m_nSize); }
    // The characters written (null when none), handed on: the buffer starts empty again.
    std::shared_ptr<const wchar_t[]> Release()
    {
        if (m_nSize == 0)
        {
            *this = CPackedTextsBuffer();
            return nullptr;
        }
        // (Its room past them given back in place.)
        if (m_nSize < m_nRoom)
            if (void* p = std::realloc(m_pAll.get(), m_nSize * sizeof(wchar_t)))
            {
                (void)m_pAll.release();
                m_pAll.reset(static_cast<wchar_t*>(p));
            }
        std::shared_ptr<const wchar_t[]> pAll(m_pAll.release(), SFree());
        m_nRoom = m_nSize = 0;
        return pAll;
    }

private:
    struct SFree
    {
        void operator()(const wchar_t* p) const { std::free(const_cast<wchar_t*>(p)); }
    };
    // Room for nNeeded more: the block grows in place where the heap has room after it, else
    // moves with what was written.
    [[gnu::noinline]] void Grow(std::size_t nNeeded)
    {
        const std::size_t nRoom = std::max({m_nRoom * 2, kFirstRoom, m_nSize + nNeeded});
        void* const p = std::realloc(m_pAll.get(), nRoom * sizeof(wchar_t));
        if (!p)
            throw std::bad_alloc();
        (void)m_pAll.release();
        m_pAll.reset(static_cast<wchar_t*>(p));
        m_nRoom = nRoom;
    }
    static constexpr std::size_t kFirstRoom = 256;
    std::unique_ptr<wchar_t[], SFree> m_pAll;
    std::size_t m_nRoom = 0;
    std::size_t m_nSize = 0;
};

} // namespace QM::PluginKit
