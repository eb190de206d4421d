#pragma once
// The names the components parsers of a Tortel project publish, by the class that declares them:
// the behaviours of each model ($actsAs) and the view helpers of each controller ($helpers). One
// store of each kind is shared by every document, the project-parse worker's documents and the
// project cache, on whatever thread: every operation takes the store's lock and hands out copies.

#include "Lib/pluginkit/ProjectCache.h"

#include <map>
#include <string>
#include <vector>

using TTortelNames = std::vector<std::wstring>;
using TTortelGroups = std::map<std::wstring, TTortelNames>;

class CTortelNameStore
{
public:
    // A group the store holds already keeps its list: the first parse that names a class wins
    // until the store is emptied or replaced.
    void Merge(const TTortelGroups& groups) { m_store.MergeNew(groups); }
    void Clear() { m_store.Clear(); }
    TTortelGroups CopyAll() const { return m_store.Copy(); }
    void ReplaceAll(const TTortelGroups& groups) { m_store.Assign(groups); }
    // The list of exactly that group; empty when there is none.
    TTortelNames GetList(const std::wstring& sGroup) const { return m_store.Lookup(sGroup).value_or(TTortelNames{}); }

protected:
    QM::PluginKit::CProjectCacheStore<TTortelNames> m_store;
};

class CTortelHelperStore : public CTortelNameStore
{
public:
    // The helpers of the controller ("Posts" and "PostsController" both name PostsController),
    // followed by the three every view has.
    TTortelNames GetHelpers(const std::wstring& sController) const
    {
        std::wstring sKey = sController;
        if (sKey.find(L"Controller") == std::wstring::npos)
            sKey += L"Controller";
        TTortelNames aHelpers = GetList(sKey);
        aHelpers.insert(aHelpers.end(), m_aDefaults.begin(), m_aDefaults.end());
        return aHelpers;
    }
    const TTortelNames& GetDefaultHelpers() const { return m_aDefaults; }

private:
    const TTortelNames m_aDefaults{L"html", L"form", L"session"};
};
