#pragma once
// The timer multiplexer of one window: every handler added gets a slot in a
// table, and the slot's 1-based index is the timer identifier on the owner
// window. The owner passes each WM_TIMER to OnTimer, which calls the handler of
// that slot. User-interface thread only.

#include "Interface/Base/ITimer.h"

#include <set>
#include <unordered_map>
#include <vector>

namespace Win
{
class CWnd;
}

namespace QM::Base
{

class CTimerController : public ITimerController
{
public:
    // The owner is not owned; it normally owns the controller and outlives its use.
    explicit CTimerController(Win::CWnd* pOwner);
    ~CTimerController() override;
    CTimerController(const CTimerController&) = delete;
    CTimerController& operator=(const CTimerController&) = delete;

    Win::UINT_PTR AddTimer(ITimerHandler* pHandler) override;
    Win::UINT_PTR ResetTimer(ITimerHandler* pHandler) override;
    void RemoveTimer(ITimerHandler* pHandler) override;

    // The owner's WM_TIMER handling calls this with the timer identifier. True when a
    // handler was called; false for an identifier outside the table or a free slot, which
    // the owner passes on to its default handling.
    bool OnTimer(Win::UINT_PTR nIDEvent);

    // The identifier the handler has now; 0 when it is not added.
    Win::UINT_PTR GetTimerId(const ITimerHandler* pHandler) const;
    Win::CWnd* GetOwner() const { return m_pOwner; }

    int m_nValid = kValidAlive;

protected:
    // The window timer calls, kept apart so that a test can stand a clock of its own in for
    // the window's. Called only while the owner has a window handle.
    virtual Win::UINT_PTR SetOwnerTimer(Win::UINT_PTR nIDEvent, Win::UINT nElapse);
    virtual void KillOwnerTimer(Win::UINT_PTR nIDEvent);

private:
    bool OwnerHasWindow() const;
    // The index of the handler's slot, or npos.
    std::size_t FindSlot(const ITimerHandler* pHandler) const;

    std::vector<ITimerHandler*> m_aHandlers; // a null entry is a free slot
    // Each handler's slot and the free slots, lowest first: with thousands of documents, each
    // with a handler of its own, a search of the table per call cost their number each time.
    std::unordered_map<const ITimerHandler*, std::size_t> m_slotOf;
    std::set<std::size_t> m_freeSlots;
    Win::CWnd* m_pOwner = nullptr;
};

} // namespace QM::Base
