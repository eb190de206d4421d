#pragma once
// The buttons of a toolbar that are more than a command: a drop-down list of commands, a combo
// box, an edit box and a text. Combo and edit boxes are windows of their own inside the bar;
// their handler (Kit/ToolBar.h) hears their messages and notifications.

#include "Kit/ToolBar.h"
#include "Win/Gui/Dialog.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMenu;

namespace Kit
{

// A button with a drop-down list of entries, each sending its own command. A button with
// identifier 0 only opens the list; otherwise a click runs its own command and the arrow
// opens the list.
class CToolBarMenuButton : public CToolBarButton
{
public:
    struct SEntry
    {
        Win::UINT nID = 0; // 0 with an empty text: a separator
        int nImage = -1;
        std::wstring sText;
        Win::UINT nStyle = 0;
        bool bUserButton = false;
    };

    explicit CToolBarMenuButton(Win::UINT nID = 0, int nImage = -1, const std::wstring& sText = {},
                                bool bUserButton = false);

    // nPos -1 (or past the end) appends.
    void InsertEntry(const SEntry& entry, int nPos = -1);
    void RemoveAllEntries();
    const std::vector<SEntry>& GetEntries() const { return m_aEntries; }

    // Layer code: the list as it shows when the button drops it down (rebuilt each time).
    QMenu* GetMenu() const { return m_pMenu; }

protected:
    std::unique_ptr<CToolBarButton> CreateEmpty() const override;
    void CopyFrom(const CToolBarButton& src) override;
    QWidget* CreateButtonWidget(CToolBar* pBar, QWidget* pParent) override;
    void DestroyButtonWidget() override;

private:
    void FillMenu();

    std::vector<SEntry> m_aEntries;
    QMenu* m_pMenu = nullptr;
};

// A combo box. Its items live with the button, so a copy keeps them; its window exists while
// the button is in a bar.
class CToolBarComboBoxButton : public CToolBarButton
{
public:
    static constexpr int kDefaultDropDownHeight = 150;

    explicit CToolBarComboBoxButton(Win::UINT nID = 0, int nImage = -1,
                                    Win::DWORD dwStyle = Win::CBS_DROPDOWN, int nWidth = 150);
    ~CToolBarComboBoxButton() override;

    Win::DWORD GetComboStyle() const { return m_dwComboStyle; }
    int GetWidth() const { return m_nWidth; }
    void SetDropDownHeight(int nHeight) { m_nDropDownHeight = nHeight; }
    int GetDropDownHeight() const { return m_nDropDownHeight; }

    // Items: AddItem does not add a text that is there already (case-insensitive) and answers
    // that item's index; the first item added becomes the shown text.
    int AddItem(const std::wstring& sText, Win::UINT_PTR nData = 0);
    int FindItem(const std::wstring& sText) const; // case-insensitive; -1 when none
    // Inserts the text before nIndex (-1 or past the end: at the end), also when the list holds
    // it already. The item's index.
    int InsertItem(int nIndex, const std::wstring& sText, Win::UINT_PTR nData = 0);
    bool SelectItem(int nIndex);
    void RemoveAllItems();
    int GetCount() const { return int(m_aItems.size()); }
    std::wstring GetItem(int nIndex) const;
    Win::UINT_PTR GetItemData(int nIndex) const;

    // The shown text (the edit part's for editable boxes).
    std::wstring GetContents() const;
    void SetContents(const std::wstring& sText);
    // The combo box window (and its edit part, which has no window of its own here).
    Win::CComboBox* GetComboBox() const;
    bool HasFocus() const;
    bool EditHasFocus() const;
    // True when the shown text, in the control's font, is wider than the control's text area.
    bool IsTextClipped() const;
    // Reports a completed selection (CBN_SELENDOK) as the user's choice would.
    void NotifySelection();
    void SetNoToolTip(bool bNoToolTip);
    bool IsNoToolTip() const { return m_bNoToolTip; }

protected:
    std::unique_ptr<CToolBarButton> CreateEmpty() const override;
    void CopyFrom(const CToolBarButton& src) override;
    QWidget* CreateButtonWidget(CToolBar* pBar, QWidget* pParent) override;
    void DestroyButtonWidget() override;
    void UpdateButtonWidget() override;
    void OnMove() override;
    bool OnControlCommand(Win::UINT nCode, Win::CWnd* pControl) override;

private:
    class CComboCtrl;
    friend class CComboCtrl;

    Win::DWORD m_dwComboStyle;
    int m_nWidth;
    int m_nDropDownHeight = kDefaultDropDownHeight;
    bool m_bNoToolTip = false;
    std::vector<std::pair<std::wstring, Win::UINT_PTR>> m_aItems;
    int m_nSelected = -1;
    std::wstring m_sText;
    std::unique_ptr<CComboCtrl> m_pCombo;
};

// An edit box. Every key-down that reaches it and every change of its text (EN_UPDATE) is
// reported to the handler; Tab moves the focus on in the bar, Escape gives it to the frame,
// and the clipboard keys work in the box even where the frame has them as shortcuts.
class CToolBarEditBoxButton : public CToolBarButton
{
public:
    explicit CToolBarEditBoxButton(Win::UINT nID = 0, int nImage = -1,
                                   Win::DWORD dwStyle = Win::ES_AUTOHSCROLL, int nWidth = 150);
    ~CToolBarEditBoxButton() override;

    Win::DWORD GetEditStyle() const { return m_dwEditStyle; }
    int GetWidth() const { return m_nWidth; }
    std::wstring GetContents() const;
    void SetContents(const std::wstring& sText, bool bSelectAll = false);
    Win::CEdit* GetEditBox() const;
    bool HasFocus() const;
    void SetFocus();
    // Fills the box with the colour instead of its normal background; CLR_NONE restores it.
    void SetBackgroundColor(Win::COLORREF cr);
    Win::COLORREF GetBackgroundColor() const { return m_crBack; }

protected:
    std::unique_ptr<CToolBarButton> CreateEmpty() const override;
    void CopyFrom(const CToolBarButton& src) override;
    QWidget* CreateButtonWidget(CToolBar* pBar, QWidget* pParent) override;
    void DestroyButtonWidget() override;
    void OnMove() override;
    bool OnControlCommand(Win::UINT nCode, Win::CWnd* pControl) override;

private:
    class CEditCtrl;
    friend class CEditCtrl;
    void ApplyBackground();

    Win::DWORD m_dwEditStyle;
    int m_nWidth;
    std::wstring m_sText;
    Win::COLORREF m_crBack = Win::CLR_NONE;
    std::unique_ptr<CEditCtrl> m_pEdit;
};

// A text shown as it is (no mnemonic).
class CToolBarLabel : public CToolBarButton
{
public:
    explicit CToolBarLabel(Win::UINT nID = 0, const std::wstring& sText = {});

protected:
    std::unique_ptr<CToolBarButton> CreateEmpty() const override;
    QWidget* CreateButtonWidget(CToolBar* pBar, QWidget* pParent) override;
    void UpdateButtonWidget() override;
};

} // namespace Kit
