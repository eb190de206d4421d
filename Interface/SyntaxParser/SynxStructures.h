#pragma once
// The records semantic parsers deliver: nodes of the semantic tree, bracket
// pairs and function calls. Positions are (column, line), both from 0.

#include "Lib/buffer/TextPoint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class ISynRegion;

// Node kinds, shared by every language; each uses only its own range.
enum ENodeKind : int
{
    XML_CLOSE_TAG = 0,
    XML_ELEMENT = 1,
    XML_EMPTY_ELEMENT = 2,
    XML_CLOSED_ELEMENT = 3,
    XML_UNMATCHED_CLOSE = 4,
    XML_START_TAG = 5,
    XML_COMPLETE_START_TAG = 6,
    XML_TAG_NAME = 7,
    XML_VOID_ELEMENT = 8,
    XML_ATTRIBUTE = 9,
    XML_ATTRIBUTE_NAME = 10,
    XML_ATTRIBUTE_VALUE_OPEN = 11,
    XML_ATTRIBUTE_VALUE = 12,
    XML_DOCTYPE = 13,
    CSS_SELECTOR_DESCRIPTION = 14,
    CSS_ELEMENT = 15,
    CSS_COMPOUND = 16,
    CSS_CLASS = 17,
    CSS_ID = 18,
    CSS_DESCENDANT = 19,
    CSS_CHILD = 20,
    CSS_ADJACENT = 21,
    CSS_SIBLING = 22,
    CSS_ATTRIBUTE = 23,
    CSS_ATTR_EQUAL = 24,
    CSS_ATTR_INCLUDES = 25,
    CSS_ATTR_DASH = 26,
    CSS_ATTR_PREFIX = 27,
    CSS_ATTR_SUFFIX = 28,
    CSS_ATTR_SUBSTRING = 29,
    CSS_PSEUDO_CLASS = 30,
    CSS_PSEUDO_ELEMENT = 31,
    CSS_PSEUDO_ARGUMENT = 32,
    CSS_IMPORT = 33,
    GENERIC_NODE = 34,
};

// A long text kept a byte a character where every character is below 256 (nearly every help text
// of a PHP project), four where one is not, behind one pointer: a wide string would take four bytes
// a character and 32 for itself. Empty takes no block. Read whole (Text, or as a std::wstring).
class CNarrowText
{
public:
    CNarrowText() = default;
    CNarrowText(std::wstring_view s) { Pack(s); }
    CNarrowText(const std::wstring& s) { Pack(s); }
    CNarrowText(const wchar_t* psz) { Pack(psz ? std::wstring_view(psz) : std::wstring_view()); }
    CNarrowText(const CNarrowText& other) { *this = other; }
    CNarrowText(CNarrowText&&) noexcept = default;
    CNarrowText& operator=(const CNarrowText& other)
    {
        if (this != &other)
        {
            const std::size_t nBytes = other.Bytes();
            m_p.reset();
            if (nBytes)
            {
                m_p = std::make_unique<unsigned char[]>(nBytes);
                std::copy(other.m_p.get(), other.m_p.get() + nBytes, m_p.get());
            }
        }
        return *this;
    }
    CNarrowText& operator=(CNarrowText&&) noexcept = default;

    bool empty() const { return !m_p; }
    std::size_t size() const { return m_p ? Header().nSize : 0; }
    std::wstring Text() const
    {
        if (!m_p)
            return {};
        const std::size_t n = Header().nSize;
        std::wstring s(n, L'\0');
        if (Header().bWide)
            std::copy_n(reinterpret_cast<const char32_t*>(Data()), n, s.begin());
        else
            std::copy_n(Data(), n, s.begin());
        return s;
    }
    operator std::wstring() const { return Text(); }

    // Packing is canonical: equal texts make equal blocks.
    friend bool operator==(const CNarrowText& a, const CNarrowText& b)
    {
        const std::size_t n = a.Bytes();
        return n == b.Bytes() && std::equal(a.m_p.get(), a.m_p.get() + n, b.m_p.get());
    }
    friend bool operator==(const CNarrowText& a, std::wstring_view b) { return a.Equals(b); }
    friend bool operator==(const CNarrowText& a, const std::wstring& b) { return a.Equals(b); }
    friend bool operator==(const CNarrowText& a, const wchar_t* b) { return a.Equals(b ? b : L""); }

    // The bytes the block takes (0 for an empty text).
    std::size_t Bytes() const
    {
        return m_p ? sizeof(SHeader) + Header().nSize * (Header().bWide ? sizeof(char32_t) : 1) : 0;
    }

private:
    struct SHeader
    {
        std::uint32_t nSize;
        std::uint32_t bWide;
    };
    const SHeader& Header() const { return *reinterpret_cast<const SHeader*>(m_p.get()); }
    const unsigned char* Data() const { return m_p.get() + sizeof(SHeader); }

    void Pack(std::wstring_view s)
    {
        if (s.empty())
            return;
        const bool bWide = std::any_of(s.begin(), s.end(), [](wchar_t c) { return static_cast<char32_t>(c) > 0xFF; });
        const std::size_t nBytes = sizeof(SHeader) + s.size() * (bWide ? sizeof(char32_t) : 1);
        m_p = std::make_unique_for_overwrite<unsigned char[]>(nBytes);
        const SHeader header{static_cast<std::uint32_t>(s.size()), bWide ? 1u : 0u};
        std::copy_n(reinterpret_cast<const unsigned char*>(&header), sizeof header, m_p.get());
        unsigned char* pData = m_p.get() + sizeof(SHeader);
        if (bWide)
            for (std::size_t i = 0; i < s.size(); ++i)
            {
                const char32_t c = static_cast<char32_t>(s[i]);
                std::copy_n(reinterpret_cast<const unsigned char*>(&c), sizeof c, pData + i * sizeof c);
            }
        else
            for (std::size_t i = 0; i < s.size(); ++i)
                pData[i] = static_cast<unsigned char>(s[i]);
    }
    bool Equals(std::wstring_view s) const
    {
        if (size() != s.size())
            return false;
        if (!m_p)
            return true;
        const unsigned char* pData = Data();
        if (!Header().bWide)
            return std::equal(s.begin(), s.end(), pData,
                              [](wchar_t c, unsigned char b) { return static_cast<char32_t>(c) == b; });
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            char32_t c;
            std::copy_n(pData + i * sizeof c, sizeof c, reinterpret_cast<unsigned char*>(&c));
            if (c != static_cast<char32_t>(s[i]))
                return false;
        }
        return true;
    }

    std::unique_ptr<unsigned char[]> m_p;
};

// What a test's failure shows of one (characters past ASCII as "\\x" and their number).
inline void PrintTo(const CNarrowText& text, std::ostream* pStream)
{
    *pStream << '"';
    for (const wchar_t c : text.Text())
        if (c >= 0x20 && c < 0x7F)
            *pStream << static_cast<char>(c);
        else
            *pStream << "\\x" << static_cast<unsigned long>(c) << ';';
    *pStream << '"';
}

// Details of a member (PHP, and what other languages borrow of it).
struct SPhpMemberInfo
{
    std::wstring m_sType;
    std::vector<std::wstring> m_aBases;
    std::wstring m_sReturnType;
    // The help a tooltip and the help pane show: the longest text of a member, read seldom.
    CNarrowText m_sValue;
    std::vector<std::wstring> m_aParams;
    QM::Base::CTextPoint m_ptBody{-1, -1};
    int m_nVisibility = 0;
    int m_nStatic = 0;

    bool operator==(const SPhpMemberInfo&) const = default;
};

// A node's member details, kept in a block of their own that the first write makes: most nodes
// of a file (variables, tags, selectors, calls' names) never get any, and details held in every
// node made each node of a large file's tree more than twice its size. A node without a block
// reads as default details; writing default values makes none, and a copy of default details
// takes none.
class CMemberDetails
{
public:
    CMemberDetails() = default;
    CMemberDetails(const CMemberDetails& other) : m_p(Copy(other.m_p.get())) {}
    CMemberDetails(CMemberDetails&&) noexcept = default;
    CMemberDetails& operator=(const CMemberDetails& other)
    {
        if (this == &other)
            return *this;
        // Details written over details keep the block and the room of its texts: a tree copied
        // into the nodes of one of its shape (a page's elements, each with its tag's text)
        // allocates nothing for them.
        if (m_p && other.m_p && !(*other.m_p == Default()))
            *m_p = *other.m_p;
        else
            m_p = Copy(other.m_p.get());
        return *this;
    }
    CMemberDetails& operator=(CMemberDetails&&) noexcept = default;
    // Default details given whole free the block.
    CMemberDetails& operator=(const SPhpMemberInfo& info)
    {
        if (info == Default())
            m_p.reset();
        else if (m_p)
            *m_p = info;
        else
            m_p = std::make_unique<SPhpMemberInfo>(info);
        return *this;
    }
    CMemberDetails& operator=(SPhpMemberInfo&& info)
    {
        if (info == Default())
            m_p.reset();
        else if (m_p)
            *m_p = std::move(info);
        else
            m_p = std::make_unique<SPhpMemberInfo>(std::move(info));
        return *this;
    }

    const SPhpMemberInfo& operator*() const { return m_p ? *m_p : Default(); }
    const SPhpMemberInfo* operator->() const { return &**this; }
    operator const SPhpMemberInfo&() const { return **this; }

    // The details to change, made default on the first call.
    SPhpMemberInfo& Edit()
    {
        if (!m_p)
            m_p = std::make_unique<SPhpMemberInfo>();
        return *m_p;
    }
    // Sets one field; a default value written where there is no block makes none.
    template <class TField, class TValue> void Set(TField SPhpMemberInfo::*pField, TValue&& value)
    {
        if (m_p)
            (*m_p).*pField = std::forward<TValue>(value);
        else if (!(Default().*pField == value))
            Edit().*pField = std::forward<TValue>(value);
    }
    // Whether the node holds a block (details written and not reset).
    bool HasBlock() const { return m_p != nullptr; }

    bool operator==(const CMemberDetails& other) const { return **this == *other; }
    bool operator==(const SPhpMemberInfo& info) const { return **this == info; }

    static const SPhpMemberInfo& Default()
    {
        static const SPhpMemberInfo info;
        return info;
    }

private:
    static std::unique_ptr<SPhpMemberInfo> Copy(const SPhpMemberInfo* pInfo)
    {
        if (!pInfo || *pInfo == Default())
            return nullptr;
        return std::make_unique<SPhpMemberInfo>(*pInfo);
    }

    std::unique_ptr<SPhpMemberInfo> m_p;
};

struct SSemanticTreeNode
{
    SSemanticTreeNode() = default;
    SSemanticTreeNode(std::wstring sName, const ISynRegion* pRegion, int x1, int y1, int x2, int y2,
                      int nKind = GENERIC_NODE)
        : m_sName(std::move(sName)), m_pRegion(pRegion), m_ptStart(x1, y1), m_ptEnd(x2, y2), m_Data(nKind)
    {
    }
    // A copy is a fresh record: it counts as seen by the pass that made it.
    SSemanticTreeNode(const SSemanticTreeNode& node) { *this = node; }
    SSemanticTreeNode& operator=(const SSemanticTreeNode& node)
    {
        m_sName = node.m_sName;
        m_pRegion = node.m_pRegion;
        m_ptStart = node.m_ptStart;
        m_ptEnd = node.m_ptEnd;
        m_Data = node.m_Data;
        m_Info = node.m_Info;
        m_nExtra = node.m_nExtra;
        m_bSortByPos = node.m_bSortByPos;
        m_bUsed = 1;
        return *this;
    }
    // So is a record moved (its texts and details taken over, not copied).
    SSemanticTreeNode(SSemanticTreeNode&& node) noexcept { *this = std::move(node); }
    SSemanticTreeNode& operator=(SSemanticTreeNode&& node) noexcept
    {
        m_sName = std::move(node.m_sName);
        m_pRegion = node.m_pRegion;
        m_ptStart = node.m_ptStart;
        m_ptEnd = node.m_ptEnd;
        m_Data = node.m_Data;
        m_Info = std::move(node.m_Info);
        m_nExtra = node.m_nExtra;
        m_bSortByPos = node.m_bSortByPos;
        m_bUsed = 1;
        return *this;
    }

    std::wstring m_sName;
    const ISynRegion* m_pRegion = nullptr;
    QM::Base::CTextPoint m_ptStart{-1, -1};
    QM::Base::CTextPoint m_ptEnd{-1, -1};
    int m_Data = GENERIC_NODE;
    std::int16_t m_nExtra = 0;
    std::uint8_t m_bSortByPos = 0;
    std::uint8_t m_bUsed = 1;
    CMemberDetails m_Info;
};
// A tree keeps a node with five links and two line numbers beside it: 120 bytes, one 128-byte
// heap block, where each of a large file's hundreds of thousands of nodes took 288.
static_assert(sizeof(SSemanticTreeNode) <= 9 * sizeof(void*));

// A pair of brackets (or a start and an end tag). A missing bracket has its
// positions at (0, 0).
struct SBracketKeeper
{
    // A large file has a pair for every bracket: its tree keeps them in pages (Tree.h).
    static constexpr bool kTreeNodesInPages = true;

    SBracketKeeper() = default;
    SBracketKeeper(const QM::Base::CTextPoint& ptOpenStart, const QM::Base::CTextPoint& ptOpenEnd,
                   const QM::Base::CTextPoint& ptCloseStart, const QM::Base::CTextPoint& ptCloseEnd,
                   const QM::Base::CTextPoint& ptContentStart)
        : m_ptOpenStart(ptOpenStart), m_ptOpenEnd(ptOpenEnd), m_ptCloseStart(ptCloseStart),
          m_ptCloseEnd(ptCloseEnd), m_ptContentStart(ptContentStart)
    {
    }

    // Every field but the used mark.
    bool operator==(const SBracketKeeper& b) const
    {
        return m_ptOpenStart == b.m_ptOpenStart && m_ptOpenEnd == b.m_ptOpenEnd &&
               m_ptCloseStart == b.m_ptCloseStart && m_ptCloseEnd == b.m_ptCloseEnd &&
               m_ptContentStart == b.m_ptContentStart && m_bClosed == b.m_bClosed;
    }
    bool HasOpening() const { return m_ptOpenEnd != QM::Base::CTextPoint(); }
    bool HasClosing() const { return m_ptCloseEnd != QM::Base::CTextPoint(); }
    // Where a closed pair's content ends: where its closing bracket (or end tag) starts, which
    // every edit moves as it moves that start; (0, 0) while the pair is not closed. Kept in no
    // field of its own: a large file has a pair for every bracket.
    QM::Base::CTextPoint ContentEnd() const { return m_bClosed ? m_ptCloseStart : QM::Base::CTextPoint(); }
    // Whether every bracket the pair has lies in [from, to]. An absent bracket
    // stands at (0, 0) and says nothing about where the pair ends; a pair with
    // no bracket at all (the root) never lies anywhere.
    bool LiesWithin(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to) const
    {
        if (!HasOpening() && !HasClosing())
            return false;
        const bool bOpeningIn = !HasOpening() || (from <= m_ptOpenStart && m_ptOpenEnd <= to);
        const bool bClosingIn = !HasClosing() || (from <= m_ptCloseStart && m_ptCloseEnd <= to);
        return bOpeningIn && bClosingIn;
    }
    // Where the pair sorts among its siblings.
    QM::Base::CTextPoint SortKey() const { return HasOpening() ? m_ptOpenStart : m_ptCloseStart; }

    QM::Base::CTextPoint m_ptOpenStart;
    QM::Base::CTextPoint m_ptOpenEnd;
    QM::Base::CTextPoint m_ptCloseStart;
    QM::Base::CTextPoint m_ptCloseEnd;
    // Where the content starts: the opening bracket's end, or past a start tag's attributes.
    QM::Base::CTextPoint m_ptContentStart;
    // 0 or 1.
    std::uint8_t m_bClosed = 0;
    std::uint8_t m_bUsed = 1;
};
// Five positions and two marks: a paged node of 72 bytes, 28 to a page.
static_assert(sizeof(SBracketKeeper) == 5 * sizeof(QM::Base::CTextPoint) + 4);

struct SArgRange
{
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptEnd;

    bool operator==(const SArgRange&) const = default;
};

// A call's argument ranges, in one heap block that holds their count too (none while there is no
// range): what each of a large file's tens of thousands of calls keeps beside its record is one
// pointer, not a vector's three. Read and written as a vector of them is.
class CArgRanges
{
public:
    using value_type = SArgRange;
    using iterator = SArgRange*;
    using const_iterator = const SArgRange*;

    CArgRanges() = default;
    CArgRanges(std::initializer_list<SArgRange> a) { Assign(a.begin(), a.size()); }
    CArgRanges(const CArgRanges& other) { Assign(other.begin(), other.size()); }
    CArgRanges(CArgRanges&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CArgRanges& operator=(const CArgRanges& other)
    {
        if (this != &other)
        {
            CArgRanges copy(other);
            std::swap(m_p, copy.m_p);
        }
        return *this;
    }
    CArgRanges& operator=(CArgRanges&& other) noexcept
    {
        CArgRanges taken(std::move(other));
        std::swap(m_p, taken.m_p);
        return *this;
    }
    CArgRanges& operator=(std::initializer_list<SArgRange> a)
    {
        CArgRanges copy(a);
        std::swap(m_p, copy.m_p);
        return *this;
    }
    ~CArgRanges() { ::operator delete(m_p); }

    std::size_t size() const { return m_p ? m_p->nSize : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() { return Ranges(); }
    iterator end() { return Ranges() + size(); }
    const_iterator begin() const { return Ranges(); }
    const_iterator end() const { return Ranges() + size(); }
    SArgRange& operator[](std::size_t i) { return Ranges()[i]; }
    const SArgRange& operator[](std::size_t i) const { return Ranges()[i]; }
    SArgRange& back() { return Ranges()[size() - 1]; }
    const SArgRange& back() const { return Ranges()[size() - 1]; }

    void push_back(const SArgRange& range)
    {
        if (!m_p || m_p->nSize == m_p->nCapacity)
            Reserve(m_p ? 2 * std::size_t(m_p->nCapacity) : 1);
        Ranges()[m_p->nSize++] = range;
    }
    // Keeps the block for the ranges a pass writes again.
    void clear()
    {
        if (m_p)
            m_p->nSize = 0;
    }

    bool operator==(const CArgRanges& other) const
    {
        return std::equal(begin(), end(), other.begin(), other.end());
    }
    // As std::erase_if does for a vector: the ranges for which fn holds go, the others keep their
    // order; how many went.
    template <class F> friend std::size_t erase_if(CArgRanges& ranges, F fn)
    {
        SArgRange* const pEnd = ranges.end();
        SArgRange* const pKept = std::remove_if(ranges.begin(), pEnd, fn);
        const std::size_t nGone = std::size_t(pEnd - pKept);
        if (ranges.m_p)
            ranges.m_p->nSize -= std::uint32_t(nGone);
        return nGone;
    }

private:
    struct SHead
    {
        std::uint32_t nSize;
        std::uint32_t nCapacity;
    };
    static_assert(sizeof(SHead) % alignof(SArgRange) == 0 && std::is_trivially_copyable_v<SArgRange>);

    SArgRange* Ranges() const { return m_p ? reinterpret_cast<SArgRange*>(m_p + 1) : nullptr; }
    void Reserve(std::size_t nCapacity)
    {
        auto* p = static_cast<SHead*>(::operator new(sizeof(SHead) + nCapacity * sizeof(SArgRange)));
        const std::size_t nSize = size();
        auto* pRanges = reinterpret_cast<SArgRange*>(p + 1);
        for (std::size_t i = 0; i < nCapacity; ++i)
            new (pRanges + i) SArgRange(i < nSize ? Ranges()[i] : SArgRange());
        *p = {std::uint32_t(nSize), std::uint32_t(nCapacity)};
        ::operator delete(std::exchange(m_p, p));
    }
    void Assign(const SArgRange* pFrom, std::size_t nCount)
    {
        if (nCount == 0)
            return;
        Reserve(nCount);
        std::copy(pFrom, pFrom + nCount, Ranges());
        m_p->nSize = std::uint32_t(nCount);
    }

    SHead* m_p = nullptr;
};

// A call's name as its record keeps it: up to 15 characters below U+0100 (nearly every name a
// script calls) in the record itself, a byte each; any other in a block of its own. A large file's
// tens of thousands of calls held a string's 32 bytes each and, for every name longer than three
// characters, a heap block beside it. Read as the std::wstring it stands for.
class CCallName
{
public:
    CCallName() = default;
    CCallName(std::wstring_view s) { Assign(s); }
    CCallName(const std::wstring& s) { Assign(s); }
    CCallName(const wchar_t* psz) { Assign(psz); }
    CCallName(const CCallName& other)
    {
        if (other.IsInline())
            std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
        else
            Assign(other.View());
    }
    CCallName(CCallName&& other) noexcept
    {
        std::memcpy(static_cast<void*>(this), &other, sizeof(*this));
        other.m_nInline = 0;
    }
    CCallName& operator=(const CCallName& other)
    {
        if (this != &other)
        {
            CCallName copy(other);
            Swap(copy);
        }
        return *this;
    }
    CCallName& operator=(CCallName&& other) noexcept
    {
        CCallName taken(std::move(other));
        Swap(taken);
        return *this;
    }
    CCallName& operator=(std::wstring_view s)
    {
        CCallName name(s);
        Swap(name);
        return *this;
    }
    CCallName& operator=(const std::wstring& s) { return *this = std::wstring_view(s); }
    CCallName& operator=(const wchar_t* psz) { return *this = std::wstring_view(psz); }
    ~CCallName()
    {
        if (!IsInline())
            delete[] Long();
    }

    std::wstring str() const
    {
        if (!IsInline())
            return std::wstring(View());
        std::wstring s(m_nInline, L'\0');
        for (std::size_t i = 0; i < m_nInline; ++i)
            s[i] = At(i);
        return s;
    }
    operator std::wstring() const { return str(); }
    bool empty() const { return size() == 0; }
    std::size_t size() const { return IsInline() ? m_nInline : LongSize(); }
    wchar_t operator[](std::size_t i) const { return IsInline() ? At(i) : Long()[i]; }
    // Whether the record holds the name itself (what a test reads the record's memory by).
    bool IsInline() const { return m_nInline != kLong; }

    bool operator==(std::wstring_view s) const
    {
        if (!IsInline())
            return View() == s;
        if (s.size() != m_nInline)
            return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] != At(i))
                return false;
        return true;
    }
    bool operator==(const std::wstring& s) const { return *this == std::wstring_view(s); }
    bool operator==(const wchar_t* psz) const { return *this == std::wstring_view(psz); }
    bool operator==(const CCallName& other) const
    {
        // A name has one form: the same names are held alike, inline byte for byte.
        if (IsInline() != other.IsInline())
            return false;
        return IsInline() ? m_nInline == other.m_nInline && std::memcmp(m_a, other.m_a, m_nInline) == 0
                          : View() == other.View();
    }

private:
    static constexpr std::size_t kInline = 15;
    static constexpr std::uint8_t kLong = 0xFF;

    wchar_t At(std::size_t i) const { return wchar_t(static_cast<unsigned char>(m_a[i])); }
    // A long name: its characters' block at the start, their count after it.
    wchar_t* Long() const
    {
        wchar_t* p = nullptr;
        std::memcpy(&p, m_a, sizeof(p));
        return p;
    }
    std::size_t LongSize() const
    {
        std::uint32_t n = 0;
        std::memcpy(&n, m_a + sizeof(wchar_t*), sizeof(n));
        return n;
    }
    std::wstring_view View() const { return {Long(), LongSize()}; }
    void Assign(std::wstring_view s)
    {
        const auto Narrow = [](wchar_t ch) { return ch >= 0 && ch < 0x100; };
        if (s.size() <= kInline && std::all_of(s.begin(), s.end(), Narrow))
        {
            for (std::size_t i = 0; i < s.size(); ++i)
                m_a[i] = char(static_cast<unsigned char>(s[i]));
            m_nInline = std::uint8_t(s.size());
            return;
        }
        wchar_t* p = new wchar_t[s.size()];
        std::copy(s.begin(), s.end(), p);
        const auto n = std::uint32_t(s.size());
        std::memcpy(m_a, &p, sizeof(p));
        std::memcpy(m_a + sizeof(p), &n, sizeof(n));
        m_nInline = kLong;
    }
    void Swap(CCallName& other) noexcept
    {
        char a[sizeof(CCallName)];
        std::memcpy(a, static_cast<const void*>(this), sizeof(a));
        std::memcpy(static_cast<void*>(this), &other, sizeof(a));
        std::memcpy(static_cast<void*>(&other), a, sizeof(a));
    }

    char m_a[kInline] = {};
    std::uint8_t m_nInline = 0;
};
static_assert(sizeof(CCallName) == 16 && sizeof(wchar_t*) + sizeof(std::uint32_t) <= 15);

// A function call: the called name and, once read, its parentheses and arguments.
struct SFunctionCall
{
    // A large file has tens of thousands of calls: their tree keeps them in pages (Tree.h).
    static constexpr bool kTreeNodesInPages = true;

    SFunctionCall() = default;
    SFunctionCall(std::wstring_view sName, const QM::Base::CTextPoint& ptStart, const QM::Base::CTextPoint& ptEnd)
        : m_sName(sName), m_ptStart(ptStart), m_ptEnd(ptEnd), m_ptOpen(-1, -1), m_ptClose(-1, -1)
    {
    }

    CCallName m_sName;
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptEnd;
    QM::Base::CTextPoint m_ptOpen;
    QM::Base::CTextPoint m_ptClose;
    CArgRanges m_aArgs;
    std::uint8_t m_bUsed = 1;
};
// A name, four positions, the ranges' block and the used mark: a paged node of 96 bytes, 21 to a
// page.
static_assert(sizeof(SFunctionCall) <= sizeof(CCallName) + 4 * sizeof(QM::Base::CTextPoint) + 2 * sizeof(void*));

} // namespace QM::SyntaxParser
