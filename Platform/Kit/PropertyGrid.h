#pragma once
// The kit's property grid: rows of named values under group captions, with an
// in-place editor in the value column and an optional description area below.
//
// The grid asks its rows for everything it shows and tells them what the user
// did; it keeps no values of its own. A row is one of three kinds: a check box
// (toggled by a click in its square or by Space; never an in-place editor), a
// number (an editor that accepts digits only) or a text (an editor, or a
// drop-down of items, optionally masked with a password character and with a
// "..." browse button at the right end of the value).
//
// User-interface thread only.

#include "Win/Gui/Wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace Kit
{

class CPropertyGrid;

class IPropertyRow
{
public:
    enum class EKind
    {
        Check,
        Number,
        Text
    };

    // The grid owns its rows and destroys them when it removes them.
    virtual ~IPropertyRow() = default;

    virtual EKind GetKind() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual std::wstring GetDescription() const = 0;
    // The value as the row holds it (not masked).
    virtual std::wstring GetValueText() const = 0;
    virtual bool IsChecked() const { return false; }
    // Whether the value can be typed into (an editable drop-down can).
    virtual bool CanType() const { return true; }
    virtual std::vector<std::wstring> GetItems() const { return {}; }
    // 0: shown plainly; otherwise the value shows as this character repeated and is typed hidden.
    virtual wchar_t GetPasswordChar() const { return 0; }
    virtual bool HasBrowseButton() const { return false; }

    // The in-place editor ended with this text.
    virtual void OnEdited(const std::wstring& sText) = 0;
    // A click in the check square, or Space, on a check row.
    virtual void OnToggle() {}
    // The "..." button was pressed.
    virtual void OnBrowse() {}
    // A key pressed while the row is selected (virtual-key code, modifiers 1 Shift, 2 Ctrl,
    // 4 Alt); true when the row handled it.
    virtual bool OnKey(Win::UINT nVk, int nModifiers) { return false; }

protected:
    // The grid the row is in; null before it is added.
    CPropertyGrid* GetGrid() const { return m_pGrid; }

private:
    friend class CPropertyGrid;
    CPropertyGrid* m_pGrid = nullptr;
};

class CPropertyGrid : public Win::CWnd
{
public:
    CPropertyGrid();
    ~CPropertyGrid() override;

    // bHeader: column captions ("Property", "Value") above the rows; bDescription: the
    // selected row's description below them.
    bool CreateGrid(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rc, Win::DWORD dwStyle, bool bHeader,
                    bool bDescription);

    // A group caption row; returns its index.
    int AddGroup(const std::wstring& sCaption);
    // Adds the row under the group and takes it over; false (the row untouched) when the row
    // is already in the grid or the group does not exist.
    bool AddRow(int nGroup, std::unique_ptr<IPropertyRow> pRow);
    // Removes and destroys every group and row.
    void RemoveAll();
    void ExpandAll();
    // Draws the row again from what it answers now.
    void RefreshRow(IPropertyRow* pRow);

    int GetGroupCount() const;
    std::wstring GetGroupCaption(int nGroup) const;
    bool IsGroupExpanded(int nGroup) const;
    std::vector<IPropertyRow*> GetRows(int nGroup) const;

    void SelectRow(IPropertyRow* pRow);
    IPropertyRow* GetSelectedRow() const;
    std::wstring GetDescriptionText() const;
    // The value text as the grid draws it (masked for password rows) and whether it is drawn
    // grey (a row that cannot be typed into and has no items).
    std::wstring GetShownText(IPropertyRow* pRow) const;
    bool IsShownGrey(IPropertyRow* pRow) const;

    // As the user does it. Each selects the row first.
    // Opens the in-place editor, replaces its text and ends the edit; false when the row has
    // no editor (a check row) or cannot be typed into and sText is not one of its items.
    bool EditRow(IPropertyRow* pRow, const std::wstring& sText);
    // Opens the in-place editor and reports whether it hides what is typed; false without one.
    bool IsEditorMasked(IPropertyRow* pRow);
    // A click on the value at x pixels from the value column's left edge (-1: in the middle).
    void ClickValue(IPropertyRow* pRow, int x = -1);
    // Presses the row's "..." button; false when it has none.
    bool PressBrowse(IPropertyRow* pRow);
    // A key pressed on the grid while the row is selected.
    void PressKey(IPropertyRow* pRow, Win::UINT nVk, int nModifiers = 0);

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    struct SPrivate;
    std::unique_ptr<SPrivate> m_p;
    friend class CPropertyGridDelegate;
};

} // namespace Kit
