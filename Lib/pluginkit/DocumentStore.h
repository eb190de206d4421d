#pragma once
// A store of what a plug-in's consumer of a document's regions found in each document, shared by
// the plug-in's document manager and the consumers of every open document. A consumer publishes a
// whole pass's result in one call on the thread that parses its document; the completion and the
// preview read on the user-interface thread. Every operation holds the store's lock for its whole
// run and readers get copies, so no reader ever sees part of a pass.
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

template <class T> class CDocumentStore
{
public:
    // Inserts or replaces the document's entry.
    void Store(const std::wstring& sName, std::vector<T> aItems, const void* pOwner = nullptr)
    {
        std::lock_guard lock(m_lock);
        SEntry& entry = m_entries[KeyOf(sName)];
        entry.aItems = std::move(aItems);
        entry.pOwner = pOwner;
    }
    // Empty when the name has no entry.
    std::vector<T> Get(const std::wstring& sName) const
    {
        std::lock_guard lock(m_lock);
        const auto it = m_entries.find(KeyOf(sName));
        return it == m_entries.end() ? std::vector<T>() : it->second.aItems;
    }
    bool Has(const std::wstring& sName) const
    {
        std::lock_guard lock(m_lock);
        return m_entries.count(KeyOf(sName)) != 0;
    }
    // The entry holds something.
    bool HasItems(const std::wstring& sName) const
    {
        return WithItems(sName, [](const std::vector<T>& aItems) { return !aItems.empty(); });
    }
    // Erases the entry; with an owner, only the entry that owner stored.
    void Remove(const std::wstring& sName, const void* pOwner = nullptr)
    {
        std::lock_guard lock(m_lock);
        const auto it = m_entries.find(KeyOf(sName));
        if (it != m_entries.end() && (!pOwner || it->second.pOwner == pOwner))
            m_entries.erase(it);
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
        std::lock_guard lock(m_lock);
        const auto it = m_entries.find(KeyOf(sName));
        return fn(it == m_entries.end() ? kNone : it->second.aItems);
    }

private:
    struct SEntry
    {
        std::vector<T> aItems;
        const void* pOwner = nullptr;
    };
    // The name's key (under the lock), kept for the few names asked last: a document's consumer
    // stores its entry and later drops it under one path, for each of thousands of files of a
    // project's run that its workers parse side by side, and a key is some thousand instructions
    // to make.
    const std::wstring& KeyOf(const std::wstring& sName) const
    {
        for (const SKept& kept : m_aKept)
            if (kept.sName == sName && !kept.sKey.empty())
                return kept.sKey;
        SKept& kept = m_aKept[m_nNextKept];
        m_nNextKept = (m_nNextKept + 1) % kKeptKeys;
        kept.sKey = DocumentKey(sName);
        kept.sName = sName;
        return kept.sKey;
    }

    mutable std::mutex m_lock;
    std::map<std::wstring, SEntry> m_entries;
    // (A name's key is never empty: an empty one is a place not taken yet.)
    struct SKept
    {
        std::wstring sName;
        std::wstring sKey;
    };
    static constexpr std::size_t kKeptKeys = 16;
    mutable std::array<SKept, kKeptKeys> m_aKept;
    mutable std::size_t m_nNextKept = 0;
};

} // namespace QM::PluginKit
