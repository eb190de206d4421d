#pragma once
// The preferences dialog: a tree of pages built from the page paths on the
// left ("IDE/General" is the page "General" in the folder "IDE"), the page
// selected in it on the right, and OK, Cancel, Apply and Default. The object
// lives for the run inside the preference manager; its page tree is built
// once, when start-up ends, and its window is made anew at each opening. It
// opens on the page shown last, or on the page the manager names.

#include "Interface/SDK/ICommand.h"
#include "Lib/TreeCtrl/ScTreeCtrl.h"
#include "Quillmere/PrefControls/PageControls.h"
#include "Win/Gui/Dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{

class IASManager;
class IPreferenceTab;

// What the page tree tells the dialog.
class CFeakPreferencesDLG
{
public:
    // bFromSelection: the keyboard moved the selection (else a click).
    virtual void SelectPage(IPreferenceTab* pPage, bool bFromSelection) = 0;
    virtual void CancelDialog() = 0;

protected:
    ~CFeakPreferencesDLG() = default;
};

// One node of the page tree: a page, or a folder (no page).
struct CTabHandler
{
    std::wstring m_strName;
    IPreferenceTab* m_pTab = nullptr;
    CFeakPreferencesDLG* m_pOwner = nullptr;

    // By name alone, code unit by code unit: upper case before lower case.
    friend bool operator<(const CTabHandler& a, const CTabHandler& b) { return a.m_strName < b.m_strName; }
};

class CPreferencesAdapter : public BaseAdapter<CTabHandler>
{
public:
    std::vector<std::wstring> GetColumnTexts(const CTabHandler& item) override { return {item.m_strName}; }
    CTabHandler MakeItem(std::vector<std::wstring>) override { return {}; }
    void OnItemClick(const CTabHandler& item, int) override;
    void OnSelChanged(const CTabHandler& item) override;
    // Escape cancels the dialog; every key counts as handled, so the tree never moves by keys.
    bool OnKey(iterator node, unsigned nKey) override;
};

class CQMPreferencesDlg : public Win::CDialog, public CFeakPreferencesDLG
{
public:
    using PageTree = sigtree<CTabHandler>;

    CQMPreferencesDlg();
    ~CQMPreferencesDlg() override;

    // Builds the page tree from the manager's pages, once.
    void BuildPageTree(IASManager* pManager);
    void SetLastPage(const std::wstring& sPath) { m_strLastPage = sPath; }
    const std::wstring& GetLastPage() const { return m_strLastPage; }

    void SelectPage(IPreferenceTab* pPage, bool bFromSelection) override;
    void CancelDialog() override;

    // For the dialog's users and tests.
    bool IsBuilt() const { return m_bBuilt; }
    PageTree* GetPageTree() const { return m_pPages.get(); }
    CscTreeCtrl<CTabHandler, CPreferencesAdapter>& GetTree() { return m_tree; }
    IPreferenceTab* GetCurrentPage() const { return m_pCurPage; }
    Win::CWnd* GetPageHost() { return &m_host; }
    // The node of the page or folder, found by its path of names; the end when none.
    PageTree::iterator FindNode(const std::vector<std::wstring>& aPath) const;
    // As a click on the node in the tree.
    void ClickNode(PageTree::iterator node);

    // A page path cut at every "/", empty components kept.
    static std::vector<std::wstring> SplitPagePath(const std::wstring& sPath);

    static constexpr Win::UINT IDC_APPLY = 3;
    static constexpr Win::UINT IDC_DEFAULT = 4;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    void OnApply();
    void OnDefault();
    // StoreEdits of the shown page; false (after telling the user) when a value was refused.
    bool StorePageEdits();
    PageTree::iterator FindOrCreateFolder(const std::vector<std::wstring>& aFolders);
    void ShowFirstPage();

    CscTreeCtrl<CTabHandler, CPreferencesAdapter> m_tree;
    std::unique_ptr<PageTree> m_pPages;
    IASManager* m_pManager = nullptr;
    CPFHost m_host;
    bool m_bBuilt = false;
    bool m_bPageShown = false;
    IPreferenceTab* m_pCurPage = nullptr;
    IPreferenceTab* m_pClosingPage = nullptr;
    std::vector<Win::CWnd*> m_vTabOrder;
    Win::CFont m_fontPages;
    std::wstring m_strLastPage;
};

// "Preferences..." in the "Tools" menu.
class CShowPrefDlgCmd : public CEmptyCmd
{
public:
    // fnShow opens the dialog on the page it remembers.
    explicit CShowPrefDlgCmd(std::function<void()> fnShow)
        : CEmptyCmd(L"Preferences..."), m_fnShow(std::move(fnShow))
    {
    }
    std::wstring GetCommandName() override { return L"CShowPrefDlgCmd"; }
    std::wstring GetCategory() override { return L"Tools"; }
    void Execute(int) override
    {
        if (m_fnShow)
            m_fnShow();
    }

private:
    std::function<void()> m_fnShow;
};

} // namespace QM::SDK
