#pragma once
// The dialog "Upload" / "Download": a tree of the project's local or remote entries with a
// check box on every item. Folders are listed when they are opened; a click on a box ticks or
// unticks the item with everything below it and sums the state up to its ancestors (ticked when
// all children are, partly ticked when some are). OK collects the ticked and partly ticked
// items, listing unopened ticked folders whole.

#include "Projectory/Components/ProjectTransfer.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/TreeCtrl.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace QM::Projectory
{

class CProjectUploadDlg;

// The check-box states, as the state images number them.
enum ECheckState
{
    kUnticked = 1,
    kTicked = 2,
    kPartlyTicked = 3
};

class CProjectUploadFilesTree : public Win::CTreeCtrl
{
public:
    explicit CProjectUploadFilesTree(CProjectUploadDlg& owner) : m_owner(owner) {}

protected:
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnItemExpanded(Win::HTREEITEM hItem, bool bExpanded, bool bByUser) override;

private:
    CProjectUploadDlg& m_owner;
};

class CProjectUploadDlg : public Win::CDialog
{
public:
    static constexpr Win::UINT kTree = 2025;
    static constexpr Win::UINT kCheckImages = 2021;

    // The tree's top node stands for the folder offered; the getter lists folders as they open.
    CProjectUploadDlg(CTransferFilesGetter* pGetter, const STransferItem& tree, const std::wstring& sTarget,
                      const std::wstring& sCaption, Win::CWnd* pParent);
    ~CProjectUploadDlg() override;

    // After OK: the ticked and partly ticked nodes in the tree's order, a folder before its
    // content, the top node first.
    const std::vector<STransferItem>& GetResult() const { return m_aResult; }

    // While the dialog runs (for the tree's own handlers and for a responder playing the user).
    CProjectUploadFilesTree& Tree() { return m_treeCtrl; }
    // As a click on the item's check box.
    void ClickCheckBox(Win::HTREEITEM hItem);
    // Lists the folder of the item when its content is not listed yet.
    void FillFolder(Win::HTREEITEM hItem);
    // The node an item stands for; null for a placeholder.
    const STransferItem* NodeOf(Win::HTREEITEM hItem) const;
    // The child of the item whose text is sName, ignoring case; null when there is none.
    Win::HTREEITEM FindChild(Win::HTREEITEM hParent, const std::wstring& sName) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    // Inserts the children of the node below the item, folders first, each group in the
    // node's order; every new item gets the state given.
    void InsertChildren(const STransferItem& node, Win::HTREEITEM hParent, int nState);
    Win::HTREEITEM InsertNode(const STransferItem& node, Win::HTREEITEM hParent, int nState);
    int ImageOf(const STransferItem& node);
    void SetState(Win::HTREEITEM hItem, int nState);
    void TickTarget();
    void Collect(Win::HTREEITEM hItem);

    CTransferFilesGetter* m_pGetter;
    const STransferItem& m_source;
    std::wstring m_sTarget;
    std::wstring m_sCaption;
    CProjectUploadFilesTree m_treeCtrl{*this};
    Win::CImageList m_stateImages;
    Win::CImageList m_itemImages;
    std::map<Win::HICON, int> m_imageOf;
    // The nodes the items point to (their children left out); a deque keeps their addresses.
    std::deque<STransferItem> m_aNodes;
    std::vector<STransferItem> m_aResult;
};

} // namespace QM::Projectory
