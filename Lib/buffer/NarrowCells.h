#pragma once
// A document line's cells in two bytes each while they fit, four once one does not. A cell is a
// 32-bit word (a character and the number of its look); nearly every line of a large PHP file,
// SQL dump or log has only characters below 256 and the few looks its colouring uses, the first
// numbers the process hands out, so the line keeps each cell as the character's byte and the
// look's byte: half the memory of the words, with a cell still read or written at its column in
// one step. The first cell written that does not fit (a character such as U+2014, a look number
// past 255) widens the line's block to words, once; a line copied or assigned anew is narrow
// again when its cells fit.
//
// The interface is the part of std::vector the editor uses, with one difference: a cell is read
// as a value (there is no word to refer to in a narrow line) and written through Set, so the
// iterators are read-only and yield values. The block, its size and its room take 14 bytes, and
// the two after them are the owner's (a document line keeps its break and snapshot mark there:
// the line is 16 bytes, not 24). The room is kept in 16 bits, the top one naming the wide form:
// below 1,024 cells it is exact, above it is rounded up to ten significant bits (at most 1/512
// more than asked); blocks come from the cell allocator (CellPool.h).

#include "Lib/buffer/CellPool.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

namespace QM::Base
{

// How a kind of cell is kept as a word and, when it fits, as two bytes. Each cell type kept in
// CNarrowCells specialises it with
//   static std::uint32_t Word(const TCell& cell);
//   static TCell FromWord(std::uint32_t nWord);
//   static bool FitsNarrow(std::uint32_t nWord);
//   static std::uint16_t ToNarrow(std::uint32_t nWord);     // for a word that fits
//   static std::uint32_t FromNarrow(std::uint16_t nNarrow);
//   static std::uint32_t WordOfChar(wchar_t ch);            // a new cell for ch
template <class TCell> struct SPackedCellTraits;

template <class TCell> class CNarrowCells
{
    using TTraits = SPackedCellTraits<TCell>;

public:
    // Read by value: the text iterators give a cell, not a reference to one.
    static constexpr bool kReadsByValue = true;

    using value_type = TCell;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = TCell;
    using const_reference = TCell;

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = TCell;
        using difference_type = std::ptrdiff_t;
        using reference = TCell;
        using pointer = void;

        const_iterator() = default;
        TCell operator*() const { return m_pCells->Get(m_n); }
        TCell operator[](difference_type n) const { return m_pCells->Get(m_n + static_cast<size_type>(n)); }
        const_iterator& operator++()
        {
            ++m_n;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_n;
            return old;
        }
        const_iterator& operator--()
        {
            --m_n;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --m_n;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_n = static_cast<size_type>(static_cast<difference_type>(m_n) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.m_n) - static_cast<difference_type>(b.m_n);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_n == b.m_n; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_n <=> b.m_n; }

        // The column it stands on.
        size_type Index() const { return m_n; }

    private:
        friend class CNarrowCells;
        const_iterator(const CNarrowCells* pCells, size_type n) : m_pCells(pCells), m_n(n) {}

        const CNarrowCells* m_pCells = nullptr;
        size_type m_n = 0;
    };
    using iterator = const_iterator;
    using reverse_iterator = std::reverse_iterator<const_iterator>;
    using const_reverse_iterator = reverse_iterator;

    CNarrowCells() = default;
    explicit CNarrowCells(size_type n) { resize(n); }
    CNarrowCells(size_type n, const TCell& cell) { assign(n, cell); }
    template <class TIt, class = typename std::iterator_traits<TIt>::iterator_category>
    CNarrowCells(TIt first, TIt last)
    {
        insert(end(), first, last);
    }
    CNarrowCells(std::initializer_list<TCell> list) { insert(end(), list.begin(), list.end()); }
    CNarrowCells(const CNarrowCells& other) { insert(end(), other.begin(), other.end()); }
    CNarrowCells(CNarrowCells&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)),
          m_nRoom(std::exchange(other.m_nRoom, 0))
    {
    }
    CNarrowCells& operator=(const CNarrowCells& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    CNarrowCells& operator=(CNarrowCells&& other) noexcept
    {
        if (this != &other)
        {
            Free();
            m_p = std::exchange(other.m_p, nullptr);
            m_nSize = std::exchange(other.m_nSize, 0);
            m_nRoom = std::exchange(other.m_nRoom, 0);
        }
        return *this;
    }
    CNarrowCells& operator=(std::initializer_list<TCell> list)
    {
        assign(list.begin(), list.end());
        return *this;
    }
    ~CNarrowCells() { Free(); }

    size_type size() const noexcept { return m_nSize; }
    size_type capacity() const noexcept { return RoomOf(static_cast<std::uint16_t>(m_nRoom & ~kWideBit)); }
    bool empty() const noexcept { return m_nSize == 0; }
    static constexpr size_type max_size() noexcept { return kMostCells; }
    // The room a block made for at least n cells has: n below 1,024, else n rounded up to ten
    // significant bits.
    static constexpr size_type RoomFor(size_type n) noexcept { return RoomOf(RoomCode(n)); }
    // Four bytes a cell, not two.
    bool IsWide() const noexcept { return (m_nRoom & kWideBit) != 0; }
    // The block the cells lie in and its bytes.
    const void* BlockData() const noexcept { return m_p; }
    size_type BlockBytes() const noexcept { return capacity() * CellBytes(IsWide()); }

    const_iterator begin() const noexcept { return const_iterator(this, 0); }
    const_iterator end() const noexcept { return const_iterator(this, m_nSize); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() const noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() const noexcept { return reverse_iterator(begin()); }

    TCell operator[](size_type i) const noexcept { return Get(i); }
    TCell at(size_type i) const
    {
        if (i >= m_nSize)
            throw std::out_of_range("cell index");
        return Get(i);
    }
    TCell front() const noexcept { return Get(0); }
    TCell back() const noexcept { return Get(m_nSize - 1); }

    TCell Get(size_type i) const noexcept { return TTraits::FromWord(WordAt(i)); }
    std::uint32_t WordAt(size_type i) const noexcept
    {
        return IsWide() ? Wide()[i] : TTraits::FromNarrow(Narrow()[i]);
    }
    // Writes cell i (below size()); a cell that does not fit two bytes widens the line first.
    void Set(size_type i, const TCell& cell)
    {
        const std::uint32_t nWord = TTraits::Word(cell);
        if (IsWide())
            Wide()[i] = nWord;
        else if (TTraits::FitsNarrow(nWord))
            Narrow()[i] = TTraits::ToNarrow(nWord);
        else
        {
            Rebuild(capacity(), true, m_nSize, 0);
            Wide()[i] = nWord;
        }
    }
    // fnWord(word) for each cell from nFirst up to nEnd, in order, without a test of the form
    // for each.
    template <class TFn> void ForEachWord(size_type nFirst, size_type nEnd, TFn&& fnWord) const
    {
        if (IsWide())
            for (const std::uint32_t* p = Wide() + nFirst, *pEnd = Wide() + nEnd; p != pEnd; ++p)
                fnWord(*p);
        else
            for (const std::uint16_t* p = Narrow() + nFirst, *pEnd = Narrow() + nEnd; p != pEnd; ++p)
                fnWord(TTraits::FromNarrow(*p));
    }

    // Room for exactly n cells when there is less (as std::vector's reserve).
    void reserve(size_type n)
    {
        if (n > capacity())
            Rebuild(Checked(n), IsWide(), m_nSize, 0);
    }
    // Room for n cells in the form that taking the cells from first to last (of any line) needs,
    // so that inserting them then allocates nothing and cannot fail.
    void ReserveFor(size_type n, const_iterator first, const_iterator last)
    {
        const bool bWide =
            IsWide() || (first != last && first.m_pCells->IsWide() && !first.m_pCells->RangeFits(first.m_n, last.m_n));
        if (n > capacity() || bWide != IsWide())
            Rebuild(std::max(Checked(n), capacity()), bWide, m_nSize, 0);
    }
    // Room for the cells only, and two bytes a cell again when they all fit.
    void shrink_to_fit()
    {
        const bool bWide = IsWide() && !RangeFits(0, m_nSize);
        if (capacity() > RoomFor(m_nSize) || bWide != IsWide())
            Rebuild(m_nSize, bWide, m_nSize, 0);
    }
    void clear() noexcept { m_nSize = 0; }

    void resize(size_type n) { resize(n, TCell()); }
    void resize(size_type n, const TCell& cell)
    {
        if (n > m_nSize)
            insert(end(), n - m_nSize, cell);
        else
            m_nSize = static_cast<std::uint32_t>(n);
    }

    void assign(size_type n, const TCell& cell)
    {
        CNarrowCells fresh;
        fresh.insert(fresh.end(), n, cell);
        swap(fresh);
    }
    template <class TIt, class = typename std::iterator_traits<TIt>::iterator_category>
    void assign(TIt first, TIt last)
    {
        // Made apart first: the source may be these very cells.
        CNarrowCells fresh;
        fresh.insert(fresh.end(), first, last);
        swap(fresh);
    }
    void assign(std::initializer_list<TCell> list) { assign(list.begin(), list.end()); }

    void push_back(const TCell& cell)
    {
        const std::uint32_t nWord = TTraits::Word(cell);
        const size_type nAt = m_nSize;
        OpenGap(nAt, 1, !TTraits::FitsNarrow(nWord));
        PutWord(nAt, nWord);
    }
    template <class... TArgs> TCell emplace_back(TArgs&&... args)
    {
        push_back(TCell(std::forward<TArgs>(args)...));
        return back();
    }
    void pop_back() noexcept { --m_nSize; }

    const_iterator insert(const_iterator pos, const TCell& cell) { return insert(pos, size_type{1}, cell); }
    const_iterator insert(const_iterator pos, size_type n, const TCell& cell)
    {
        const size_type nAt = pos.m_n;
        const std::uint32_t nWord = TTraits::Word(cell);
        if (n == 0)
            return begin() + static_cast<difference_type>(nAt);
        OpenGap(nAt, n, !TTraits::FitsNarrow(nWord));
        if (IsWide())
            std::fill_n(Wide() + nAt, n, nWord);
        else
            std::fill_n(Narrow() + nAt, n, TTraits::ToNarrow(nWord));
        return begin() + static_cast<difference_type>(nAt);
    }
    template <class TIt, class = typename std::iterator_traits<TIt>::iterator_category>
    const_iterator insert(const_iterator pos, TIt first, TIt last)
    {
        const size_type nAt = pos.m_n;
        if constexpr (std::is_same_v<TIt, const_iterator>)
        {
            const CNarrowCells& source = *first.m_pCells;
            const size_type nFrom = first.m_n;
            const size_type n = last.m_n - first.m_n;
            if (n == 0)
                return pos;
            if (&source == this)
            {
                // Copied out first: the gap would move what it copies.
                const CNarrowCells copy(first, last);
                return insert(pos, copy.begin(), copy.end());
            }
            OpenGap(nAt, n, !IsWide() && source.IsWide() && !source.RangeFits(nFrom, nFrom + n));
            CopyFrom(source, nFrom, n, nAt);
        }
        else if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                             typename std::iterator_traits<TIt>::iterator_category>)
        {
            const auto n = static_cast<size_type>(std::distance(first, last));
            if (n == 0)
                return pos;
            bool bWide = false;
            for (TIt it = first; it != last && !bWide; ++it)
                bWide = !TTraits::FitsNarrow(TTraits::Word(*it));
            OpenGap(nAt, n, bWide);
            size_type i = nAt;
            for (; first != last; ++first)
                PutWord(i++, TTraits::Word(*first));
        }
        else
        {
            CNarrowCells copy;
            for (; first != last; ++first)
                copy.push_back(*first);
            return insert(pos, copy.begin(), copy.end());
        }
        return begin() + static_cast<difference_type>(nAt);
    }
    const_iterator insert(const_iterator pos, std::initializer_list<TCell> list)
    {
        return insert(pos, list.begin(), list.end());
    }
    // New cells for the characters of sText at column nAt, as the cell traits make them.
    void InsertText(size_type nAt, std::wstring_view sText)
    {
        if (sText.empty())
            return;
        bool bWide = false;
        for (const wchar_t ch : sText)
            bWide = bWide || !TTraits::FitsNarrow(TTraits::WordOfChar(ch));
        OpenGap(nAt, sText.size(), bWide);
        if (IsWide())
        {
            std::uint32_t* p = Wide() + nAt;
            for (const wchar_t ch : sText)
                *p++ = TTraits::WordOfChar(ch);
        }
        else
        {
            std::uint16_t* p = Narrow() + nAt;
            for (const wchar_t ch : sText)
                *p++ = TTraits::ToNarrow(TTraits::WordOfChar(ch));
        }
    }

    const_iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    const_iterator erase(const_iterator first, const_iterator last)
    {
        const size_type nFirst = first.m_n;
        const size_type nLast = last.m_n;
        if (nFirst != nLast)
        {
            const size_type nCell = CellBytes(IsWide());
            char* p = static_cast<char*>(m_p);
            std::memmove(p + nFirst * nCell, p + nLast * nCell, (m_nSize - nLast) * nCell);
            m_nSize -= static_cast<std::uint32_t>(nLast - nFirst);
        }
        return begin() + static_cast<difference_type>(nFirst);
    }

    void swap(CNarrowCells& other) noexcept
    {
        std::swap(m_p, other.m_p);
        std::swap(m_nSize, other.m_nSize);
        std::swap(m_nRoom, other.m_nRoom);
    }
    friend void swap(CNarrowCells& a, CNarrowCells& b) noexcept { a.swap(b); }

    // The same cells, whichever form each keeps them in.
    friend bool operator==(const CNarrowCells& a, const CNarrowCells& b)
    {
        if (a.size() != b.size())
            return false;
        if (a.IsWide() == b.IsWide())
            return a.empty() || std::memcmp(a.m_p, b.m_p, a.size() * CellBytes(a.IsWide())) == 0;
        for (size_type i = 0; i < a.size(); ++i)
            if (a.WordAt(i) != b.WordAt(i))
                return false;
        return true;
    }

private:
    static constexpr std::uint16_t kWideBit = 0x8000u;
    static constexpr size_type kMostCells = 0x7FFFFFFFu;
    static constexpr int kMantissaBits = 10;

    // A room in 15 bits: a count below 2^10 as itself, a larger one as ten significant bits and
    // a shift (m << e kept as e << 10 | m, m from 512 to 1,023), rounded up.
    static constexpr std::uint16_t RoomCode(size_type n) noexcept
    {
        constexpr size_type kExact = size_type{1} << kMantissaBits;
        if (n < kExact)
            return static_cast<std::uint16_t>(n);
        int nShift = 0;
        while ((n >> nShift) >= kExact)
            ++nShift;
        size_type nMantissa = (n + (size_type{1} << nShift) - 1) >> nShift;
        if (nMantissa == kExact)
        {
            nMantissa >>= 1;
            ++nShift;
        }
        return static_cast<std::uint16_t>((nShift << kMantissaBits) | nMantissa);
    }
    static constexpr size_type RoomOf(std::uint16_t nCode) noexcept
    {
        return static_cast<size_type>(nCode & ((1u << kMantissaBits) - 1)) << (nCode >> kMantissaBits);
    }
    static_assert(RoomOf(RoomCode(kMostCells)) >= kMostCells && (RoomCode(kMostCells) & kWideBit) == 0);

    static constexpr size_type CellBytes(bool bWide) { return bWide ? 4 : 2; }
    std::uint32_t* Wide() noexcept { return static_cast<std::uint32_t*>(m_p); }
    const std::uint32_t* Wide() const noexcept { return static_cast<const std::uint32_t*>(m_p); }
    std::uint16_t* Narrow() noexcept { return static_cast<std::uint16_t*>(m_p); }
    const std::uint16_t* Narrow() const noexcept { return static_cast<const std::uint16_t*>(m_p); }

    // Whether every cell from nFirst up to nEnd fits two bytes.
    bool RangeFits(size_type nFirst, size_type nEnd) const
    {
        if (!IsWide())
            return true;
        return std::all_of(Wide() + nFirst, Wide() + nEnd, [](std::uint32_t n) { return TTraits::FitsNarrow(n); });
    }
    // In the form the cells have now; a wide word into a narrow line is the caller's to avoid.
    void PutWord(size_type i, std::uint32_t nWord)
    {
        if (IsWide())
            Wide()[i] = nWord;
        else
            Narrow()[i] = TTraits::ToNarrow(nWord);
    }
    // n cells of source from nFrom, in this line's form, at nAt (room made).
    void CopyFrom(const CNarrowCells& source, size_type nFrom, size_type n, size_type nAt)
    {
        if (IsWide() == source.IsWide())
            std::memcpy(static_cast<char*>(m_p) + nAt * CellBytes(IsWide()),
                        static_cast<const char*>(source.m_p) + nFrom * CellBytes(IsWide()), n * CellBytes(IsWide()));
        else if (IsWide())
            for (size_type i = 0; i < n; ++i)
                Wide()[nAt + i] = TTraits::FromNarrow(source.Narrow()[nFrom + i]);
        else
            for (size_type i = 0; i < n; ++i)
                Narrow()[nAt + i] = TTraits::ToNarrow(source.Wide()[nFrom + i]);
    }

    static size_type Checked(size_type n)
    {
        if (n > max_size())
            throw std::length_error("a line of 2^31 cells or more");
        return n;
    }
    // As std::vector grows: twice the room, or what is needed when that is more.
    size_type Grown(size_type nNeeded) const
    {
        return std::min<size_type>(max_size(), std::max<size_type>(Checked(nNeeded), size_type{2} * capacity()));
    }
    static void* Allocate(size_type nRoom, bool bWide)
    {
        if (nRoom == 0)
            return nullptr;
        if (bWide)
            return CCellAllocator<std::uint32_t>().allocate(nRoom);
        return CCellAllocator<std::uint16_t>().allocate(nRoom);
    }
    static void Deallocate(void* p, size_type nRoom, bool bWide) noexcept
    {
        if (!p)
            return;
        if (bWide)
            CCellAllocator<std::uint32_t>().deallocate(static_cast<std::uint32_t*>(p), nRoom);
        else
            CCellAllocator<std::uint16_t>().deallocate(static_cast<std::uint16_t*>(p), nRoom);
    }
    // A new block of nRoom cells in the form bWide, holding the cells before nAt where they were
    // and the ones from nAt nGap cells later; the size grows by nGap (the gap's cells unwritten).
    void Rebuild(size_type nRoom, bool bWide, size_type nAt, size_type nGap)
    {
        const std::uint16_t nCode = RoomCode(nRoom);
        nRoom = RoomOf(nCode);
        void* pNew = Allocate(nRoom, bWide);
        CNarrowCells fresh;
        fresh.m_p = pNew;
        fresh.m_nRoom = static_cast<std::uint16_t>(nCode | (bWide ? kWideBit : 0u));
        fresh.m_nSize = static_cast<std::uint32_t>(m_nSize + nGap);
        if (nAt)
            fresh.CopyFrom(*this, 0, nAt, 0);
        if (m_nSize > nAt)
            fresh.CopyFrom(*this, nAt, m_nSize - nAt, nAt + nGap);
        swap(fresh);
    }
    // Room for n cells at nAt, the later ones moved after them, in the wide form when bWide or
    // when already wide.
    void OpenGap(size_type nAt, size_type n, bool bWide)
    {
        bWide = bWide || IsWide();
        const size_type nNeeded = size_type{m_nSize} + n;
        if (nNeeded > capacity())
            Rebuild(Grown(nNeeded), bWide, nAt, n);
        else if (bWide != IsWide())
            Rebuild(capacity(), bWide, nAt, n);
        else
        {
            const size_type nCell = CellBytes(bWide);
            char* p = static_cast<char*>(m_p);
            if (m_nSize > nAt)
                std::memmove(p + (nAt + n) * nCell, p + nAt * nCell, (m_nSize - nAt) * nCell);
            m_nSize = static_cast<std::uint32_t>(nNeeded);
        }
    }
    void Free() noexcept
    {
        Deallocate(m_p, capacity(), IsWide());
        m_p = nullptr;
        m_nSize = 0;
        m_nRoom = 0;
    }

    void* m_p = nullptr;
    std::uint32_t m_nSize = 0;
    // The room in cells (RoomCode); the top bit set when they are words. The two bytes after it
    // are padding the owner may take (a member declared [[no_unique_address]]).
    std::uint16_t m_nRoom = 0;
};

} // namespace QM::Base
