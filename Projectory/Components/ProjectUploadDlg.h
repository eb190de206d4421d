#pragma once
// The dialog "Upload" / "Download": a tree of the project's local or remote entries with a
// check box on every item. Folders are listed when they are opened; a click on a box ticks or
// unticks the item with everything below it and sums the state up to its ancestors (ticked when
// all children are, partly ticked when some are). OK collects the ticked and partly ticked
// items, listing unopened ticked folders whole, or, where the getter expands them when the
// transfer starts, handing over a ticked folder as one entry for all below it.
//
// A click costs the depth of the item, not the size of what lies below it: it marks the item
// with the click's number, and an item shows the mark of the newest marked item among itself
// and its ancestors (a folder's own state being the sum of its children's once one of them
// changed). The sums are kept as counts of ticked and partly ticked children, so summing up is
// a step per ancestor; the tree asks the dialog for each item's box as it draws it.

#include "Projectory/Components/ProjectTransfer.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/TreeCtrl.h"

#include <cstdint>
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
    // The item's box as the tree shows it: kTicked, kPartlyTicked, kUnticked (0 for a
    // placeholder).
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
    // An item's node with its marks: the state set by the newest click on it or above it
    // (nMark, with the click's number), the state it shows while that click is the newest
    // (nShown: the mark, or the sum of its children once one changed), and the counts of its
    // listed children and of those ticked and partly ticked.
    struct SNode
    {
        STransferItem item;
        SNode* pParent = nullptr;
        int nMark = kUnticked;
        int nShown = kUnticked;
        std::uint64_t nStamp = 0;
        long long nChildren = 0;
        long long nTicked = 0;
        long long nPartly = 0;
    };

    // Inserts the children of the node below the item, folders first, each group in the
    // node's order.
    void InsertChildren(const STransferItem& node, Win::HTREEITEM hParent);
    Win::HTREEITEM InsertNode(const STransferItem& node, Win::HTREEITEM hParent);
    int ImageOf(const STransferItem& node);
    SNode* NodeAt(Win::HTREEITEM hItem) const;
    int ShownState(const SNode* pNode) const;
    // Gives the node and its ancestors the marks they show, so that their counts hold.
    void Settle(SNode* pNode);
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
    std::deque<SNode> m_aNodes;
    std::uint64_t m_nClicks = 0;
    std::vector<STransferItem> m_aResult;
};

} // namespace QM::Projectory
