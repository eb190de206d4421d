#pragma once
// The mouse of an edit view: the controller takes the presses, moves,
// releases, double clicks and key changes of the view and offers each to a
// fixed chain of handlers, one per gesture (drag and drop of text, links,
// plain/Alt/Ctrl/Alt+Ctrl selection, Ctrl+click, word selection). Handlers
// change the selection through the text processor and edit only through undo
// records, so every mouse edit can be undone.

#include "Interface/Base/ITimer.h"
#include "Win/Types.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::Base
{
struct VK;
}

namespace QM::Editor
{

class IViewEdit;
class CMouseControllerNew;
class CViewTextIterator;
struct SViewRange;

class CMouseHandler
{
public:
    explicit CMouseHandler(CMouseControllerNew* pController) : m_pController(pController) {}
    virtual ~CMouseHandler() = default;
    CMouseHandler(const CMouseHandler&) = delete;
    CMouseHandler& operator=(const CMouseHandler&) = delete;

    // Points are client coordinates of the view's window. A handler that
    // answers true keeps the event from the handlers behind it.
    virtual bool OnLButtonDown(Win::POINT) { return false; }
    // Screen coordinates.
    virtual void OnContextMenu(Win::POINT) {}
    virtual bool OnLButtonUp(Win::POINT) { return false; }
    virtual void OnLButtonDblClk(Win::POINT) {}
    virtual bool OnMouseMove(Win::POINT) { return false; }
    virtual bool OnKeyStateChanged(int, int, int) { return false; }
    virtual void Release() { delete this; }
    virtual void Reset() {}
    // The handler shows a cursor of its own (hand, drag) the view must keep.
    virtual bool OwnsCursor() const { return false; }

protected:
    CMouseControllerNew* m_pController;
};

class CMouseControllerNew
{
public:
    // Builds the chain and follows the view's text area and window.
    explicit CMouseControllerNew(IViewEdit* pView);
    ~CMouseControllerNew();
    CMouseControllerNew(const CMouseControllerNew&) = delete;
    CMouseControllerNew& operator=(const CMouseControllerNew&) = delete;

    IViewEdit* GetViewEdit() const { return m_pView; }
    // Non-zero while the key is held, as the controller last saw it.
    int m_nCtrl = 0;
    int m_nAlt = 0;
    int m_nShift = 0;

    // A handler shows a cursor of its own.
    bool OwnsCursor() const;

    void OnLButtonDown(int x, int y, int nMods);
    void OnContextMenu(int x, int y, int nUnused);
    void OnLButtonUp(int x, int y, int nMods);
    void OnLButtonDblClk(int x, int y, int nMods);
    void OnMouseMove(int x, int y, int nMods);
    bool OnKey(QM::Base::VK key);
    void OnKeyStateChanged();

private:
    IViewEdit* m_pView;
    // A right click announces itself before its menu; a menu asked for from the keyboard comes
    // at the caret, which must stay where it is.
    bool m_bMenuAtMouse = false;
    std::vector<std::shared_ptr<CMouseHandler>> m_aHandlers;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// The base of the selecting handlers: the drag flag, the last pointer
// position and the auto-scroll that keeps the view moving towards a pointer
// outside the text area while the button is held.
class CMouseSelection : public CMouseHandler, public QM::Base::ITimerHandler
{
public:
    explicit CMouseSelection(CMouseControllerNew* pController);
    ~CMouseSelection() override;

    // Places the caret when nothing is selected, so the menu acts there.
    void OnContextMenu(Win::POINT ptScreen) override;
    bool OnLButtonUp(Win::POINT pt) override;
    bool OnMouseMove(Win::POINT pt) override;
    virtual void AdjustSelection(SViewRange& range, int x, int y);

    // Each tick replays the last move.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 1; }
    std::wstring GetName() override { return L"MouseSelection"; }

    int m_nValid = 10;
    bool m_bDrag = false;
    bool m_bAutoScroll = false;
    Win::POINT m_ptLast{0, 0};

protected:
    IViewEdit* View() const;
    // The press of a selecting handler: the caret (and, without Shift, the
    // anchor) to the point.
    void Press(Win::POINT pt);
    // The dragging move; bSetSel false moves nothing but the desired x.
    void DragTo(Win::POINT pt, bool bSetSel);
    // Scrolls towards a pointer outside the text area; true when it is outside.
    bool CheckAutoScroll(Win::POINT pt);
    void StartTimer();
    void StopTimer();
    // The iterator on the character boundary nearest to a client point.
    CViewTextIterator NearestAt(Win::POINT pt, bool bVirtual) const;
};

// The word bounds of the mouse at a client point: the run of characters that
// are not delimiters around the nearest boundary; a "$" before it belongs to
// the word when bPhp. Keeps the block mode of the current selection.
SViewRange MouseWordAt(IViewEdit* pView, Win::POINT pt, bool bPhp);
// The language at a view position is PHP; false when that cannot be found.
bool IsPhpAt(IViewEdit* pView, const CViewTextIterator& pos);

} // namespace QM::Editor
