#pragma once
// A set of paths asked by the layer's path equality: looked up by each path's match key first,
// so that a project of thousands of files is not walked for every entry.

#include "Win/Path.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QM::Helpers
{

class CPathSet
{
public:
    explicit CPathSet(const std::vector<std::wstring>& aPaths)
    {
        for (const std::wstring& sPath : aPaths)
            m_byKey.emplace(std::wstring(Win::PathMatchKey(sPath)), sPath);
    }
    bool Holds(const std::wstring& sPath) const
    {
        const std::wstring_view key = Win::PathMatchKey(sPath);
        auto [first, last] = key.empty() ? std::pair(m_byKey.begin(), m_byKey.end()) : m_byKey.equal_range(std::wstring(key));
        for (auto it = first; it != last; ++it)
            if (Win::PathsEqual(it->second, sPath))
                return true;
        // A path without a key (a folder's "..") may equal one of any key.
        if (!key.empty())
            for (auto [a, b] = m_byKey.equal_range(std::wstring()); a != b; ++a)
                if (Win::PathsEqual(a->second, sPath))
                    return true;
        return false;
    }

private:
    std::multimap<std::wstring, std::wstring> m_byKey;
};

} // namespace QM::Helpers
