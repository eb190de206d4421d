#pragma once
// The preferences page "Snippets/Templates": a tree of the six snippet types with their snippets
// on the left, the selected snippet's text on the right (placeholder marks bold in dark red),
// and "Create" and "Remove" below the tree. The page edits a copy of the store's list, taken
// each time the page is shown; OK and Apply hand it back to the store, which writes the user
// file.
//
// User-interface thread only.

#include "Interface/SDK/IPreferenceTab.h"
#include "Snipster/Components/SMTemplatesKeeper.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/RichEdit.h"
#include "Win/Gui/TreeCtrl.h"

#include <map>
#include <string>
#include <vector>

namespace QM::Snipster
{

class CSnippetsTab;

class CSnippetTree : public Win::CTreeCtrl
{
public:
    explicit CSnippetTree(CSnippetsTab* pTab) : m_pTab(pTab) {}
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    void OnCaretItemChanged(Win::HTREEITEM hItem) override;
    void OnEndLabelEdit(Win::HTREEITEM hItem, const std::wstring* pText) override;

private:
    CSnippetsTab* m_pTab;
};

class CSnippetCodeEdit : public Win::CRichEditCtrl
{
public:
    explicit CSnippetCodeEdit(CSnippetsTab* pTab) : m_pTab(pTab) {}
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    void OnTextChanged() override;

private:
    CSnippetsTab* m_pTab;
};

// A push button that runs the page's action when it is clicked.
class CSnippetButton : public Win::CButton
{
public:
    CSnippetButton(CSnippetsTab* pTab, void (CSnippetsTab::*pfnAction)()) : m_pTab(pTab), m_pfnAction(pfnAction) {}
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    CSnippetsTab* m_pTab;
    void (CSnippetsTab::*m_pfnAction)();
};

class CSnippetsTab : public QM::SDK::IPreferenceTab
{
public:
    explicit CSnippetsTab(CSMTemplatesKeeper* pStore);
    ~CSnippetsTab() override;
    CSnippetsTab(const CSnippetsTab&) = delete;
    CSnippetsTab& operator=(const CSnippetsTab&) = delete;

    std::wstring GetName() const override;
    void AddVariable(QM::SDK::IPreferenceVariable*) override {}
    void AddGroup(int, const std::wstring&) override {}
    void AddCustomControl(QM::SDK::IPFCustomControl*) override {}
    void AddLabel(const Win::RECT&, const std::wstring&, int) override {}
    void CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut) override;
    void DestroyControls() override;
    void SetDefaults() override {}
    void CancelCustomControls() override {}
    void ApplyCustomControls() override;
    void StoreEdits() override { Commit(); }
    void Release() override { delete this; }
    void OrderByPosition() override {}

    // The user's actions, as the controls report them.
    void Commit();
    void CommitItem(Win::HTREEITEM hItem);
    void ShowSelected();
    void HighlightPlaceholders();
    void BeginRename();
    void Rename(Win::HTREEITEM hItem, const std::wstring* pText);
    void CreateSnippet();
    void RemoveSnippet();

    // The snippet an item stands for; null for a category.
    SSnippet* SnippetOf(Win::HTREEITEM hItem) const;
    Win::HTREEITEM GetCategory(const std::wstring& sType) const;
    const TSnippets& GetWorkingCopy() const { return m_working; }
    CSnippetTree& GetTree() { return m_tree; }
    CSnippetCodeEdit& GetCodeEdit() { return m_code; }
    CSnippetButton& GetCreateButton() { return m_create; }
    CSnippetButton& GetRemoveButton() { return m_remove; }

    // The categories, in the tree's order.
    static const std::vector<std::wstring>& Categories();
    // The placeholder marks of a text (line feeds one character each), as runs of characters.
    static std::vector<std::pair<int, int>> PlaceholderRuns(const std::wstring& sText);

private:
    std::map<std::wstring, Win::HTREEITEM> m_categories;
    TSnippets m_working;
    CSMTemplatesKeeper* m_pStore;
    Win::CFont m_font;
    bool m_bFontCreated = false;
    CSnippetCodeEdit m_code{this};
    CSnippetTree m_tree{this};
    CSnippetButton m_create{this, &CSnippetsTab::CreateSnippet};
    CSnippetButton m_remove{this, &CSnippetsTab::RemoveSnippet};
    // The item whose text the code edit shows, so that the text goes back to it when another
    // is selected.
    Win::HTREEITEM m_hShown = nullptr;
    bool m_bFilling = false;
};

} // namespace QM::Snipster
