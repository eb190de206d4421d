#pragma once
// The HTML toolbar's pickers: "Color" writes a colour chosen in the host's colour dialog as
// "#rrggbb", "Table" an empty table of the size picked in a grid, "Special character" the entity
// of a character picked in a grid or behind one of its four tabs. The colour and character
// pickers also open for a range of the text (the extended menu, the HTML completion item), which
// the choice then replaces.

#include "Interface/Controls/IControlService.h"
#include "Interface/SyntaxParser/IRangePicker.h"
#include "Synx/Components/HtmlToolbar/HtmlCommands.h"
#include "Win/Gui/Gdi.h"

#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include <memory>
#include <vector>

namespace QM::SDK
{
class IMainFrame;
class IToolBar;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class IObjectInterpreter;

// Where the toolbar stands, for the pickers that open under their buttons; cleared when the
// toolbar goes with the main frame, while the commands may still live in the command storage.
struct SHtmlToolbarPlace
{
    QM::SDK::IToolBar* pToolBar = nullptr;
    QM::SDK::IMainFrame* pFrame = nullptr;
};

class CColorHTCommand : public CHTCommandBase, public IRangePicker, public boost::signals2::trackable
{
public:
    CColorHTCommand(QM::SDK::IApplication* pApplication, std::shared_ptr<SHtmlToolbarPlace> pPlace,
                    const std::wstring& sCaption, Win::HICON hIcon);
    ~CColorHTCommand() override;

    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CColorHTCommand"; }
    // The colour under the range's end (or red) is offered; the choice replaces the range. The
    // point is in the main window's client coordinates, as the extended menu and the completion
    // item give it.
    void OpenForRange(int x, int y, int nFromX, int nFromY, int nToX, int nToY) override;

    virtual void FillGrid() {}
    void InsertColor(Win::COLORREF cr);
    // "#" and the red, green and blue components as two lower-case hexadecimal digits each.
    static std::wstring ColorText(Win::COLORREF cr);

    bool IsPopupOpen() const;
    virtual void ClosePopup();
    // Closes the pop-up once the event being handled is over: a choice is made by a click in a
    // grid inside it, whose window must not go while it handles that click.
    void ClosePopupLater();
    Controls::IPopupWindow* GetPopup() const { return m_pPopup; }

protected:
    IObjectInterpreter* Interpreter() const;
    // The main window, where the pop-ups open.
    Win::CWnd* MainWnd() const;
    // The rectangle of this command's toolbar button in the main window's client coordinates;
    // false when the toolbar is gone or shows no such button.
    bool ButtonRect(Win::RECT& rc) const;
    // The range a choice replaces: the pending range when one was given, else the object the
    // interpreter finds of that kind at the selection, else the selection.
    QM::Base::CTextRange Target(QM::Editor::IViewEdit* pView, int nKind) const;
    // One undo step replacing the target by the text, the caret after it, unless the text there
    // may not be edited. False when nothing was written.
    bool Write(QM::Editor::IViewEdit* pView, const QM::Base::CTextRange& target, const std::wstring& sText);

    std::shared_ptr<SHtmlToolbarPlace> m_pPlace;
    Controls::IPopupWindow* m_pPopup = nullptr;
    Controls::IImageGrid* m_pGrid = nullptr;
    Controls::IButton* m_pButton = nullptr;
    Controls::IColorPickCtrl* m_pColorPick = nullptr;
    Win::POINT m_ptPending{0, 0};
    QM::Base::CTextRange m_pending;
    // Tells a close posted for later that the command is gone.
    std::shared_ptr<bool> m_pLife = std::make_shared<bool>(true);
};

class CTableHTCommand : public CColorHTCommand
{
public:
    static constexpr int kColumns = 5;
    static constexpr int kRows = 4;

    CTableHTCommand(QM::SDK::IApplication* pApplication, std::shared_ptr<SHtmlToolbarPlace> pPlace,
                    const std::wstring& sCaption, Win::HICON hIcon);

    void Execute(int) override;
    void FillGrid() override;
    void OpenForRange(int, int, int, int, int, int) override {}
    // A table of nRow + 1 rows of nColumn + 1 cells at the caret, the caret in its first cell.
    void InsertTable(int nColumn, int nRow);
    static std::wstring TableText(int nColumn, int nRow);

    Controls::IImageGrid* GetGrid() const { return m_pGrid; }
};

// A grid of the characters of one interpreter group.
class CSpecCharGrid
{
public:
    CSpecCharGrid(Controls::IControlService* pService, IObjectInterpreter* pInterpreter);
    ~CSpecCharGrid();
    CSpecCharGrid(const CSpecCharGrid&) = delete;
    CSpecCharGrid& operator=(const CSpecCharGrid&) = delete;

    // A character was chosen: its entity text and its code.
    boost::signals2::signal<void(const std::wstring&, int)> sigCharChosen;

    void Fill(int nGroup);
    void Layout(int cx, int cy, int nRows, int nColumns);
    bool CreateGridWindow(Win::CWnd* pParent, const Win::RECT& rect);
    std::wstring EntityText(int nIndex) const;
    int CodeAt(int nIndex) const;
    int Count() const { return int(m_aCodes.size()); }
    Controls::IImageGrid* GetGrid() const { return m_pGrid; }
    Win::CFont& CellFont() { return m_cellFont; }

private:
    Controls::IImageGrid* m_pGrid;
    std::vector<int> m_aCodes;
    IObjectInterpreter* m_pInterpreter;
    Win::CFont m_font;
    Win::CFont m_cellFont;
};

// One of the special-character picker's drop-down tabs: a group behind its own pop-up.
class CSpecPopupTab : public boost::signals2::trackable
{
public:
    CSpecPopupTab(Controls::IControlService* pService, IObjectInterpreter* pInterpreter, int nGroup,
                  const std::wstring& sCaption, Controls::IPopupWindow* pPickerPopup);
    ~CSpecPopupTab();
    CSpecPopupTab(const CSpecPopupTab&) = delete;
    CSpecPopupTab& operator=(const CSpecPopupTab&) = delete;

    // Fills the tab's grid with its group; once, before the tab is first placed: the entity
    // tables are read then, not while the toolbar is built at start.
    void Fill();
    // Creates the drop-down control at rcControl in the picker's pop-up; the tab's pop-up opens
    // beside it, in pMainWnd.
    void Place(const Win::RECT& rcControl, Win::CWnd* pMainWnd);
    void ClosePopup();
    bool IsPopupOpen() const;
    // The tab's pop-up rectangle for a control rectangle, both in the picker's client coordinates.
    static Win::RECT PopupRect(const Win::RECT& rcControl, int nCount);

    CSpecCharGrid& GetGrid() { return m_grid; }
    Controls::IPopupWindow* GetPopup() const { return m_pPopup; }
    Controls::IPopupWndController* GetController() const { return m_pController; }
    int GetCount() const { return m_nCount; }
    const std::wstring& GetCaption() const { return m_sCaption; }

private:
    void OnPopupShown();

    CSpecCharGrid m_grid;
    Controls::IPopupWndController* m_pController = nullptr;
    Controls::IPopupWindow* m_pPopup = nullptr;
    Controls::IPopupWindow* m_pPickerPopup;
    std::wstring m_sCaption;
    int m_nGroup;
    int m_nCount = 0;
    bool m_bFilled = false;
};

class CSpecCharHTCommand : public CColorHTCommand
{
public:
    CSpecCharHTCommand(QM::SDK::IApplication* pApplication, std::shared_ptr<SHtmlToolbarPlace> pPlace,
                       const std::wstring& sCaption, Win::HICON hIcon);
    ~CSpecCharHTCommand() override;

    void Execute(int) override;
    void FillGrid() override;
    void OpenForRange(int x, int y, int nFromX, int nFromY, int nToX, int nToY) override;
    void OnCharChosen(const std::wstring& sEntity, int nCode);
    // The tabs' pop-ups go with the picker's.
    void ClosePopup() override;

    CSpecCharGrid& GetMainGrid()
    {
        FillOnce();
        return *m_pMain;
    }
    CSpecPopupTab& GetTab(int i)
    {
        FillOnce();
        return *m_aTabs[std::size_t(i)];
    }

private:
    // The grids and tabs are made and filled when the picker first opens: their characters come
    // from the entity tables, which nothing else at start needs.
    void FillOnce();
    // The picker's windows at (x, y) of the main window: the grid and the four tabs below it.
    void OpenAt(const Win::RECT& rcPopup, int nGridRight, int nTabRight);

    std::unique_ptr<CSpecCharGrid> m_pMain;
    std::vector<std::unique_ptr<CSpecPopupTab>> m_aTabs;
    bool m_bFilled = false;
};

} // namespace QM::SyntaxParser
