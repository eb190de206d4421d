#pragma once
// A store of what a plug-in's consumer of a document's regions found in each document, shared by
// the plug-in's document manager and the consumers of every open document. A consumer publishes a
// whole pass's result in one call on the thread that parses its document; the completion and the
// preview read on the user-interface thread. Every operation holds the store's lock for as long as
// it reads or changes the entries, and readers get copies, so no reader ever sees part of a pass.
//
// An entry belongs to the consumer that stored it (its owner token): when the document goes, or
// is set up again, its consumer drops the entry, and a consumer of an earlier document at the same
// path cannot drop the entry of the one open now.

#include "Win/Path.h"

#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace QM::PluginKit
{

// The form a document's path is kept under: the file layer's path equality holds between two
// paths exactly when their keys are equal.
inline std::wstring DocumentKey(const std::wstring& sPath)
{
    return Win::Path::Normalize(sPath);
}

// A document's path in its key's form (DocumentKey), kept for the last few names the thread asked
// about: a document's consumer stores its entry and later drops it under one path, for each of
// thousands of files of a project's run, and a key is some thousand instructions to make. (The
// key is the path's alone: any store, any thread.) Good until the thread's next call.
inline const std::wstring& KeptDocumentKey(const std::wstring& sName)
{
    // (A name's key is never empty: an empty one is a place not taken yet. Places are taken in
    // turn, so none before a free one, counting back from the last taken, is taken either.)
    struct SKept
    {
        std::wstring sName;
        std::wstring sKey;
    };
    static constexpr std::size_t kKeptKeys = 16;
    thread_local std::array<SKept, kKeptKeys> t_aKept;
    thread_local std::size_t t_nNext = 0;
    // The last one made first: a consumer's store and its later removal, and the other consumers'
    // of the same file, ask about one name in a row.
    for (std::size_t n = 1; n <= kKeptKeys; ++n)
    {
        const SKept& kept = t_aKept[(t_nNext + kKeptKeys - n) % kKeptKeys];
        if (kept.sKey.empty())
            break;
        if (kept.sName == sName)
            return kept.sKey;
    }
    SKept& kept = t_aKept[t_nNext];
    t_nNext = (t_nNext + 1) % kKeptKeys;
    kept.sKey = DocumentKey(sName);
    kept.sName = sName;
    return kept.sKey;
}

template <class T> class CDocumentStore
{
public:
    // Inserts or replaces the document's entry. (Its node is made, and what it replaces freed,
    // outside the lock: the workers of a project's run store side by side, each file's items
    // many blocks of the heap.)
    void Store(const std::wstring& sName, std::vector<T> aItems, const void* pOwner = nullptr)
    {
        TEntries one;
        one.try_emplace(KeptDocumentKey(sName), SEntry{std::move(aItems), pOwner});
        typename TEntries::insert_return_type placed;
        {
            std::lock_guard lock(m_lock);
            placed = m_entries.insert(one.extract(one.begin()));
            if (!placed.inserted)
            {
                SEntry& entry = placed.position->second;
                std::swap(entry.aItems, placed.node.mapped().aItems);
                entry.pOwner = pOwner;
            }
        }
    }
    // Empty when the name has no entry.
    std::vector<T> Get(const std::wstring& sName) const
    {
        const std::wstring& sKey = KeptDocumentKey(sName);
        std::lock_guard lock(m_lock);
        const auto it = m_entries.find(sKey);
        return it == m_entries.end() ? std::vector<T>() : it->second.aItems;
    }
    bool Has(const std::wstring& sName) const
    {
        const std::wstring& sKey = KeptDocumentKey(sName);
        std::lock_guard lock(m_lock);
        return m_entries.count(sKey) != 0;
    }
    // The entry holds something.
    bool HasItems(const std::wstring& sName) const
    {
        return WithItems(sName, [](const std::vector<T>& aItems) { return !aItems.empty(); });
    }
    // Erases the entry; with an owner, only the entry that owner stored. (Freed outside the lock.)
    void Remove(const std::wstring& sName, const void* pOwner = nullptr)
    {
        const std::wstring& sKey = KeptDocumentKey(sName);
        typename TEntries::node_type removed;
        {
            std::lock_guard lock(m_lock);
            const auto it = m_entries.find(sKey);
            if (it != m_entries.end() && (!pOwner || it->second.pOwner == pOwner))
                removed = m_entries.extract(it);
        }
    }
    std::size_t Size() const
    {
        std::lock_guard lock(m_lock);
        return m_entries.size();
    }

protected:
    // fn(items) under the lock.
    template <class F> auto WithItems(const std::wstring& sName, F&& fn) const
    {
        static const std::vector<T> kNone;
        const std::wstring& sKey = KeptDocumentKey(sName);
        std::lock_guard lock(m_lock);
        const auto it = m_entries.find(sKey);
        return fn(it == m_entries.end() ? kNone : it->second.aItems);
    }

private:
    struct SEntry
    {
        std::vector<T> aItems;
        const void* pOwner = nullptr;
    };
    using TEntries = std::map<std::wstring, SEntry>;

    mutable std::mutex m_lock;
    TEntries m_entries;
};

} // namespace QM::PluginKit
