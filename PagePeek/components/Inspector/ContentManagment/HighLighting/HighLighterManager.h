#pragma once
// The frame's highlighter manager: a node a pane navigated to is shown in every pane. A selection
// (anything but pointing at an element) first has the CSS fillers build the element's section,
// so that the CSS pane's highlighter finds it. User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CContentHighLighter;
class CNodeBindStorage;
class IContent;
class IContentNode;

class CHighLighterManager
{
public:
    static constexpr const char* kSource =
        "components\\Inspector\\ContentManagment\\HighLighting\\HighLighterManager";

    explicit CHighLighterManager(CNodeBindStorage* pBindStorage) : m_pBindStorage(pBindStorage) {}

    // Not owned; a null one is a failed check ("pContentHighLighter").
    void AddHighLighter(CContentHighLighter* pHighLighter);
    // Every entry of it.
    void RemoveHighLighter(CContentHighLighter* pHighLighter) { std::erase(m_aHighLighters, pHighLighter); }
    // The node's bind to every highlighter in order; a node without a bind shows nothing.
    // Run before each pick (every highlight but a pointing one) is followed: what an element's
    // panes need that is still to be bound is bound there, before any pane reads it.
    void SetBeforePick(std::function<void()> fn) { m_fnBeforePick = std::move(fn); }
    void HighLight(const std::shared_ptr<IContentNode>& pNode, IContent* pContent,
                   const std::wstring& sReason);
    void NotifyInspectorStarted();
    void NotifyInspectorStopped();

    bool IsBusy() const { return m_nBusy != 0; }
    const std::vector<CContentHighLighter*>& GetHighLighters() const { return m_aHighLighters; }

private:
    int m_nBusy = 0;
    std::function<void()> m_fnBeforePick;
    std::vector<CContentHighLighter*> m_aHighLighters;
    CNodeBindStorage* m_pBindStorage;
};

} // namespace QM::PagePeek
