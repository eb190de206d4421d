#pragma once
// Synchronised scrolling of the two document windows that stand side by
// side (the active window of each tab group): while it is on, a scroll of
// one makes the other show the same first view line. A scroll only
// schedules the work for the next timer tick, so a burst of scroll steps
// costs one synchronisation, and the target's own position change that
// the synchronisation causes is dropped instead of bouncing back.

#include "Lib/helpers/ConnectionList.h"
#include "Interface/Base/ITimer.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CWnd;
}

namespace QM::SDK
{
class IApplication;
class IView;
class IStandartView;
} // namespace QM::SDK

namespace QM::Editor
{

class CSynchronizeViewScrollsManager : public QM::Base::ITimerHandler
{
public:
    CSynchronizeViewScrollsManager();
    ~CSynchronizeViewScrollsManager() override;
    CSynchronizeViewScrollsManager(const CSynchronizeViewScrollsManager&) = delete;
    CSynchronizeViewScrollsManager& operator=(const CSynchronizeViewScrollsManager&) = delete;

    // Follows the vertical scroll bars of the standard views made from now on.
    void Init(QM::SDK::IApplication* pApp);
    bool IsOn() const { return m_bOn; }
    // Switching on brings the other group's view to the active view's line.
    void SetOn(bool bOn);

    // ITimerHandler
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 1; }
    std::wstring GetName() override { return L"CSynchronizeViewScrollsManager"; }

    void OnViewCreated(QM::SDK::IView* pView);
    // The scroll bar of a view window had its position set (kind 1 vertical).
    void OnPositionSet(Win::CWnd* pWnd, int nKind);

private:
    // The active views of both tab groups; false unless both exist.
    bool GetPair(QM::SDK::IStandartView*& pA, QM::SDK::IStandartView*& pB) const;
    void Sync(QM::SDK::IStandartView* pSource, QM::SDK::IStandartView* pTarget);
    void SynchronizeFrom(Win::CWnd* pWnd);
    QM::Base::ITimerController* Timers() const;

    QM::SDK::IApplication* m_pApp = nullptr;
    Win::CWnd* m_pPendingWnd = nullptr;
    int m_nPendingKind = -1;
    bool m_bOn = false;
    bool m_bBusy = false;
    boost::signals2::scoped_connection m_viewCreated;
    QM::Helpers::CConnectionList m_scrollBars;
};

} // namespace QM::Editor
