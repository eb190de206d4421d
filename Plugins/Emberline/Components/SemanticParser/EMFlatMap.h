#pragma once
// The hashed maps of Emberline's tables: entries one after another in a deque, found through an
// open table of small slots (each a part of the key's hash and the entry's place). A project's run
// adds an entry for each of thousands of files and classes, one file's parse apart: in a table of
// nodes each look walked a bucket and a chain of nodes long gone from the cache, and each growth
// walked every node again; here a look reads one slot (rarely a few) and the entry whose hash
// matches, and a growth reads the slots alone. Entries stay where they are while others are
// added; an erase moves the last entry into the place of the one erased. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory_resource>
#include <tuple>
#include <utility>
#include <vector>

namespace EMTables
{

// TKey: a pmr string type; THash hashes views of it (and whatever view the finds are given), as
// TEqual compares them.
template <class TKey, class TValue, class THash, class TEqual = std::equal_to<>>
class CFlatMap
{
public:
    // (Read as a pair of a key and its value; kept with a key that may move, for an erase.)
    using value_type = std::pair<TKey, TValue>;
    using allocator_type = std::pmr::polymorphic_allocator<value_type>;

    explicit CFlatMap(const allocator_type& allocator) : m_aEntries(allocator), m_aSlots(allocator) {}
    CFlatMap(const CFlatMap&) = delete;
    CFlatMap& operator=(const CFlatMap&) = delete;

    allocator_type get_allocator() const { return m_aEntries.get_allocator(); }
    std::size_t size() const { return m_aEntries.size(); }
    bool empty() const { return m_aEntries.empty(); }
    auto begin() const { return m_aEntries.cbegin(); }
    auto end() const { return m_aEntries.cend(); }

    // The value of the key, or null.
    template <class TView> const TValue* find(const TView& key) const
    {
        const std::size_t n = FindSlot(key, Hash(key));
        return n == kNone ? nullptr : &m_aEntries[m_aSlots[n].nPlace - 1].second;
    }
    template <class TView> TValue* find(const TView& key)
    {
        return const_cast<TValue*>(std::as_const(*this).find(key));
    }
    // The value of the key, made (value-initialised, with the map's allocator) when there was
    // none; fnKey() makes the key to keep, only then.
    template <class TView, class FKey> TValue& try_emplace(const TView& key, FKey&& fnKey)
    {
        const std::uint32_t nHash = Hash(key);
        if (const std::size_t n = FindSlot(key, nHash); n != kNone)
            return m_aEntries[m_aSlots[n].nPlace - 1].second;
        // At most half the slots in use: a look rarely reads more than one or two.
        if (2 * (m_aEntries.size() + 1) > m_aSlots.size())
            Grow();
        m_aEntries.emplace_back(std::piecewise_construct, std::forward_as_tuple(fnKey()), std::forward_as_tuple());
        std::size_t n = nHash & (m_aSlots.size() - 1);
        while (m_aSlots[n].nPlace != 0)
            n = (n + 1) & (m_aSlots.size() - 1);
        m_aSlots[n] = SSlot{nHash, static_cast<std::uint32_t>(m_aEntries.size())};
        return m_aEntries.back().second;
    }
    // Whether the key was there.
    template <class TView> bool erase(const TView& key)
    {
        std::size_t n = FindSlot(key, Hash(key));
        if (n == kNone)
            return false;
        const std::uint32_t nPlace = m_aSlots[n].nPlace;
        // The last entry takes the erased one's place: its slot is told so first.
        if (nPlace != m_aEntries.size())
        {
            const std::size_t nLast = SlotOfPlace(static_cast<std::uint32_t>(m_aEntries.size()));
            m_aSlots[nLast].nPlace = nPlace;
            auto& erased = m_aEntries[nPlace - 1];
            auto& last = m_aEntries.back();
            erased.first = std::move(last.first);
            erased.second = std::move(last.second);
        }
        m_aEntries.pop_back();
        // The slots after it in the same run move back where their keys would look for them.
        const std::size_t nMask = m_aSlots.size() - 1;
        m_aSlots[n] = SSlot{};
        for (std::size_t i = (n + 1) & nMask; m_aSlots[i].nPlace != 0; i = (i + 1) & nMask)
        {
            const std::size_t nHome = m_aSlots[i].nHash & nMask;
            // It may move to n when n lies between its home and i (going round the end).
            if (((i - nHome) & nMask) >= ((i - n) & nMask))
            {
                m_aSlots[n] = m_aSlots[i];
                m_aSlots[i] = SSlot{};
                n = i;
            }
        }
        return true;
    }
    void clear()
    {
        m_aEntries.clear();
        m_aSlots.assign(m_aSlots.size(), SSlot{});
    }

private:
    struct SSlot
    {
        std::uint32_t nHash = 0;
        // Where its entry is, from 1 (0: a free slot).
        std::uint32_t nPlace = 0;
    };
    static constexpr std::size_t kNone = ~std::size_t(0);
    static constexpr std::size_t kFirstSlots = 16;

    template <class TView> static std::uint32_t Hash(const TView& key)
    {
        const std::size_t n = THash{}(key);
        // (Both halves: a hash of few distinct low bits still spreads.)
        return static_cast<std::uint32_t>(n ^ (n >> 32));
    }
    template <class TView> std::size_t FindSlot(const TView& key, std::uint32_t nHash) const
    {
        if (m_aSlots.empty())
            return kNone;
        const std::size_t nMask = m_aSlots.size() - 1;
        for (std::size_t n = nHash & nMask;; n = (n + 1) & nMask)
        {
            const SSlot& slot = m_aSlots[n];
            if (slot.nPlace == 0)
                return kNone;
            if (slot.nHash == nHash && TEqual{}(m_aEntries[slot.nPlace - 1].first, key))
                return n;
        }
    }
    std::size_t SlotOfPlace(std::uint32_t nPlace) const
    {
        const std::size_t nMask = m_aSlots.size() - 1;
        const TKey& key = m_aEntries[nPlace - 1].first;
        for (std::size_t n = Hash(key) & nMask;; n = (n + 1) & nMask)
            if (m_aSlots[n].nPlace == nPlace)
                return n;
    }
    void Grow()
    {
        std::pmr::vector<SSlot> aSlots(m_aSlots.empty() ? kFirstSlots : 2 * m_aSlots.size(), SSlot{},
                                       m_aSlots.get_allocator());
        const std::size_t nMask = aSlots.size() - 1;
        for (const SSlot& slot : m_aSlots)
            if (slot.nPlace != 0)
            {
                std::size_t n = slot.nHash & nMask;
                while (aSlots[n].nPlace != 0)
                    n = (n + 1) & nMask;
                aSlots[n] = slot;
            }
        m_aSlots = std::move(aSlots);
    }

    std::pmr::deque<value_type> m_aEntries;
    std::pmr::vector<SSlot> m_aSlots;
};

} // namespace EMTables
