#include "Editor/Components/Editor/SyncScroll/SynchronizeViewScrollsManager.h"

#include "Interface/Editor/IScrollBar.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"

#include <exception>

namespace QM::Editor
{

namespace
{

QM::SDK::IStandartView* ActiveViewOf(QM::SDK::IChildFrame* pFrame)
{
    return pFrame ? dynamic_cast<QM::SDK::IStandartView*>(pFrame->GetActiveView()) : nullptr;
}

Win::CWnd* WindowOf(QM::SDK::IStandartView* pView)
{
    return pView->GetViewEdit()->GetWnd()->GetCWnd();
}

} // namespace

CSynchronizeViewScrollsManager::CSynchronizeViewScrollsManager() = default;

CSynchronizeViewScrollsManager::~CSynchronizeViewScrollsManager()
{
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->RemoveTimer(this);
}

void CSynchronizeViewScrollsManager::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    if (pApp)
        m_viewCreated = pApp->sigViewCreated.connect([this](QM::SDK::IView* pView) { OnViewCreated(pView); });
}

QM::Base::ITimerController* CSynchronizeViewScrollsManager::Timers() const
{
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        return pFrame ? pFrame->GetTimerController() : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void CSynchronizeViewScrollsManager::OnViewCreated(QM::SDK::IView* pView)
{
    auto* pStandart = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (pStandart == nullptr || pStandart->GetViewEdit() == nullptr)
        return;
    // Connections to bars of views already gone are dropped with them.
    m_scrollBars.Add(pStandart->GetViewEdit()->GetWnd()->GetVertScrollBar()->sigPositionSet.connect(
        [this](Win::CWnd* pWnd, int nKind) { OnPositionSet(pWnd, nKind); }));
}

void CSynchronizeViewScrollsManager::OnPositionSet(Win::CWnd* pWnd, int nKind)
{
    // Scheduled whether on or off: the tick decides.
    m_pPendingWnd = pWnd;
    m_nPendingKind = nKind;
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->AddTimer(this);
}

void CSynchronizeViewScrollsManager::OnTimer()
{
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->RemoveTimer(this);
    if (m_pPendingWnd != nullptr)
    {
        try
        {
            SynchronizeFrom(m_pPendingWnd);
        }
        catch (const std::exception&)
        {
        }
    }
    // Cleared after the synchronisation: the target's own position change is dropped.
    m_pPendingWnd = nullptr;
    m_nPendingKind = -1;
}

bool CSynchronizeViewScrollsManager::GetPair(QM::SDK::IStandartView*& pA, QM::SDK::IStandartView*& pB) const
{
    QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (pFrame == nullptr)
        return false;
    pA = ActiveViewOf(pFrame->GetActiveChildFrame());
    pB = ActiveViewOf(pFrame->GetOtherGroupChildFrame());
    return pA != nullptr && pB != nullptr;
}

void CSynchronizeViewScrollsManager::Sync(QM::SDK::IStandartView* pSource, QM::SDK::IStandartView* pTarget)
{
    IViewEdit* pFrom = pSource->GetViewEdit();
    IViewEdit* pTo = pTarget->GetViewEdit();
    // View line numbers, not document lines: with wrap or folds both show the same row number.
    const int nLine = pFrom->GetTextProcessor()->GetVisible()->GetFirstVisibleLine().GetPos();
    if (nLine < pTo->GetViewBuffer()->GetLinesCount())
        pTo->GetTextProcessor()->GetVisible()->ScrollTo((pTo->GetViewBuffer()->LineBegin() + nLine).GetLineBegin(), 1);
}

void CSynchronizeViewScrollsManager::SynchronizeFrom(Win::CWnd* pWnd)
{
    if (!m_bOn || m_bBusy)
        return;
    m_bBusy = true;
    try
    {
        QM::SDK::IStandartView *pA = nullptr, *pB = nullptr;
        if (GetPair(pA, pB))
        {
            if (pWnd == WindowOf(pA))
                Sync(pA, pB);
            else if (pWnd == WindowOf(pB))
                Sync(pB, pA);
        }
    }
    catch (...)
    {
        m_bBusy = false;
        throw;
    }
    m_bBusy = false;
}

void CSynchronizeViewScrollsManager::SetOn(bool bOn)
{
    m_bOn = bOn;
    if (!bOn)
        return;
    m_bBusy = true;
    try
    {
        QM::SDK::IStandartView *pA = nullptr, *pB = nullptr;
        if (GetPair(pA, pB))
        {
            auto* pActive = dynamic_cast<QM::SDK::IStandartView*>(m_pApp->GetActiveView());
            if (pActive == pA)
                Sync(pA, pB);
            else if (pActive == pB)
                Sync(pB, pA);
        }
    }
    catch (const std::exception&)
    {
    }
    m_bBusy = false;
}

} // namespace QM::Editor
