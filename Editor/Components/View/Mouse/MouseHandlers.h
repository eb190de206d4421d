#pragma once
// The handlers of the mouse controller's chain, one per gesture.

#include "Editor/Components/View/Mouse/MouseController.h"
#include "Lib/viewcells/ViewCells.h"

#include <memory>
#include <vector>

namespace QM::Editor
{

class CCtrlMouseHandler;

// Press without Ctrl and Alt: the caret to the point, Shift extends; a drag
// selects and scrolls on a timer while the pointer is outside.
class CSimpleMouseSelection : public CMouseSelection
{
public:
    using CMouseSelection::CMouseSelection;
    bool OnLButtonDown(Win::POINT pt) override;
    // A plain click leaves block mode.
    void AdjustSelection(SViewRange& range, int x, int y) override;
};

// Alt without Ctrl: a block selection from the first move, columns past the
// line ends allowed; it scrolls only while the mouse moves.
class CAltMouseSelection : public virtual CMouseSelection
{
public:
    explicit CAltMouseSelection(CMouseControllerNew* pController) : CMouseSelection(pController) {}
    bool OnLButtonDown(Win::POINT pt) override;
    bool OnMouseMove(Win::POINT pt) override;
};

// Ctrl without Alt: the run of characters around the point; a drag extends
// run by run, backwards too.
class CCtrlMouseSelection : public virtual CMouseSelection
{
public:
    explicit CCtrlMouseSelection(CMouseControllerNew* pController);
    bool OnLButtonDown(Win::POINT pt) override;
    bool OnMouseMove(Win::POINT pt) override;
    void AdjustSelection(SViewRange& range, int x, int y) override;

protected:
    CViewTextIterator m_anchor;
};

// Alt and Ctrl: selects as Ctrl does.
class CAltCtrlMouseSelection : public CAltMouseSelection, public CCtrlMouseSelection
{
public:
    explicit CAltCtrlMouseSelection(CMouseControllerNew* pController)
        : CMouseSelection(pController), CAltMouseSelection(pController), CCtrlMouseSelection(pController)
    {
    }
    bool OnLButtonDown(Win::POINT pt) override;
    bool OnMouseMove(Win::POINT pt) override;
    void AdjustSelection(SViewRange& range, int x, int y) override
    {
        CCtrlMouseSelection::AdjustSelection(range, x, y);
    }
};

// Double click: the word at the point; a drag extends word by word.
class CWordMouseSelection : public CMouseSelection
{
public:
    using CMouseSelection::CMouseSelection;
    void OnLButtonDblClk(Win::POINT pt) override;
    bool OnMouseMove(Win::POINT pt) override;

private:
    QM::Base::CTextPoint m_wordStart;
    QM::Base::CTextPoint m_wordEnd;
};

// Press inside the selection, drag, release: the text moves to the drop
// point, or is copied there when Ctrl is held at the release.
class CDragNDropTextMouseHandler : public CMouseSelection
{
public:
    using CMouseSelection::CMouseSelection;
    bool OnLButtonDown(Win::POINT pt) override;
    bool OnMouseMove(Win::POINT pt) override;
    bool OnLButtonUp(Win::POINT pt) override;
    bool OnKeyStateChanged(int nCtrl, int nAlt, int nShift) override;
    bool OwnsCursor() const override { return m_bDrag && m_bMoved; }

    bool m_bMoved = false;

private:
    void ShowDragCursor();
    void Drop(const CViewTextIterator& at, bool bCopy);
};

// Hover over a link shows the hand and makes the link active; a click opens it.
class CLinkManagerMouseHandler : public CMouseHandler
{
public:
    using CMouseHandler::CMouseHandler;
    bool OnLButtonDown(Win::POINT pt) override;
    bool OnLButtonUp(Win::POINT pt) override;
    bool OnMouseMove(Win::POINT pt) override;
    bool OwnsCursor() const override { return m_bHover; }

    bool m_bHover = false;
};

// Ctrl held over something that leads somewhere: highlighted, and a click
// goes there. The navigation handlers are asked in order; the first that
// recognises the point is the target.
class CCtrlMouseClick : public CMouseHandler
{
public:
    explicit CCtrlMouseClick(CMouseControllerNew* pController);
    ~CCtrlMouseClick() override;
    bool OnLButtonUp(Win::POINT pt) override;
    bool OnMouseMove(Win::POINT pt) override;
    bool OnKeyStateChanged(int nCtrl, int nAlt, int nShift) override;
    void Reset() override;
    bool OwnsCursor() const override { return m_pTarget != nullptr; }

    int m_nEnabled = 1;

private:
    void ClearTarget();

    std::vector<std::unique_ptr<CCtrlMouseHandler>> m_aHandlers;
    CCtrlMouseHandler* m_pTarget = nullptr;
};

} // namespace QM::Editor
