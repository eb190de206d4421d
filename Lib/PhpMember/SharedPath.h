#pragma once
// A file path as the code model's locations hold it. A project's members name a few thousand
// files a hundred thousand times: each path is kept once, in a pool, and every location in that
// file holds the one copy (a pointer's size) with a count of its holders. The pool lets a path
// go with its last holder. The plug-ins share one pool; a program that holds this code itself
// may keep a pool of its own beside theirs, so paths of two pools are compared by their texts.
//
// Any thread may make, copy and drop paths: the pool is guarded by its own lock, a path's text
// never changes once pooled, and a holder's copy only counts up a path that its holder keeps.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace QM::SyntaxParser
{

class CSharedPath
{
public:
    // The empty path (of no file); it holds nothing from the pool.
    CSharedPath() = default;
    // The pool's copy of the path, pooled now when it is not yet.
    CSharedPath(const std::wstring& sPath) : CSharedPath(std::wstring_view(sPath)) {}
    CSharedPath(const wchar_t* szPath) : CSharedPath(std::wstring_view(szPath)) {}
    explicit CSharedPath(std::wstring_view sPath);
    CSharedPath(const CSharedPath& path) noexcept : m_pEntry(path.m_pEntry) { Hold(); }
    CSharedPath(CSharedPath&& path) noexcept : m_pEntry(path.m_pEntry) { path.m_pEntry = nullptr; }
    CSharedPath& operator=(const CSharedPath& path) noexcept
    {
        if (m_pEntry != path.m_pEntry)
        {
            CSharedPath copy(path);
            Swap(copy);
        }
        return *this;
    }
    CSharedPath& operator=(CSharedPath&& path) noexcept
    {
        if (this != &path)
        {
            CSharedPath taken(std::move(path));
            Swap(taken);
        }
        return *this;
    }
    ~CSharedPath() { Release(); }

    // The pool's copy of the path when one is there; the empty path when none is (no location
    // made by this pool is then in that file).
    static CSharedPath Find(std::wstring_view sPath);
    // How many paths the pool keeps.
    static std::size_t PooledCount();

    const std::wstring& str() const { return m_pEntry ? m_pEntry->sPath : EmptyText(); }
    operator const std::wstring&() const { return str(); }
    bool empty() const { return m_pEntry == nullptr; }
    std::size_t size() const { return str().size(); }
    const wchar_t* c_str() const { return str().c_str(); }

    // One pooled copy per text in a pool: paths of one pool differ by their entries alone (their
    // hashes tell most of them apart without reading the texts).
    friend bool operator==(const CSharedPath& a, const CSharedPath& b)
    {
        return a.m_pEntry == b.m_pEntry || (a.m_pEntry && b.m_pEntry && a.m_pEntry->nHash == b.m_pEntry->nHash &&
                                            a.m_pEntry->sPath == b.m_pEntry->sPath);
    }
    friend bool operator==(const CSharedPath& a, std::wstring_view b) { return std::wstring_view(a.str()) == b; }
    friend bool operator==(const CSharedPath& a, const std::wstring& b) { return a.str() == b; }
    friend bool operator==(const CSharedPath& a, const wchar_t* b) { return a.str() == b; }

    void Swap(CSharedPath& path) noexcept { std::swap(m_pEntry, path.m_pEntry); }

    // A pooled path with the number of its holders.
    struct SEntry
    {
        std::atomic<std::uint32_t> nHolders{0};
        std::size_t nHash = 0;
        std::wstring sPath;
    };

private:
    explicit CSharedPath(SEntry* pEntry) : m_pEntry(pEntry) {}
    static const std::wstring& EmptyText();
    void Hold() noexcept
    {
        if (m_pEntry)
            m_pEntry->nHolders.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept;

    SEntry* m_pEntry = nullptr;
};

// For test messages.
std::ostream& operator<<(std::ostream& os, const CSharedPath& path);

} // namespace QM::SyntaxParser
