#pragma once
// The HTML element and attribute names that framework plug-ins add for the HTML check. Names
// are kept lower-cased by the Unicode case data, whatever the user's locale (a Turkish locale
// cannot make "I" miss "i"). Plug-ins add on the user-interface thread while check threads
// look names up: the sets are behind a reader-writer lock, so a lookup never sees a set in the
// middle of an insertion.

#include "Interface/Inspecta/ICAComponent.h"

#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

namespace QM::Inspecta
{

class CHtmlCustomItemsKeeper : public IHtmlCustomItemsKeeper
{
public:
    CHtmlCustomItemsKeeper() = default;
    ~CHtmlCustomItemsKeeper() override = default;
    CHtmlCustomItemsKeeper(const CHtmlCustomItemsKeeper&) = delete;
    CHtmlCustomItemsKeeper& operator=(const CHtmlCustomItemsKeeper&) = delete;

    int AddCustomTags(const std::vector<std::wstring>& aNames) override;
    int AddCustomAttributes(const std::vector<std::wstring>& aNames) override;

    // Any thread; the name is lower-cased the same way first.
    bool IsCustomTag(const std::wstring& sName) const;
    bool IsCustomAttribute(const std::wstring& sName) const;

    // The names of each set, in order.
    std::vector<std::wstring> GetCustomTags() const;
    std::vector<std::wstring> GetCustomAttributes() const;

    // At the component's end.
    void Clear();

private:
    int Add(std::set<std::wstring>& names, const std::vector<std::wstring>& aNames);
    bool Contains(const std::set<std::wstring>& names, const std::wstring& sName) const;

    mutable std::shared_mutex m_lock;
    std::set<std::wstring> m_tags;
    std::set<std::wstring> m_attributes;
};

} // namespace QM::Inspecta
