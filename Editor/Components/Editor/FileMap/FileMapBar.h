#pragma once
// The "Map" bar: the whole text of the active edit view in miniature at the
// right of the main window. A click or drag puts the caret on the line under
// the pointer and centres it; the wheel, the bar's scroll bar and the
// navigation keys scroll the view. While the two tab groups show the pair of
// a file comparison, the bar is split: the active group's view on the left,
// the other group's on the right. The editor component owns the bar; the
// docking bar only shows its window.

#include "Lib/helpers/ConnectionList.h"
#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IBarWnd.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IChildFrame;
class IView;
class IStandartView;
} // namespace QM::SDK

namespace QM::Editor
{

class CFileMapBar;
class CFileMapPainter;
class ICompareFilesManager;
class IViewEdit;

// Repaints the bar on the next timer tick after the edit view scrolled or a
// document window became active, once for a burst of either.
class CFileMapRefresher : public QM::Base::ITimerHandler
{
public:
    CFileMapRefresher(CFileMapBar& bar, QM::SDK::IApplication* pApp);
    ~CFileMapRefresher() override;
    CFileMapRefresher(const CFileMapRefresher&) = delete;
    CFileMapRefresher& operator=(const CFileMapRefresher&) = delete;

    void OnTimer() override;
    Win::UINT GetPeriod() override { return 1; }
    std::wstring GetName() override { return L"CFileMapRefresher"; }

    void OnViewCreated(QM::SDK::IView* pView);

private:
    QM::Base::ITimerController* Timers() const;
    void Schedule();

    CFileMapBar& m_bar;
    QM::SDK::IApplication* m_pApp;
    boost::signals2::scoped_connection m_viewCreated;
    QM::Helpers::CConnectionList m_connections;
};

class CFileMapBar : public Win::CWnd, public QM::SDK::IBarWnd
{
public:
    CFileMapBar(ICompareFilesManager* pCompare, QM::SDK::IApplication* pApp);
    ~CFileMapBar() override;

    using Win::CWnd::Create;

    // IBarWnd. Release destroys the window only: the editor component owns the object.
    void Release() override;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    // Draws the map of the active edit view (or the compared pair) into rect.
    void DrawMap(Win::CDC* pDC, const Win::RECT& rect);
    bool IsCompareMode();
    void UpdateScrollBar();
    // A scroll of the map by nLines (positive: up) as a scroll of the edit view.
    int MapScroll(int nLines);
    // Scrolls the active edit view; -1 without one.
    int ScrollView(int nLines, bool bByPage, bool bToTop, bool bToBottom);
    void ClickAt(int x, int y);
    void MoveCaretToLine(int nViewLine, IViewEdit* pView, bool bCentre);
    // Paints now.
    void Repaint();

    int GetFirstDrawnLine() const { return m_nFirstDrawn; }
    int GetLastDrawnLine() const { return m_nLastDrawn; }
    int GetStoredPosition() const { return m_nPosition; }
    int GetCellHeight() const;

    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    void OnPaint() override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonUp(Win::UINT nFlags, Win::POINT point) override;
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    bool OnMouseWheel(Win::UINT nFlags, short zDelta, Win::POINT pt) override;
    void OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;

private:
    IViewEdit* ActiveEditView() const;
    int MapHeight() const;
    int LargestPosition() const;
    void ClampPosition();

    ICompareFilesManager* m_pCompare;
    QM::SDK::IApplication* m_pApp;
    std::unique_ptr<CFileMapPainter> m_pPainter;
    std::unique_ptr<CFileMapRefresher> m_pRefresher;
    int m_nFirstDrawn = 0;
    int m_nLastDrawn = 0;
    int m_nPosition = 0;
    boost::signals2::scoped_connection m_compared;
};

} // namespace QM::Editor
