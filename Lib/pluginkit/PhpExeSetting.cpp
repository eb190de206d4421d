#include "Lib/pluginkit/PhpExeSetting.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/Stepper/IDebuggerComponent.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include <filesystem>
#include <system_error>

namespace QM::PluginKit
{

namespace
{

constexpr wchar_t kPhpExeCaption[] = L"Path to php.exe:";

} // namespace

CPhpExeSetting::~CPhpExeSetting()
{
    StopWaiting();
}

void CPhpExeSetting::Add(QM::SDK::IApplication* pApp, QM::SDK::IPreferenceTab* pTab)
{
    StopWaiting();
    m_pApp = pApp;
    m_bDefaultTaken = false;
    m_bDefaultAsked = false;
    // Only the component here: its answer waits (see the header).
    DebuggerPhpExePath(false);
    // Linux programs carry no ".exe": a filter of "*.exe" would hide /usr/bin/php.
    const std::wstring sAllExtension = L"*";
    const std::wstring sAllFilter = L"All Files (*)|*||";
    m_pPhpExe = pApp->GetASManager()->AddFileVariable(kPhpExeFileVariable, pTab, std::wstring(), kPhpExeCaption,
                                                      Win::RECT{10, 20, 425, 55}, &sAllExtension, &sAllFilter);
    if (m_pPhpExe)
        m_pPhpExe->GetViewInfo()->SetCaption(kPhpExeCaption, 1);
    std::weak_ptr<CPhpExeSetting*> pAlive = m_pAlive;
    if (!Win::CApp::Get() || !Win::PostToUIThread(
                                 [pAlive]
                                 {
                                     if (const std::shared_ptr<CPhpExeSetting*> p = pAlive.lock(); p && *p)
                                         (*p)->TakeDebuggerDefaultAfterFirstPicture();
                                 }))
        TakeDebuggerDefault();
}

void CPhpExeSetting::TakeDebuggerDefaultAfterFirstPicture()
{
    Win::CApp* pApp = Win::CApp::Get();
    if (m_bDefaultTaken || m_nIdle != 0)
        return;
    if (!pApp || pApp->IsMainWindowPainted())
    {
        TakeDebuggerDefault();
        return;
    }
    m_nIdle = pApp->AddIdleHandler(
        [this, pApp](long)
        {
            if (pApp->IsMainWindowPainted())
                TakeDebuggerDefault();
            return false;
        });
}

void CPhpExeSetting::StopWaiting()
{
    *m_pAlive = nullptr;
    m_pAlive = std::make_shared<CPhpExeSetting*>(this);
    if (m_nIdle == 0)
        return;
    if (Win::CApp* pApp = Win::CApp::Get())
        pApp->RemoveIdleHandler(m_nIdle);
    m_nIdle = 0;
}

void CPhpExeSetting::TakeDebuggerDefault()
{
    if (m_nIdle != 0)
    {
        if (Win::CApp* pApp = Win::CApp::Get())
            pApp->RemoveIdleHandler(m_nIdle);
        m_nIdle = 0;
    }
    if (m_bDefaultTaken || m_bDefaultAsked || !m_pPhpExe)
        return;
    std::shared_ptr<QM::Stepper::IDebuggerComponent> pDebugger;
    try
    {
        pDebugger = Debugger();
    }
    catch (const std::exception&)
    {
        // The debugger went meanwhile: the field keeps an empty default.
        m_bDefaultTaken = true;
        return;
    }
    // Finding the debugger's PHP may read every running server's module list and run PHP: the
    // window's thread does not wait for it (the first keys after the start would).
    m_bDefaultAsked = true;
    std::weak_ptr<CPhpExeSetting*> pAlive = m_pAlive;
    pDebugger->FindPhpExePathLater(
        [pAlive](const std::wstring& sPhp)
        {
            const std::shared_ptr<CPhpExeSetting*> p = pAlive.lock();
            if (!p || !*p || !(*p)->m_pPhpExe)
                return;
            (*p)->m_bDefaultTaken = true;
            // As a default: a path the user stored stays.
            if (!sPhp.empty())
                (*p)->m_pPhpExe->SetString(sPhp, true);
        });
}

std::shared_ptr<QM::Stepper::IDebuggerComponent> CPhpExeSetting::Debugger() const
{
    // The storage raises "Can't find component IDebuggerComponent" when the debugger is missing.
    auto pDebugger = std::dynamic_pointer_cast<QM::Stepper::IDebuggerComponent>(m_pApp->GetComponent(L"IDebuggerComponent"));
    if (!pDebugger)
        throw QM::Base::CCriticalError(L"Can't find component IDebuggerComponent", __LINE__, __FILE__);
    return pDebugger;
}

std::wstring CPhpExeSetting::DebuggerPhpExePath(bool bAsk) const
{
    const std::shared_ptr<QM::Stepper::IDebuggerComponent> pDebugger = Debugger();
    return bAsk ? pDebugger->GetPhpExePath() : std::wstring();
}

std::wstring CPhpExeSetting::GetPhpExePath()
{
    if (!m_pPhpExe)
        return {};
    const std::wstring sCurrent = m_pPhpExe->GetString();
    std::error_code error;
    if (!sCurrent.empty() && std::filesystem::exists(std::filesystem::path(sCurrent), error))
        return sCurrent;
    // A stale or empty setting is mended from the debugger's, which is taken as it is.
    if (const std::wstring sDebugger = DebuggerPhpExePath(); !sDebugger.empty())
        m_pPhpExe->SetString(sDebugger);
    return m_pPhpExe->GetString();
}

} // namespace QM::PluginKit
