#include "Common/TimerController.h"

#include "Interface/Base/Exception.h"
#include "Logger/Logger.h"
#include "Win/Gui/Wnd.h"

namespace QM::Base
{

namespace
{

using Win::UINT;
using Win::UINT_PTR;

// Failures are reported with this source and these lines, so that a report from the field
// points at the same place whichever build it came from.
const char* const kSource = "Common/Timers";
constexpr int kLineAddAlive = 81;
constexpr int kLineResetAlive = 90;
constexpr int kLineResetTimerId = 92;
constexpr int kLineRemoveAlive = 99;

constexpr std::size_t npos = static_cast<std::size_t>(-1);

void CheckAlive(const ITimerHandler* pHandler, int nLine)
{
    QM::Log::CLogIt::Inc();
    if (!IsAlive(pHandler))
        throw CAccessViolation(nLine, kSource);
}

} // namespace

CTimerController::CTimerController(Win::CWnd* pOwner) : m_pOwner(pOwner) {}

CTimerController::~CTimerController()
{
    // No timer is killed: the owner window goes with the controller, and its timers with it.
    m_aHandlers.clear();
    m_slotOf.clear();
    m_freeSlots.clear();
    m_nValid = kValidDestroyed;
}

UINT_PTR CTimerController::AddTimer(ITimerHandler* pHandler)
{
    // A null or destroyed handler would be asked for its period below and called on every
    // tick after; refuse it here, where the caller can still see the mistake.
    CheckAlive(pHandler, kLineAddAlive);

    std::size_t nSlot = FindSlot(pHandler);
    if (nSlot == npos)
    {
        if (!m_freeSlots.empty())
        {
            nSlot = *m_freeSlots.begin();
            m_freeSlots.erase(m_freeSlots.begin());
        }
        else
        {
            m_aHandlers.push_back(nullptr);
            nSlot = m_aHandlers.size() - 1;
        }
        m_aHandlers[nSlot] = pHandler;
        m_slotOf[pHandler] = nSlot;
    }

    // Setting the same identifier again replaces the window timer, which is what restarts the
    // countdown of a handler that is added again.
    if (!OwnerHasWindow())
        return 0;
    return SetOwnerTimer(nSlot + 1, pHandler->GetPeriod());
}

UINT_PTR CTimerController::ResetTimer(ITimerHandler* pHandler)
{
    CheckAlive(pHandler, kLineResetAlive);
    const std::size_t nSlot = FindSlot(pHandler);
    if (nSlot == npos)
        throw CCriticalError(std::string("timerId"), kLineResetTimerId, kSource);

    if (!OwnerHasWindow())
        return 0;
    const UINT_PTR nID = nSlot + 1;
    KillOwnerTimer(nID);
    return SetOwnerTimer(nID, pHandler->GetPeriod());
}

void CTimerController::RemoveTimer(ITimerHandler* pHandler)
{
    CheckAlive(pHandler, kLineRemoveAlive);
    const std::size_t nSlot = FindSlot(pHandler);
    if (nSlot == npos)
        return;
    if (OwnerHasWindow())
        KillOwnerTimer(nSlot + 1);
    m_aHandlers[nSlot] = nullptr;
    m_slotOf.erase(pHandler);
    m_freeSlots.insert(nSlot);
}

bool CTimerController::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == 0 || nIDEvent > m_aHandlers.size())
        return false;
    // Taken out before the call: the handler may add others (growing the table) or remove
    // itself or others while it runs.
    ITimerHandler* pHandler = m_aHandlers[nIDEvent - 1];
    if (!pHandler)
        return false;
    pHandler->OnTimer();
    return true;
}

UINT_PTR CTimerController::GetTimerId(const ITimerHandler* pHandler) const
{
    const std::size_t nSlot = FindSlot(pHandler);
    return nSlot == npos ? 0 : nSlot + 1;
}

UINT_PTR CTimerController::SetOwnerTimer(UINT_PTR nIDEvent, UINT nElapse)
{
    return m_pOwner->SetTimer(nIDEvent, nElapse);
}

void CTimerController::KillOwnerTimer(UINT_PTR nIDEvent)
{
    m_pOwner->KillTimer(nIDEvent);
}

bool CTimerController::OwnerHasWindow() const
{
    return m_pOwner && m_pOwner->GetSafeHwnd();
}

std::size_t CTimerController::FindSlot(const ITimerHandler* pHandler) const
{
    if (!pHandler)
        return npos;
    const auto it = m_slotOf.find(pHandler);
    return it == m_slotOf.end() ? npos : it->second;
}

} // namespace QM::Base
