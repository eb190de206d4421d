#pragma once
// A line's cells: a vector of 16 bytes (its block, its size and its room as 32-bit counts)
// where std::vector takes 24. Every document line has one, and with it a line record is 32
// bytes, a block of its pool, instead of 40: a 300,000-line file's lines 2.4 MB less. No line
// holds four billion cells. The interface is the part of std::vector the editor uses; iterators
// are pointers, valid as std::vector's are. Blocks come from the cell allocator (CellPool.h).
// The cells are trivially copyable: they are moved as bytes.

#include "Lib/buffer/CellPool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace QM::Base
{

template <class T> class CCellVector
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "cells are moved as bytes");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using allocator_type = CCellAllocator<T>;

    CCellVector() = default;
    explicit CCellVector(size_type n) { resize(n); }
    CCellVector(size_type n, const T& value) { assign(n, value); }
    template <class TIt, class = typename std::iterator_traits<TIt>::iterator_category>
    CCellVector(TIt first, TIt last)
    {
        assign(first, last);
    }
    CCellVector(std::initializer_list<T> list) { assign(list.begin(), list.end()); }
    CCellVector(const CCellVector& other) { assign(other.begin(), other.end()); }
    CCellVector(CCellVector&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)),
          m_nRoom(std::exchange(other.m_nRoom, 0))
    {
    }
    CCellVector& operator=(const CCellVector& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    CCellVector& operator=(CCellVector&& other) noexcept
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
    CCellVector& operator=(std::initializer_list<T> list)
    {
        assign(list.begin(), list.end());
        return *this;
    }
    ~CCellVector() { Free(); }

    size_type size() const noexcept { return m_nSize; }
    size_type capacity() const noexcept { return m_nRoom; }
    bool empty() const noexcept { return m_nSize == 0; }
    static constexpr size_type max_size() noexcept { return std::numeric_limits<std::uint32_t>::max(); }
    allocator_type get_allocator() const noexcept { return {}; }

    T* data() noexcept { return m_p; }
    const T* data() const noexcept { return m_p; }
    iterator begin() noexcept { return m_p; }
    iterator end() noexcept { return m_p + m_nSize; }
    const_iterator begin() const noexcept { return m_p; }
    const_iterator end() const noexcept { return m_p + m_nSize; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    T& operator[](size_type i) noexcept { return m_p[i]; }
    const T& operator[](size_type i) const noexcept { return m_p[i]; }
    T& at(size_type i)
    {
        if (i >= m_nSize)
            throw std::out_of_range("cell index");
        return m_p[i];
    }
    const T& at(size_type i) const
    {
        if (i >= m_nSize)
            throw std::out_of_range("cell index");
        return m_p[i];
    }
    T& front() noexcept { return m_p[0]; }
    const T& front() const noexcept { return m_p[0]; }
    T& back() noexcept { return m_p[m_nSize - 1]; }
    const T& back() const noexcept { return m_p[m_nSize - 1]; }

    // Room for exactly n cells when there is less (as std::vector's reserve).
    void reserve(size_type n)
    {
        if (n > m_nRoom)
            Reallocate(n);
    }
    void shrink_to_fit()
    {
        if (m_nRoom > m_nSize)
            Reallocate(m_nSize);
    }
    void clear() noexcept { m_nSize = 0; }

    void resize(size_type n) { resize(n, T()); }
    void resize(size_type n, const T& value)
    {
        if (n > m_nSize)
        {
            if (n > m_nRoom)
                Reallocate(Grown(n));
            std::uninitialized_fill(m_p + m_nSize, m_p + n, value);
        }
        m_nSize = static_cast<std::uint32_t>(n);
    }

    void assign(size_type n, const T& value)
    {
        if (n > m_nRoom)
            Replace(n);
        std::fill_n(m_p, n, value);
        m_nSize = static_cast<std::uint32_t>(n);
    }
    template <class TIt, class = typename std::iterator_traits<TIt>::iterator_category>
    void assign(TIt first, TIt last)
    {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<TIt>::iterator_category>)
        {
            const auto n = static_cast<size_type>(std::distance(first, last));
            if (n > m_nRoom)
            {
                // The source may lie in this very vector: the new block is filled before the
                // old one goes.
                CCellVector fresh;
                fresh.Replace(n);
                std::uninitialized_copy(first, last, fresh.m_p);
                fresh.m_nSize = static_cast<std::uint32_t>(n);
                swap(fresh);
                return;
            }
            std::copy(first, last, m_p);
            m_nSize = static_cast<std::uint32_t>(n);
        }
        else
        {
            clear();
            for (; first != last; ++first)
                push_back(*first);
        }
    }
    void assign(std::initializer_list<T> list) { assign(list.begin(), list.end()); }

    void push_back(const T& value)
    {
        if (m_nSize == m_nRoom)
        {
            // The value may be one of the cells.
            const T copy = value;
            Reallocate(Grown(m_nSize + size_type{1}));
            m_p[m_nSize++] = copy;
            return;
        }
        m_p[m_nSize++] = value;
    }
    template <class... TArgs> T& emplace_back(TArgs&&... args)
    {
        push_back(T(std::forward<TArgs>(args)...));
        return back();
    }
    void pop_back() noexcept { --m_nSize; }

    iterator insert(const_iterator pos, const T& value) { return insert(pos, size_type{1}, value); }
    iterator insert(const_iterator pos, size_type n, const T& value)
    {
        const T copy = value;
        T* p = OpenGap(pos, n);
        std::fill_n(p, n, copy);
        return p;
    }
    template <class TIt, class = typename std::iterator_traits<TIt>::iterator_category>
    iterator insert(const_iterator pos, TIt first, TIt last)
    {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<TIt>::iterator_category>)
        {
            const auto n = static_cast<size_type>(std::distance(first, last));
            if (n == 0)
                return const_cast<T*>(pos);
            // The source may lie in this very vector: copied out first.
            if (Overlaps(first, last))
            {
                CCellVector copy(first, last);
                return insert(pos, copy.begin(), copy.end());
            }
            T* p = OpenGap(pos, n);
            std::copy(first, last, p);
            return p;
        }
        else
        {
            const auto nAt = static_cast<size_type>(pos - m_p);
            CCellVector copy;
            for (; first != last; ++first)
                copy.push_back(*first);
            return insert(m_p + nAt, copy.begin(), copy.end());
        }
    }
    iterator insert(const_iterator pos, std::initializer_list<T> list) { return insert(pos, list.begin(), list.end()); }
    template <class... TArgs> iterator emplace(const_iterator pos, TArgs&&... args)
    {
        return insert(pos, T(std::forward<TArgs>(args)...));
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* pFirst = const_cast<T*>(first);
        const T* pLast = last;
        if (pFirst != pLast)
        {
            std::memmove(static_cast<void*>(pFirst), pLast, static_cast<size_type>(end() - pLast) * sizeof(T));
            m_nSize -= static_cast<std::uint32_t>(pLast - pFirst);
        }
        return pFirst;
    }

    void swap(CCellVector& other) noexcept
    {
        std::swap(m_p, other.m_p);
        std::swap(m_nSize, other.m_nSize);
        std::swap(m_nRoom, other.m_nRoom);
    }
    friend void swap(CCellVector& a, CCellVector& b) noexcept { a.swap(b); }

    // The same cells, byte for byte (a cell need not compare).
    friend bool operator==(const CCellVector& a, const CCellVector& b)
    {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }

private:
    // As std::vector grows: twice the room, or what is needed when that is more.
    size_type Grown(size_type nNeeded) const
    {
        if (nNeeded > max_size())
            throw std::length_error("a line of more than 2^32 cells");
        return std::min<size_type>(max_size(), std::max<size_type>(nNeeded, size_type{2} * m_nRoom));
    }
    void Reallocate(size_type nRoom)
    {
        T* p = nRoom ? allocator_type().allocate(nRoom) : nullptr;
        if (m_nSize)
            std::memcpy(static_cast<void*>(p), m_p, m_nSize * sizeof(T));
        if (m_p)
            allocator_type().deallocate(m_p, m_nRoom);
        m_p = p;
        m_nRoom = static_cast<std::uint32_t>(nRoom);
    }
    // An empty block of room for n, the cells dropped.
    void Replace(size_type n)
    {
        if (n > max_size())
            throw std::length_error("a line of more than 2^32 cells");
        Free();
        m_p = allocator_type().allocate(n);
        m_nRoom = static_cast<std::uint32_t>(n);
    }
    void Free() noexcept
    {
        if (m_p)
            allocator_type().deallocate(m_p, m_nRoom);
        m_p = nullptr;
        m_nSize = 0;
        m_nRoom = 0;
    }
    // Room for n cells at pos, the later ones moved after it; its place returned.
    T* OpenGap(const_iterator pos, size_type n)
    {
        const auto nAt = static_cast<size_type>(pos - m_p);
        const size_type nSize = m_nSize;
        if (nSize + n > m_nRoom)
        {
            const size_type nRoom = Grown(nSize + n);
            T* p = allocator_type().allocate(nRoom);
            if (nAt)
                std::memcpy(static_cast<void*>(p), m_p, nAt * sizeof(T));
            if (nSize > nAt)
                std::memcpy(static_cast<void*>(p + nAt + n), m_p + nAt, (nSize - nAt) * sizeof(T));
            if (m_p)
                allocator_type().deallocate(m_p, m_nRoom);
            m_p = p;
            m_nRoom = static_cast<std::uint32_t>(nRoom);
        }
        else if (nSize > nAt)
            std::memmove(static_cast<void*>(m_p + nAt + n), m_p + nAt, (nSize - nAt) * sizeof(T));
        m_nSize = static_cast<std::uint32_t>(nSize + n);
        return m_p + nAt;
    }
    template <class TIt> bool Overlaps(TIt first, TIt last) const
    {
        if constexpr (std::contiguous_iterator<TIt> &&
                      std::is_same_v<std::remove_cv_t<std::iter_value_t<TIt>>, T>)
        {
            if (first == last)
                return false;
            const auto pFirst = reinterpret_cast<std::uintptr_t>(std::to_address(first));
            const auto pLast = pFirst + static_cast<std::uintptr_t>(std::distance(first, last)) * sizeof(T);
            const auto pBegin = reinterpret_cast<std::uintptr_t>(m_p);
            const auto pEnd = reinterpret_cast<std::uintptr_t>(m_p + m_nRoom);
            return m_p && pFirst < pEnd && pLast > pBegin;
        }
        else
            return true;
    }

    T* m_p = nullptr;
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nRoom = 0;
};

} // namespace QM::Base
