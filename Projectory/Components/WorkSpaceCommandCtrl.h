#pragma once
// What the two workspace quick lists share: the candidates (Item) and their source (CVectorImpl),
// the filtering list over them (CSpeedList, CWorkSpaceSpeedList), the edit box that types the
// filter and steers the list (CWorkSpaceEdit), and the modal dialog around both
// (CWorkSpaceCommandCtrl). The items reach the dialog once, while it initialises; every change
// of the typed text narrows the list at once, in the source's order.

#include "Kit/VirtualListCtrl.h"
#include "Win/Gui/Dialog.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CImageList;
struct HICON__;
using HICON = HICON__*;
} // namespace Win
namespace QM::SDK
{
class IApplication;
}

namespace QM::Projectory
{

// One candidate: the name shown in the first column (ordered and matched by), the path shown in
// the second, the index of the row's icon in the dialog's images, and a word the concrete list
// owns (the symbol list keeps its member record there).
struct Item
{
    std::wstring name;
    std::wstring path;
    int image = 0;
    std::intptr_t data = 0;
};

// The source of the items: the items in display order and pointers to them in the same order.
// NotifyItems hands copies of all of them to whoever listens to sigItemsReady.
class CVectorImpl
{
public:
    virtual ~CVectorImpl() = default;

    void NotifyItems();
    boost::signals2::signal<void(std::vector<Item>)> sigItemsReady;

    const std::vector<Item>& GetItems() const { return m_aItems; }

protected:
    // Sorts the items by name, case-insensitively by the locale's collation (not stably), and
    // points the pointer list at them.
    void SortByName();

    std::vector<Item> m_aItems;
    std::vector<Item*> m_aPointers;
};

// A list control over items: it draws the rows of the shown list on demand.
class CSpeedList : public Kit::CVirtualListCtrl
{
public:
    // Whether the item at nIndex of the full list passes the lower-cased filter.
    virtual bool IsMatch(const std::wstring& sFilter, int nIndex) = 0;
    virtual void SetItems(const std::vector<Item>& aItems) = 0;

    // Narrows the shown list to the items that pass the filter (lower-cased here), in the
    // source's order, and selects the topmost row in view.
    void Filter(const std::wstring& sText);
    // The item of the shown list at the row, null when there is none.
    const Item* GetShownItem(int nRow) const;
    int GetFullCount() const { return int(m_aFull.size()); }

protected:
    std::wstring GetRowText(int nItem, int nColumn) const override;
    int GetRowImage(int nItem) const override;

    std::vector<Item> m_aFull;
    std::vector<Item> m_aLowered;
    // The shown items as their indexes in the full list: narrowing fifty thousand rows then
    // copies and frees no texts.
    std::vector<int> m_aShown;
};

class CWorkSpaceSpeedList : public CSpeedList
{
public:
    // The lowered name contains the filter anywhere.
    bool IsMatch(const std::wstring& sFilter, int nIndex) override;
    void SetItems(const std::vector<Item>& aItems) override;
};

// The filter's edit box: Up and Down go to the list, so the selection moves while the typing
// stays here.
class CWorkSpaceEdit : public Win::CEdit
{
public:
    void SetList(Win::CWnd* pList) { m_pList = pList; }
    bool PreTranslateMessage(Win::MSG* pMsg) override;

private:
    Win::CWnd* m_pList = nullptr;
};

class CWorkSpaceCommandCtrl : public Win::CDialog
{
public:
    // The identifiers of template 2008's controls.
    static constexpr Win::UINT kListId = 2006;
    static constexpr Win::UINT kEditId = 2022;

    CWorkSpaceCommandCtrl(Win::CWnd* pParent, QM::SDK::IApplication* pApp);
    ~CWorkSpaceCommandCtrl() override;

    // Gives every item its icon's index, then the list.
    void OnSetItems(std::vector<Item> aItems);
    // Saves the column widths, then answers the selected item (null when none is selected).
    const Item* GetSelectedItem();

    boost::signals2::signal<void()> sigItemsRequested;
    int m_nValid = 10;

    CSpeedList* GetSpeedList() const { return m_pSpeedList.get(); }
    CWorkSpaceEdit* GetEdit() { return &m_edit; }
    Win::CImageList* GetImageList() const { return m_pImages.get(); }

protected:
    virtual void SetTitle() = 0;
    virtual void InsertColumns() = 0;
    virtual Win::HICON GetItemIcon(Item item) = 0;
    virtual std::wstring GetCtrlName() = 0;
    virtual std::unique_ptr<CWorkSpaceSpeedList> CreateSpeedList();

    // Makes the controls of template 2008 and attaches the speed list and the edit box.
    virtual void DoDataExchange();
    bool OnInitDialog() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    void OnFilterChanged();

    QM::SDK::IApplication* m_pApp;

private:
    void LoadWidths();
    void ApplyWidths();
    void SaveWidths();

    std::unique_ptr<CWorkSpaceSpeedList> m_pSpeedList;
    CWorkSpaceEdit m_edit;
    std::unique_ptr<Win::CImageList> m_pImages;
    // The icon handle each image was added for: a repeated icon reuses its image.
    std::vector<Win::HICON> m_aImageIcons;
    std::vector<int> m_aWidths;
};

// How a command runs a quick list: the source filled, the dialog made over the main frame's
// window, the two connected, the dialog run modally, then both gone.
void RunQuickList(CVectorImpl& source, std::unique_ptr<CWorkSpaceCommandCtrl> pDialog);

} // namespace QM::Projectory
