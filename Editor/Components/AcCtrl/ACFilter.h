#pragma once
// The items of a completion list and the ones the typed prefix leaves
// visible. Kept apart from the windows so that narrowing a long list as the
// user types stays cheap and can be measured on its own.

#include <memory>
#include <string>
#include <vector>

namespace QM::Editor
{

class IACItem;

class CACFilter
{
public:
    using TItems = std::vector<std::shared_ptr<IACItem>>;

    // Every item becomes visible.
    void SetItems(const TItems& aItems);
    void Clear();
    // Keeps, in order, the always-shown items and those whose key text starts
    // with the lower-cased prefix; an empty prefix keeps every item.
    void Filter(const std::wstring& sPrefix);
    // The first visible item whose lower-cased key text starts with the
    // lower-cased prefix; 0 when none does, -1 when nothing is visible.
    int FindFirstMatch(const std::wstring& sPrefix) const;

    const TItems& GetVisible() const { return m_aVisible; }
    const TItems& GetAll() const { return m_aAll; }
    int GetVisibleCount() const { return static_cast<int>(m_aVisible.size()); }

private:
    TItems m_aAll;
    TItems m_aVisible;
};

} // namespace QM::Editor
