#pragma once
// A tree control over the toolkit's tree widget: items with a text, an image of the control's
// image list and an item data word, children in the order given (a parent's children can be
// sorted by a callback), a state image before the item's image (check boxes the owner draws
// and toggles), expanding and collapsing with a notification that says whether the user or the
// program did it, hit testing, a caret item, and in-place label editing that starts
// with a chosen part of the label selected and ends with the new text or cancelled. The label
// the user types never becomes the item's text by itself: the owner decides. User-interface
// thread only.

#include "Win/Gui/Wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win
{

class CImageList;

struct TREEITEM__;
using HTREEITEM = TREEITEM__*;
// The parent to insert a top-level item under.
inline const HTREEITEM TVI_ROOT = nullptr;

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;

// Where a point lies on an item (HitTest's flags).
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;

class CTreeCtrl : public CWnd
{
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    bool CreateTree(CWnd* pParent, UINT nID, const RECT& rc, DWORD dwStyle);

    // The images items name by index; the list stays the caller's and must outlive the
    // control's use of it. Images added later are seen at the next insertion.
    void SetImageList(CImageList* pImages);
    // The state images: an item with a state image index above 0 shows that image of the list
    // before its own image. The list stays the caller's, as the item images do.
    void SetStateImageList(CImageList* pImages);
    bool SetItemStateImage(HTREEITEM hItem, int nState);
    // 0 when the item shows no state image.
    int GetItemStateImage(HTREEITEM hItem) const;
    // With a callback, every item's state image is the callback's answer for it, asked when the
    // item is drawn or hit-tested (as Windows asks a callback item for its image): an owner
    // whose states follow from a few marks (a ticked folder ticks all below it) changes them
    // without touching each item. An empty callback goes back to the items' own state images.
    // RedrawStateImages shows what the callback answers now.
    void SetStateImageCallback(std::function<int(HTREEITEM)> fnStateImage);
    void RedrawStateImages();

    // A new last child of hParent (TVI_ROOT: a top-level item).
    HTREEITEM InsertItem(const std::wstring& sText, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT);
    // Many new last children of hParent at once, in order, each with its text, image and item
    // data word: one change of the tree for all of them (thousands inserted one by one each
    // cost the view a change of its own). Their handles, in the same order.
    struct SNewItem
    {
        std::wstring sText;
        int nImage = -1;
        UINT_PTR nData = 0;
    };
    std::vector<HTREEITEM> InsertItems(const std::vector<SNewItem>& aItems, HTREEITEM hParent = TVI_ROOT);
    // Deletes the item with its subtree.
    bool DeleteItem(HTREEITEM hItem);
    void DeleteAllItems();
    int GetCount() const;

    std::wstring GetItemText(HTREEITEM hItem) const;
    bool SetItemText(HTREEITEM hItem, const std::wstring& sText);
    // The text shown while the pointer rests on the item; empty for none.
    bool SetItemToolTip(HTREEITEM hItem, const std::wstring& sTip);
    std::wstring GetItemToolTip(HTREEITEM hItem) const;
    bool SetItemData(HTREEITEM hItem, UINT_PTR nData);
    UINT_PTR GetItemData(HTREEITEM hItem) const;
    int GetItemImage(HTREEITEM hItem) const;
    bool SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);

    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    bool ItemHasChildren(HTREEITEM hItem) const;

    // Orders the item's children (TVI_ROOT: the top level) by fnLess on their item data words.
    void SortChildren(HTREEITEM hItem, const std::function<bool(UINT_PTR, UINT_PTR)>& fnLess);

    // The program's expanding or collapsing: OnItemExpanded says bByUser false.
    bool Expand(HTREEITEM hItem, UINT nCode);
    // TVIS_EXPANDED when the item is expanded.
    UINT GetItemState(HTREEITEM hItem, UINT nMask) const;

    // The item at the point (client coordinates), null when there is none.
    HTREEITEM HitTest(POINT pt) const;
    // The same, with where on the item the point lies (TVHT_ONITEMSTATEICON on its state image).
    HTREEITEM HitTest(POINT pt, UINT* pFlags) const;
    // The item's state image in client coordinates; empty when it shows none or is not shown.
    RECT GetStateImageRect(HTREEITEM hItem) const;
    // The item's row in client coordinates; empty for an item not shown.
    RECT GetItemRect(HTREEITEM hItem) const;

    // The caret item.
    HTREEITEM GetSelectedItem() const;
    bool SelectItem(HTREEITEM hItem);
    bool EnsureVisible(HTREEITEM hItem);

    // Starts editing the label; with nSelEnd > nSelStart those characters are selected, else
    // the control's own selection (the whole label). The end comes to OnEndLabelEdit after the
    // editor has closed.
    bool EditLabel(HTREEITEM hItem, int nSelStart = 0, int nSelEnd = 0);
    bool IsEditingLabel() const;
    // The label editor's text and selection while editing.
    std::wstring GetEditText() const;
    void GetEditSel(int& nStart, int& nEnd) const;
    // Ends the edit as Enter (keep) or Escape (cancel) would.
    void EndEditLabelNow(bool bCancel);

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

    // After an item expanded or collapsed; bByUser tells the user's action from Expand's.
    virtual void OnItemExpanded(HTREEITEM hItem, bool bExpanded, bool bByUser) {}
    // The label edit ended: the typed text, or null when it was cancelled.
    virtual void OnEndLabelEdit(HTREEITEM hItem, const std::wstring* pText) {}
    // The caret item changed, by the user or by SelectItem, as it does when the caret item is
    // deleted (null: none now). Told at once, inside the change.
    virtual void OnCaretItemChanged(HTREEITEM hItem) {}

public:
    struct SPrivate; // the control's state, known to its own helpers

private:
    std::unique_ptr<SPrivate> m_p;
};

} // namespace Win
