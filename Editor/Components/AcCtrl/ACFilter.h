#pragma once
// The items of a completion list and the ones the typed prefix leaves
// visible. Kept apart from the windows so that narrowing a long list as the
// user types stays cheap and can be measured on its own.

#include <cstdint>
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
    // with the lower-cased prefix; an empty prefix keeps every item. A prefix
    // that extends an earlier one narrows what that one left, and going back
    // to an earlier prefix (an erased character) takes what it left again, so
    // a keystroke costs the items still in play rather than the whole list.
    void Filter(const std::wstring& sPrefix);
    // The first visible item whose lower-cased key text starts with the
    // lower-cased prefix; 0 when none does, -1 when nothing is visible.
    int FindFirstMatch(const std::wstring& sPrefix) const;

    const TItems& GetVisible() const { return m_aVisible; }
    const TItems& GetAll() const { return m_aAll; }
    int GetVisibleCount() const { return static_cast<int>(m_aVisible.size()); }

private:
    // What one prefix left: indices into m_aAll, in order, and the first
    // match among them (as FindFirstMatch counts it).
    struct SStep
    {
        std::wstring sLower;
        std::vector<std::uint32_t> aIndices;
        int nFirst = 0;
    };

    void ShowStep(const SStep& step);

    TItems m_aAll;
    TItems m_aVisible;
    // Each step's prefix extends the one below it; the top one is what is
    // visible, unless the list shows everything (m_bFiltered false).
    std::vector<SStep> m_aSteps;
    bool m_bFiltered = false;
};

} // namespace QM::Editor
