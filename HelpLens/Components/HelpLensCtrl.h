#pragma once
// The help pane ("Dynamic Help"): a tree whose group "Help" lists the pages found for the symbol
// at the caret; a click on a page opens it, a click on the group folds or unfolds it.

#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/SDK/IBarWnd.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/TreeCtrl.h"

#include <string>
#include <vector>

namespace QM::DynHelp
{

// Opens a help page with the desktop's browser when its address is one we hand over: an http or
// https address, or a file address below the program's Data/ folder. Anything else (an empty
// address, another scheme, a text that looks like a command) shows "Cannot get help link" and
// opens nothing. False when nothing was opened.
bool OpenHelpPage(const std::wstring& sAddress);
// Whether OpenHelpPage would hand the address over.
bool IsOpenableHelpAddress(const std::wstring& sAddress);

class CHelpLensCtrl : public Win::CTreeCtrl, public QM::SDK::IBarWnd, public IHelpLensCtrl
{
public:
    // Item images, bitmap 40000 of the module: a page, a closed group, a selected page, an open
    // group.
    static constexpr Win::UINT kImagesId = 40000;
    enum EImage
    {
        kTopic = 0,
        kGroupClosed = 1,
        kTopicSelected = 2,
        kGroupOpen = 3
    };

    CHelpLensCtrl() = default;
    ~CHelpLensCtrl() override = default;
    CHelpLensCtrl(const CHelpLensCtrl&) = delete;
    CHelpLensCtrl& operator=(const CHelpLensCtrl&) = delete;

    // IBarWnd and IHelpLensCtrl: the component owns the pane, so Release does nothing.
    void Release() override {}
    using Win::CTreeCtrl::Create;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    Win::HTREEITEM InsertTopicItem(const std::wstring& sText, Win::HTREEITEM hParent, Win::HTREEITEM hAfter,
                                   std::uintptr_t nData) override;
    Win::HTREEITEM InsertGroupItem(const std::wstring& sText, Win::HTREEITEM hParent, Win::HTREEITEM hAfter) override;
    void DeleteItem(Win::HTREEITEM hItem) override;
    void DeleteChildren(Win::HTREEITEM hItem) override;

    // Replaces the pages under "Help" by these, in order.
    void ShowTopics(const std::vector<SHelpPage>& aPages);
    const std::vector<SHelpPage>& GetPages() const { return m_aPages; }
    Win::HTREEITEM GetRootGroup() const { return m_hRoot; }
    const Win::CImageList& GetImages() const { return m_images; }
    // What a click on the item does: a group folds or unfolds, a page opens.
    void ClickItem(Win::HTREEITEM hItem);

protected:
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;

private:
    Win::CImageList m_images;
    std::vector<SHelpPage> m_aPages;
    Win::HTREEITEM m_hRoot = nullptr;
};

} // namespace QM::DynHelp
