#pragma once
// The "Latest News" dialog: the "All" tab and one per feed, the items of the chosen tab newest
// first (unseen ones bold), each a link that opens in the default browser, and "Show on Startup".

#include "Interface/SDK/IRSSReader.h"
#include "Lib/TreeCtrl/ScTreeCtrl.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Gdi.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;

// The list keeps rows in the order they are appended; the tree's sorted insertion, which the
// list offers for rows a user adds (never in this list: editing is off), orders by title.
inline bool operator<(const SRSS& a, const SRSS& b)
{
    return a.m_strTitle < b.m_strTitle;
}
} // namespace QM::SDK

namespace QM::News
{

// Only web addresses are opened: a feed's text comes from outside. The default browser's command
// line gets the link as one argument; without a registered browser the desktop's opener takes
// it. False when nothing was started.
bool OpenNewsLink(const std::wstring& sLink);

class CNewsAdapter : public BaseAdapter<QM::SDK::SRSS>
{
public:
    std::vector<std::wstring> GetColumnTexts(const QM::SDK::SRSS& item) override;
    QM::SDK::SRSS MakeItem(std::vector<std::wstring>) override { return {}; }
    void OnLinkClick(const QM::SDK::SRSS& item, int nColumn) override;
    void OnSetCursor(int nKind, const QM::SDK::SRSS& item) override;
    void IsBold(const QM::SDK::SRSS& item, int nColumn, bool* pbBold) override;
    bool IsExpandable(const QM::SDK::SRSS&) override { return false; }

    QM::SDK::IApplication* m_pApplication = nullptr;
};

class CRSSDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kShowId = 1037;
    static constexpr Win::UINT kTabsId = 1036;
    // Options of the list: icons space, no offset, header, tree lines or selection bar, sideways
    // scrolling and a border.
    static constexpr unsigned kListOptions = 254;

    explicit CRSSDlg(Win::CWnd* pParent);
    ~CRSSDlg() override;

    void SetSelectedFeed(const std::wstring& sName) { m_strSelectedFeed = sName; }
    // Refills the list with the items of the tab's feeds ("All": every feed).
    void FillList(const std::wstring& sTab);

    using CList = CscTreeCtrl<QM::SDK::SRSS, CNewsAdapter>;
    CList& GetList() { return m_ctrlList; }
    const sigtree<QM::SDK::SRSS>& GetTree() const { return m_tree; }
    Win::CTabCtrl* GetTabs() const { return GetControl<Win::CTabCtrl>(kTabsId); }

    int m_bShow = 1;
    QM::SDK::IApplication* m_pApplication = nullptr;
    std::vector<QM::SDK::SRSSFeed*> m_aFeeds;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    std::wstring m_strSelectedFeed;
    sigtree<QM::SDK::SRSS> m_tree;
    CList m_ctrlList;
    Win::CFont m_headingFont;
};

} // namespace QM::News
