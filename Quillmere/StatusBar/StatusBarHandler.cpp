#include "Quillmere/StatusBar/StatusBarHandler.h"

#include "Kit/StatusBar.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/Wnd.h"

#include <algorithm>

using QM::Polyglot::CPolyglot;

void CStatusBarLayer::Release()
{
    if (m_pHandler)
        m_pHandler->RemoveLayer(this);
    delete this;
}

CStatusBarHandler::CStatusBarHandler(Kit::CStatusBar* pStatusBar, QM::Base::ITimerController* pTimers)
    : m_pStatusBar(pStatusBar), m_pTimers(pTimers), m_pSelf(std::make_shared<CStatusBarHandler*>(this))
{
}

CStatusBarHandler::~CStatusBarHandler()
{
    Win::CSingleLock lock(m_cs);
    *m_pSelf = nullptr;
    // Layers belong to their callers; they only forget the handler.
    for (CStatusBarLayer* pLayer : m_aLayers)
        pLayer->m_pHandler = nullptr;
    if (Win::IsUIThread() && m_pTimers)
        m_pTimers->RemoveTimer(this);
}

QM::SDK::IStatusBarLayer* CStatusBarHandler::AddLayer(int nValue, const std::wstring& sText)
{
    auto* pLayer = new CStatusBarLayer(this, nValue, CPolyglot::LoadStr(sText));
    {
        Win::CSingleLock lock(m_cs);
        m_aLayers.push_back(pLayer);
    }
    StartTimer();
    return pLayer;
}

void CStatusBarHandler::RemoveLayer(CStatusBarLayer* pLayer)
{
    {
        Win::CSingleLock lock(m_cs);
        m_aLayers.erase(std::remove(m_aLayers.begin(), m_aLayers.end(), pLayer), m_aLayers.end());
    }
    StartTimer();
}

void CStatusBarHandler::StartTimer()
{
    if (Win::IsUIThread())
    {
        if (m_pTimers)
            m_pTimers->AddTimer(this);
        return;
    }
    // Timers belong to the user-interface thread: the start waits there, behind what was
    // posted before it.
    std::weak_ptr<CStatusBarHandler*> wpSelf = m_pSelf;
    Win::RunOnUIThread(
        [wpSelf]
        {
            const auto pSelf = wpSelf.lock();
            if (pSelf && *pSelf && (*pSelf)->m_pTimers)
                (*pSelf)->m_pTimers->AddTimer(*pSelf);
        });
}

void CStatusBarHandler::OnTimer()
{
    if (m_pTimers)
        m_pTimers->RemoveTimer(this);
    std::wstring sText;
    {
        Win::CSingleLock lock(m_cs);
        sText = m_aLayers.empty() ? CPolyglot::LoadStr(L"Ready") : m_aLayers.back()->GetText();
    }
    if (m_pStatusBar && m_pStatusBar->IsWindow())
        m_pStatusBar->SetPaneText(0, sText);
}

std::size_t CStatusBarHandler::GetLayerCount()
{
    Win::CSingleLock lock(m_cs);
    return m_aLayers.size();
}
