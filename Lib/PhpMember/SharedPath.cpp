#include "Lib/PhpMember/SharedPath.h"

#include "Win/CodePage.h"

#include <mutex>
#include <ostream>
#include <unordered_map>

namespace QM::SyntaxParser
{

namespace PathPool
{

struct SPool;

// An entry knows its pool, so that it goes back to the pool that made it whichever copy of this
// code lets it go.
struct SPooledEntry : CSharedPath::SEntry
{
    SPool* pPool = nullptr;
};

struct SPool
{
    std::mutex mutex;
    // Keyed by views of the entries' own texts, which stay put while the entry lives.
    std::unordered_map<std::wstring_view, SPooledEntry*> entries;
};

// The program and each plug-in that holds this code share one pool: the function is inline with
// external linkage, so its static is one object of the process (the dynamic loader makes such
// objects unique across every module it loads). Never destroyed: paths held by objects that
// outlive every other static still give themselves back to it.
inline SPool& Pool()
{
    static SPool* s_pPool = new SPool;
    return *s_pPool;
}

} // namespace PathPool

using PathPool::Pool;
using PathPool::SPool;
using PathPool::SPooledEntry;

CSharedPath::CSharedPath(std::wstring_view sPath)
{
    if (sPath.empty())
        return;
    SPool& pool = Pool();
    const std::size_t nHash = std::hash<std::wstring_view>()(sPath);
    std::lock_guard lock(pool.mutex);
    auto it = pool.entries.find(sPath);
    if (it == pool.entries.end())
    {
        auto* pEntry = new SPooledEntry;
        pEntry->pPool = &pool;
        pEntry->nHash = nHash;
        pEntry->sPath.assign(sPath);
        it = pool.entries.emplace(std::wstring_view(pEntry->sPath), pEntry).first;
    }
    // Under the lock: the last holder's release, which takes the lock too, cannot miss it.
    it->second->nHolders.fetch_add(1, std::memory_order_relaxed);
    m_pEntry = it->second;
}

CSharedPath CSharedPath::Find(std::wstring_view sPath)
{
    if (sPath.empty())
        return {};
    SPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    auto it = pool.entries.find(sPath);
    if (it == pool.entries.end())
        return {};
    it->second->nHolders.fetch_add(1, std::memory_order_relaxed);
    return CSharedPath(it->second);
}

std::size_t CSharedPath::PooledCount()
{
    SPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    return pool.entries.size();
}

const std::wstring& CSharedPath::EmptyText()
{
    static const std::wstring s_sEmpty;
    return s_sEmpty;
}

void CSharedPath::Release() noexcept
{
    if (!m_pEntry)
        return;
    // A holder among others lets go without the lock. The last one takes it, as the pool does
    // to hand the path out again: the two never cross, so a path handed out once more stays.
    std::uint32_t nHolders = m_pEntry->nHolders.load(std::memory_order_relaxed);
    while (nHolders > 1)
        if (m_pEntry->nHolders.compare_exchange_weak(nHolders, nHolders - 1, std::memory_order_acq_rel,
                                                     std::memory_order_relaxed))
        {
            m_pEntry = nullptr;
            return;
        }
    auto* pEntry = static_cast<SPooledEntry*>(m_pEntry);
    SPool& pool = *pEntry->pPool;
    SPooledEntry* pGone = nullptr;
    {
        std::lock_guard lock(pool.mutex);
        if (pEntry->nHolders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            pool.entries.erase(std::wstring_view(pEntry->sPath));
            pGone = pEntry;
        }
    }
    delete pGone;
    m_pEntry = nullptr;
}

std::ostream& operator<<(std::ostream& os, const CSharedPath& path)
{
    return os << Win::ToUtf8(path.str());
}

} // namespace QM::SyntaxParser
