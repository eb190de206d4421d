#pragma once
// The message layers of status pane 0. AddLayer pushes a message and Release pops it; the pane
// is brought up to date at the next tick of the handler's timer (1 ms), so any number of
// changes in between cost one repaint. Layers may be added and released from any thread: the
// stack is under the handler's lock, and the timer is started on the user-interface thread
// (through the layer's dispatcher when the caller is another thread).

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IStatusBar.h"
#include "Win/Sync.h"

#include <memory>
#include <string>
#include <vector>

namespace Kit
{
class CStatusBar;
}
class CStatusBarHandler;

class CStatusBarLayer : public QM::SDK::IStatusBarLayer
{
public:
    CStatusBarLayer(CStatusBarHandler* pHandler, int nValue, std::wstring sText)
        : m_pHandler(pHandler), m_nValue(nValue), m_sText(std::move(sText))
    {
    }
    void Release() override;

    int GetValue() const { return m_nValue; }
    const std::wstring& GetText() const { return m_sText; }

private:
    friend class CStatusBarHandler;
    CStatusBarHandler* m_pHandler; // null once the handler is gone
    int m_nValue;
    std::wstring m_sText;
};

class CStatusBarHandler : public QM::SDK::IStatusBarHandler, public QM::Base::ITimerHandler
{
public:
    // Neither the status bar nor the timer controller is owned; both outlive the handler.
    CStatusBarHandler(Kit::CStatusBar* pStatusBar, QM::Base::ITimerController* pTimers);
    ~CStatusBarHandler() override;
    CStatusBarHandler(const CStatusBarHandler&) = delete;
    CStatusBarHandler& operator=(const CStatusBarHandler&) = delete;

    QM::SDK::IStatusBarLayer* AddLayer(int nValue, const std::wstring& sText) override;

    // ITimerHandler
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 1; }
    std::wstring GetName() override { return L"CStatusBarHandler"; }

    std::size_t GetLayerCount();

private:
    friend class CStatusBarLayer;
    void RemoveLayer(CStatusBarLayer* pLayer);
    // Starts the timer on the user-interface thread.
    void StartTimer();

    Win::CCriticalSection m_cs;
    Kit::CStatusBar* m_pStatusBar;
    QM::Base::ITimerController* m_pTimers;
    std::vector<CStatusBarLayer*> m_aLayers; // most recent last
    // Calls queued for the user-interface thread hold this weakly, so they do nothing once
    // the handler is gone.
    std::shared_ptr<CStatusBarHandler*> m_pSelf;
};
