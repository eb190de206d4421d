#pragma once
// The index bar ("Index"): every topic of every loaded help provider in one list sorted by
// caption ('strlen : PHP'), an input line that selects the first caption starting with what is
// typed, a filter by provider and a history of the entries opened. The list is owner-data: the
// fourteen thousand rows cost nothing until they come into view. The boxes, the labels and the
// list are made when the bar is first painted; until then it keeps its providers, filter and rows
// alone, and shows them once they are made.

#include "HelpLens/Components/HelpLensManager.h"
#include "Interface/DynHelp/IHelpLensHandler.h"
#include "Interface/SDK/IBarWnd.h"
#include "Kit/VirtualListCtrl.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Gdi.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QM::DynHelp
{

// One row of the index: its caption, the topic's display text followed by its provider's title
// ('strlen : PHP'), the provider, and the lower-cased names of every topic sharing the caption
// (the first opens it). The texts are the provider's own, in its table, which stays as it is once
// the provider has been handed over (the bar keeps the provider).
struct SHelpIndexEntry
{
    std::wstring_view m_sDisplay;
    std::wstring_view m_sTitle;
    IHelpLensHandler* m_pProvider = nullptr;
    std::span<const std::wstring_view> m_aKeys;

    std::wstring GetCaption() const;
};

// A provider's rows, made once when they are first listed, sorted by caption.
struct SHelpIndexRows
{
    std::wstring m_sTitle;
    std::vector<std::wstring_view> m_aKeys;
    std::vector<SHelpIndexEntry> m_aRows;
};

class CDynHelpSearchCtrl;

// The list of the index bar: it shows the bar's entries on demand.
class CSymbolsCtrl : public Kit::CVirtualListCtrl
{
public:
    explicit CSymbolsCtrl(const CDynHelpSearchCtrl* pBar) : m_pBar(pBar) {}

protected:
    std::wstring GetRowText(int nItem, int nColumn) const override;

private:
    const CDynHelpSearchCtrl* m_pBar;
};

class CDynHelpSearchCtrl : public Win::CWnd, public QM::SDK::IBarWnd, public IHelpIndexBar
{
public:
    static constexpr Win::UINT kSymbolComboId = 1;
    static constexpr Win::UINT kFilterComboId = 2;
    static constexpr Win::UINT kListId = 3;
    // Posted to itself by its first paint: the boxes and the list are made then.
    static constexpr Win::UINT kMakeChildrenMessage = Win::WM_APP + 1;

    CDynHelpSearchCtrl();
    ~CDynHelpSearchCtrl() override;
    CDynHelpSearchCtrl(const CDynHelpSearchCtrl&) = delete;
    CDynHelpSearchCtrl& operator=(const CDynHelpSearchCtrl&) = delete;

    // IBarWnd: the component owns the bar, so Release does nothing.
    void Release() override {}
    using Win::CWnd::Create;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    // A provider handed over by the manager (user-interface thread): its filter item and its
    // entries.
    void AddHelpSource(const std::shared_ptr<IHelpLensHandler>& pProvider) override;
    // The rows of the source at that position merged into the entries, which stay sorted by
    // caption.
    void AddIndexEntries(std::size_t nSource);
    // Opens the row's page and puts its caption into the history; rows it does not have do
    // nothing.
    void OpenEntry(int nRow);
    // Selects the first row whose lower-cased caption starts with the text (lower-cased by the
    // caller) and scrolls it to the top; without one nothing stays selected.
    void SelectByPrefix(const std::wstring& sLowered);
    // As the user's choice of the filter item: 0 lists every provider, n the provider n - 1.
    void ChooseFilter(int nItem);

    const std::vector<const SHelpIndexEntry*>& GetEntries() const { return m_aEntries; }
    const std::vector<std::shared_ptr<IHelpLensHandler>>& GetSources() const { return m_aSources; }
    int GetFilter() const { return m_nFilter; }
    Win::CComboBox& GetSymbolCombo() { return m_symbolCombo; }
    Win::CComboBox& GetFilterCombo() { return m_filterCombo; }
    CSymbolsCtrl& GetList() { return m_list; }
    Win::CStatic& GetLookForLabel() { return m_lookForLabel; }
    Win::CStatic& GetFilterLabel() { return m_filterLabel; }
    // Whether the boxes, labels and list have been made (the bar has been painted).
    bool HasChildren() const { return m_bChildren; }
    // Makes them now if the bar has a window and they are not made yet; false when they could
    // not be made.
    bool MakeChildren();

    // Called once, the first time the bar paints: the rows are wanted from then on.
    void SetOnFirstShown(std::function<void()> fn) { m_fnFirstShown = std::move(fn); }

    // The filter item of a provider's title: without ' : ' and cut before the first space.
    static std::wstring FilterName(const std::wstring& sTitle);

    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    int OnCreate() override;
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC* pDC) override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    void PlaceChildren();
    void AfterEntriesChanged();

    Win::CFont m_font;
    Win::CFont m_labelFont;
    Win::CStatic m_lookForLabel;
    Win::CStatic m_filterLabel;
    Win::CComboBox m_symbolCombo;
    Win::CComboBox m_filterCombo;
    CSymbolsCtrl m_list{this};
    std::vector<const SHelpIndexEntry*> m_aEntries;
    std::vector<std::shared_ptr<IHelpLensHandler>> m_aSources;
    // Each source's rows, made when first listed (null until then); they never move.
    std::vector<std::unique_ptr<const SHelpIndexRows>> m_aSourceRows;
    int m_nFilter = -1;
    bool m_bChildren = false;
    bool m_bChildrenAsked = false;
    std::function<void()> m_fnFirstShown;
};

} // namespace QM::DynHelp
