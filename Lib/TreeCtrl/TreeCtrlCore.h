#pragma once
// The window side of the owner-drawn tree control: columns, node states
// (expanded, visible, row rectangle, colour), layout, painting, the mouse,
// the keyboard and in-place editing. It sees nodes as opaque handles and
// asks its subclass (CscTreeCtrl<T, Adapter>) for their structure and texts,
// and tells it what the user did; the template turns that into adapter calls
// and requests to the tree.

#include "Lib/controls/OFCtrl.h"
#include "Lib/controls/ToolTipchik.h"
#include "Lib/controls/TreeEdit.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Image.h"

#include <boost/signals2/trackable.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CDC;
}

// Creation flags.
constexpr unsigned TCF_EDITABLE = 0x001;
constexpr unsigned TCF_ICONS = 0x002;
constexpr unsigned TCF_NOOFFSET = 0x004;
constexpr unsigned TCF_NOHEADER = 0x008;
constexpr unsigned TCF_GREYBOXES = 0x010;
constexpr unsigned TCF_HSCROLL = 0x020;
constexpr unsigned TCF_NOSELECTION = 0x040;
constexpr unsigned TCF_BORDER = 0x080;
constexpr unsigned TCF_KEYCLICK = 0x100;
constexpr unsigned TCF_SOLIDLINES = 0x200;
constexpr unsigned TCF_ROWLINES = 0x400;
constexpr unsigned TCF_NOLINES = 0x800;

// Draws into a target context: fills the rectangle with the background first. The toolkit
// behind the layer buffers every paint already, so the drawing goes straight to the target.
class CMemDC
{
public:
    CMemDC(Win::CDC* pDC, const Win::RECT* pRect, Win::COLORREF crBack);
    Win::CDC* operator->() const { return m_pDC; }
    Win::CDC* Get() const { return m_pDC; }

private:
    Win::CDC* m_pDC;
};

class CTreeCtrlCore : public boost::signals2::trackable
{
public:
    using HNODE = void*;

    struct SColumn
    {
        Win::UINT nFormat = 0;
        std::wstring sCaption;
        int nWidth = -1;
        bool bEditable = false;
        bool bBold = false;
        bool bLink = false;
        Win::COLORREF crLink = Win::RGB(0, 0, 255);
    };
    static constexpr int kMaxColumns = 20;

    CTreeCtrlCore();
    virtual ~CTreeCtrlCore();
    CTreeCtrlCore(const CTreeCtrlCore&) = delete;
    CTreeCtrlCore& operator=(const CTreeCtrlCore&) = delete;

    virtual void DrawFrameRect(Win::CDC* pDC, Win::RECT rc, Win::COLORREF cr1, Win::COLORREF cr2);
    virtual void DrawBorder(Win::CDC* pDC);
    virtual void OnPaint(Win::CDC* pDC, Win::RECT rcClient);

    void Move(int x, int y, int cx, int cy);
    // mode 0 toggles, 1 collapses, 2 expands.
    void ExpandHandle(HNODE hNode, int nMode);
    void SelectHandle(HNODE hNode);
    // what: bit 2 the selected node, bit 1 every node at depth, bit 4 every node, bit 8 every
    // node the adapter calls expandable (always expanded).
    void ExpandNodes(int nWhat, int nMode, int nDepth = 0);

    // While off, changes to the tree and to row colours only mark the layout outdated; turning
    // it back on lays the rows out and repaints once, what changed while it was off, if anything
    // did. A window that changes thousands of rows in one go would otherwise repaint after each.
    void SetRedraw(bool bRedraw);
    bool IsRedrawOn() const { return m_nRedrawOff == 0; }

    void SetTextColor(Win::COLORREF cr) { m_crText = cr; }
    Win::COLORREF GetTextColor() const { return m_crText; }
    void SetNodeColor(HNODE hNode, Win::COLORREF cr);
    int GetColumnCount() const { return m_nColumns; }
    SColumn& Column(int n) { return m_aColumns[std::size_t(n)]; }
    const SColumn& Column(int n) const { return m_aColumns[std::size_t(n)]; }
    int GetRowHeight() const { return m_nRowHeight; }
    unsigned GetFlags() const { return m_nFlags; }
    COFCtrl& GetWnd() { return m_wnd; }
    void DeleteFonts();

    HNODE GetSelectedHandle() const { return m_hSelected; }
    Win::COLORREF GetNodeColor(HNODE hNode) const;
    // The expanded nodes, in pre-order, hidden ones under a collapsed ancestor included.
    std::vector<HNODE> GetExpandedHandles() const;
    bool IsExpanded(HNODE hNode) const;
    bool IsVisible(HNODE hNode) const;
    bool HasState(HNODE hNode) const { return m_states.count(hNode) != 0; }
    // The rows of the last layout, from the scroll position down.
    std::vector<HNODE> GetVisibleRows();
    // The cell rectangle of a node and column, in client coordinates.
    Win::RECT GetCellRect(HNODE hNode, int nColumn);
    // The expand box of a node with children (empty for a leaf).
    Win::RECT GetExpandBox(HNODE hNode);
    // The node and column under a point; null when none.
    HNODE HitTest(Win::POINT pt, int* pnColumn);
    // The in-place editor while one is open, else null.
    CTreeEdit* GetEditor() { return m_pEditor && m_pEditor->IsWindow() ? m_pEditor.get() : nullptr; }
    // Ends an open edit: commits (bAccept) or drops it.
    void EndEdit(bool bAccept);
    // Opens the editor over the selected node's cell (or the new row, for a null node). Over a
    // column that is not editable the editor only shows the text, to select and copy from, and
    // its end changes nothing.
    void StartEdit(HNODE hNode, int nColumn);
    bool IsEditingNewRow() const { return m_bNewRow; }
    // Moves the selection off the selected node, to the next shown node outside its subtree, else
    // the shown node before it, else none, and then asks for the node to be erased. Nothing
    // without a selection.
    void EraseSelected();

    // Input, as the window's signals deliver it (tests call them the same way).
    void OnLButtonDown(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnMouseMove(int nFlags, int x, int y);
    void OnKeyDown(int nKey);
    void OnScrolled(int nPosition);

    // Column widths from the client width (run on create, move and layout).
    void ComputeColumnWidths();
    // Marks the layout outdated and redraws.
    void Invalidate();
    // Asks the window to paint, through the event loop, the rows that show otherwise than they
    // were last painted (all of it when its size, columns or scroll position changed): a change
    // that shows nothing new paints nothing.
    void Redraw();

protected:
    // Window creation with the captions (the column count is the number of captions).
    bool CreateCore(const std::vector<std::wstring>& aCaptions, unsigned nFlags, Win::DWORD dwStyle,
                    const Win::RECT& rc, Win::CWnd* pParent);
    void SetCaptions(const std::vector<std::wstring>& aCaptions);
    // Makes a state for every node of the tree that has none and computes visibility.
    void SyncStates();
    void ConnectWindow();

    // The tree, as handles.
    virtual HNODE FirstTop() const = 0;
    virtual HNODE NextSibling(HNODE h) const = 0;
    virtual HNODE PrevSibling(HNODE h) const = 0;
    virtual HNODE FirstChild(HNODE h) const = 0;
    virtual HNODE Parent(HNODE h) const = 0;
    // The adapter, as handles.
    virtual std::vector<std::wstring> Texts(HNODE h) = 0;
    virtual void IsBold(HNODE h, int nColumn, bool* pbBold) = 0;
    virtual Win::HICON Icon(HNODE h, bool bExpanded) = 0;
    virtual bool Expandable(HNODE h) = 0;
    virtual void ItemClick(HNODE h, int nColumn) = 0;
    virtual void LinkClick(HNODE h, int nColumn) = 0;
    virtual void DblClick(HNODE h, int nColumn) = 0;
    // Whether a double-click opens or closes the row before DblClick.
    virtual bool DblClickExpands(HNODE h) { return true; }
    virtual void SelChanged(HNODE h) = 0;
    virtual void LinkCursor(HNODE h) = 0;
    virtual void ContextMenu(HNODE h, int nColumn, int x, int y) = 0;
    virtual void Copy(HNODE h) = 0;
    virtual bool Key(HNODE h, unsigned nKey) = 0;
    // An edit ended with the text: the adapter's OnEndEdit, else a replaced value.
    virtual void CommitEdit(HNODE h, const std::wstring& sText, int nColumn) = 0;
    // A new top-level node from the text of the first column.
    virtual void CommitNewRow(const std::wstring& sText) = 0;
    virtual void RequestErase(HNODE h) = 0;
    // Before a node expands or collapses (nMode as ExpandHandle takes it): the owner may still
    // change its children, which the new state then takes into account.
    virtual void Expanding(HNODE h, int nMode) {}

    // Tree notifications.
    void NodeErasing(HNODE h, int nAll);
    void NodeInserted(HNODE h);
    void NodeChanged(HNODE h);

private:
    struct SNodeState
    {
        bool bExpanded = false;
        bool bVisible = false;
        Win::RECT rcRow{};
        Win::COLORREF crText = Win::RGB(0, 0, 0);
    };

    int Depth(HNODE h) const;
    // The node after h in pre-order; bDescend false skips h's children.
    HNODE NextInPreOrder(HNODE h, bool bDescend) const;
    bool HasChildren(HNODE h) const { return FirstChild(h) != nullptr; }
    void UpdateVisibility(HNODE hFirst, bool bParentVisible);
    void Layout();
    void UpdateScrollBars();
    int HeaderHeight() const;
    int FirstLevelOffset() const;
    void EnsureSelectedVisible();
    void MoveSelection(HNODE hNew);
    std::vector<HNODE> AllVisibleNodes() const;
    void DrawRow(Win::CDC* pDC, HNODE h, const Win::RECT& rcClient);
    void DrawHeader(Win::CDC* pDC, const Win::RECT& rcClient);

    // What a row of the last paint showed, everything DrawRow draws it from.
    // Which node it was does not count: an entry made again as it was shows as it did.
    struct SPaintedRow
    {
        int nDepth = 0;
        std::vector<std::wstring> aTexts;
        std::vector<bool> aBold;
        Win::HICON hIcon = nullptr;
        bool bExpanded = false;
        bool bChildren = false;
        bool bSelected = false;
        Win::COLORREF crText = 0;
        // Whether the node and each of its ancestors has a next sibling (the lines drawn).
        std::vector<bool> aLines;
        bool operator==(const SPaintedRow&) const = default;
    };
    // What the whole of the last paint depended on besides its rows.
    struct SPaintedFrame
    {
        Win::RECT rcClient{};
        std::vector<int> aWidths;
        int nHPos = 0;
        int nColumns = 0;
        // A header's column lines reach down to the last row.
        std::size_t nRows = 0;
        Win::COLORREF crText = 0;
        // Each column's format, bold, link and link colour.
        std::vector<unsigned long long> aLooks;
        bool operator==(const SPaintedFrame& b) const
        {
            return rcClient.left == b.rcClient.left && rcClient.top == b.rcClient.top &&
                   rcClient.right == b.rcClient.right && rcClient.bottom == b.rcClient.bottom &&
                   aWidths == b.aWidths && nHPos == b.nHPos && nColumns == b.nColumns && nRows == b.nRows &&
                   crText == b.crText && aLooks == b.aLooks;
        }
    };
    SPaintedRow PaintedRow(HNODE h);
    // Before a node goes (null: every node) with redraw on.
    void RepaintFromErased(HNODE h);
    SPaintedFrame PaintedFrame();

    std::vector<SColumn> m_aColumns;
    int m_nColumns = 1;
    int m_nRowHeight = 16;
    Win::COLORREF m_crBack = Win::RGB(255, 255, 255);
    Win::COLORREF m_crText = Win::RGB(0, 0, 0);
    int m_nEditedColumn = 0;
    Win::CFont m_fontRow;
    Win::CFont m_fontBold;
    Win::CFont m_fontLink;
    // A link cell whose adapter says it is not bold.
    Win::CFont m_fontLinkPlain;
    Win::CFont m_fontEditor;
    CToolTipchik m_tip;
    bool m_bResizing = false;
    int m_nResizeColumn = -1;
    int m_nLastX = 0;
    HNODE m_hSelected = nullptr;
    HNODE m_hEdited = nullptr;
    bool m_bNewRow = false;
    std::map<HNODE, SNodeState> m_states;
    std::unique_ptr<CTreeEdit> m_pEditor;
    std::vector<HNODE> m_aRows;
    unsigned m_nFlags = 0;
    bool m_bDirty = true;
    bool m_bConnected = false;
    bool m_bMovingSelection = false;
    int m_nRedrawOff = 0;
    // Something changed while redraw was off.
    bool m_bChangedWhileOff = false;
    // The rows and frame of the last paint; none before the first, nor while the whole window
    // waits to be painted.
    bool m_bPainted = false;
    std::vector<SPaintedRow> m_aPainted;
    SPaintedFrame m_painted;
    COFCtrl m_wnd;
};
