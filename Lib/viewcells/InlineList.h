#pragma once
// A list of a few plain records kept inside its owner: up to N of them without a heap block of
// their own, more in one on the heap. A view line keeps its document zones in one (two zones for
// almost every line) and its collapsed blocks in another (none for almost every line): as two
// vectors they cost every view line of a large file two heap blocks and 48 bytes of headers,
// some 2.5 bytes a character of the file.
//
// It reads and writes as the part of std::vector that the view lines' readers use; its iterators
// are pointers. Records must be trivially copyable: they are moved with memcpy.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace QM::Editor
{

namespace Detail
{

// The place of the records: while they fit, inside the list (over the heap pointer's room);
// on the heap once they do not.
template <class T, std::size_t N> union UInlineStore
{
    UInlineStore() : pHeap(nullptr) {}
    T* pHeap;
    alignas(T) std::byte aRaw[N * sizeof(T)];
};
template <class T> union UInlineStore<T, 0>
{
    UInlineStore() : pHeap(nullptr) {}
    T* pHeap;
};

} // namespace Detail

template <class T, std::size_t N> class CInlineList
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "records are moved with memcpy");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    CInlineList() = default;
    CInlineList(const CInlineList& other) { CopyFrom(other); }
    CInlineList& operator=(const CInlineList& other)
    {
        if (this != &other)
        {
            m_nSize = 0;
            CopyFrom(other);
        }
        return *this;
    }
    ~CInlineList() { FreeHeap(); }

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    std::size_t capacity() const { return m_nCapacity; }

    T* data() { return OnHeap() ? m_store.pHeap : Inline(); }
    const T* data() const { return const_cast<CInlineList*>(this)->data(); }
    T* begin() { return data(); }
    T* end() { return data() + m_nSize; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_nSize; }

    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[m_nSize - 1]; }
    const T& back() const { return data()[m_nSize - 1]; }

    void push_back(const T& value)
    {
        // The value may be one of the records (push_back(back())): copied before they move.
        const T copy = value;
        if (m_nSize == m_nCapacity)
            Grow(m_nCapacity < 2 ? 4 : 2 * static_cast<std::size_t>(m_nCapacity));
        std::construct_at(data() + m_nSize, copy);
        ++m_nSize;
    }
    void pop_back() { --m_nSize; }
    // Keeps the room, as a vector does.
    void clear() { m_nSize = 0; }
    void reserve(std::size_t nCount)
    {
        if (nCount > m_nCapacity)
            Grow(nCount);
    }

private:
    bool OnHeap() const { return m_nCapacity > N; }
    T* Inline()
    {
        if constexpr (N == 0)
            return nullptr;
        else
            return std::launder(reinterpret_cast<T*>(m_store.aRaw));
    }

    void Grow(std::size_t nCount)
    {
        std::allocator<T> alloc;
        T* pNew = alloc.allocate(nCount);
        if (m_nSize)
            std::memcpy(static_cast<void*>(pNew), data(), m_nSize * sizeof(T));
        FreeHeap();
        m_store.pHeap = pNew;
        m_nCapacity = static_cast<std::uint32_t>(nCount);
    }
    void FreeHeap()
    {
        if (OnHeap())
            std::allocator<T>().deallocate(m_store.pHeap, m_nCapacity);
        m_nCapacity = N;
    }
    void CopyFrom(const CInlineList& other)
    {
        reserve(other.m_nSize);
        if (other.m_nSize)
            std::memcpy(static_cast<void*>(data()), other.data(), other.m_nSize * sizeof(T));
        m_nSize = other.m_nSize;
    }

    Detail::UInlineStore<T, N> m_store;
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nCapacity = N;
};

} // namespace QM::Editor
