#include "Win/Liveness.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace Win
{

namespace
{

// Sharded by address, so threads creating and testing objects rarely meet on one lock.
constexpr std::size_t kShards = 64;

struct SShard
{
    std::mutex mutex;
    std::unordered_set<const void*> live;
};

SShard& ShardOf(const void* p)
{
    // The table outlives every static object that may still register in its destructor.
    static auto* s_pShards = new SShard[kShards];
    const auto n = reinterpret_cast<std::uintptr_t>(p);
    return s_pShards[(n >> 4 ^ n >> 12) % kShards];
}

} // namespace

void MarkAlive(const void* p)
{
    SShard& s = ShardOf(p);
    std::lock_guard lock(s.mutex);
    s.live.insert(p);
}

void MarkDead(const void* p)
{
    SShard& s = ShardOf(p);
    std::lock_guard lock(s.mutex);
    s.live.erase(p);
}

bool IsMarkedAlive(const void* p)
{
    if (!p)
        return false;
    SShard& s = ShardOf(p);
    std::lock_guard lock(s.mutex);
    return s.live.count(p) != 0;
}

} // namespace Win
