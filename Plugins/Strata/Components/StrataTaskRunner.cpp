#include "Plugins/Strata/Components/StrataTaskRunner.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/pluginkit/Texts.h"
#include "Logger/Logger.h"
#include "Plugins/Strata/Components/StrataCommandDlg.h"
#include "Plugins/Strata/Components/StrataSettings.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/File.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"
#include "Win/Thread.h"

#include <algorithm>
#include <optional>

namespace Strata
{

namespace
{

using QM::PluginKit::Tr;

bool GeneratesCode(const std::vector<std::wstring>& aWords)
{
    return std::any_of(aWords.begin(), aWords.end(),
                       [](const std::wstring& s) { return s.find(L"generate:") != std::wstring::npos; });
}

std::wstring MissingSetting()
{
    return L"\r\n" + Tr("You must type it in Tools/Preferences/Strata");
}

} // namespace

struct CStrataTaskRunner::SRun
{
    QM::PluginKit::CConsoleProcess process;
    bool bGenerates = false;
};

CStrataTaskRunner::CStrataTaskRunner() : m_pAlive(std::make_shared<std::atomic<bool>>(true)) {}

CStrataTaskRunner::~CStrataTaskRunner()
{
    Shutdown();
}

void CStrataTaskRunner::Init(QM::SDK::IApplication* pApp, CStrataTaskStore* pTasks,
                             CStrataApplicationStore* pApplications, CStrataSettings* pSettings)
{
    m_pApp = pApp;
    m_pTasks = pTasks;
    m_pApplications = pApplications;
    m_pSettings = pSettings;
    // A start again: what the runs of the start before posted stays dropped.
    if (!m_pAlive->load())
        m_pAlive = std::make_shared<std::atomic<bool>>(true);
}

std::wstring CStrataTaskRunner::FindInterpreter()
{
    const std::wstring sPhp = m_pSettings ? m_pSettings->GetPhpExePath() : std::wstring();
    return !sPhp.empty() && Win::IsFile(sPhp) ? sPhp : std::wstring();
}

void CStrataTaskRunner::ShowMessage(const std::wstring& sText)
{
    // A worker never shows a window: the box goes to the user-interface thread.
    if (Win::IsUIThread())
        Win::MessageBox(nullptr, sText, {}, Win::MB_OK);
    else
        Win::PostToUIThread([sText] { Win::MessageBox(nullptr, sText, {}, Win::MB_OK); });
}

void CStrataTaskRunner::ShowError(const std::wstring& sText, int nErrno)
{
    ShowMessage(sText + L"\r\nCode: " + std::to_wstring(nErrno));
}

bool CStrataTaskRunner::FindConsoleScript(std::wstring& sScript)
{
    if (FindInterpreter().empty())
    {
        ShowMessage(Tr("Cannot find php.exe") + MissingSetting());
        return false;
    }
    sScript.clear();
    if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp))
    {
        std::wstring sFolder = pProject->GetProjectFolder();
        if (!sFolder.empty())
        {
            if (sFolder.back() != L'/' && sFolder.back() != L'\\')
                sFolder += L'/';
            sScript = sFolder + L"strata";
        }
    }
    if (!sScript.empty() && Win::IsFile(sScript))
        return true;
    sScript = m_pSettings ? m_pSettings->GetStrataFilePath() : std::wstring();
    if (!sScript.empty() && Win::FileExists(sScript))
        return true;
    ShowMessage(Tr("Cannot find 'strata' file") + MissingSetting());
    return false;
}

QM::SDK::IOutputBar* CStrataTaskRunner::OutputBar()
{
    try
    {
        QM::SDK::IMainFrame* pMain = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        return pMain ? pMain->GetOutputBar() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr; // a host without a main frame
    }
}

void CStrataTaskRunner::ShowOutputBar()
{
    const auto show = [pApp = m_pApp, pAlive = m_pAlive]
    {
        if (!pAlive->load())
            return;
        try
        {
            QM::SDK::IMainFrame* pMain = pApp ? pApp->GetMainFrame() : nullptr;
            QM::SDK::IOutputBar* pBar = pMain ? pMain->GetOutputBar() : nullptr;
            QM::SDK::IDocBarManager* pBars = pMain ? pMain->GetDocBarManager() : nullptr;
            if (pBar && pBars && pBar->GetBar())
                pBars->ShowBar(pBar->GetBar(), 1);
        }
        catch (const QM::Base::CException&)
        {
        }
    };
    if (Win::IsUIThread())
        show();
    else
        Win::PostToUIThread(show);
}

QM::PluginKit::ConsoleLineSink CStrataTaskRunner::OutputSink()
{
    QM::SDK::IOutputBar* pBar = OutputBar();
    return [pBar](std::vector<std::wstring>&& aLines)
    {
        if (pBar)
            pBar->AddLines(std::move(aLines), -1);
    };
}

std::wstring CStrataTaskRunner::FinishedLine(const QM::PluginKit::SConsoleResult& result, int* pKind)
{
    const bool bFailed = result.bStopped || result.bTimedOut || result.nSignal != 0 || result.nExitCode != 0;
    if (pKind)
        *pKind = bFailed ? 1 : -1;
    if (result.bStopped)
        return Tr("Process stopped");
    if (result.nSignal != 0)
        return Tr("Process ended by signal") + L" " + std::to_wstring(result.nSignal);
    return Tr("Process finished with exit code") + L" " + std::to_wstring(result.nExitCode);
}

bool CStrataTaskRunner::StartTask(const std::wstring& sScript, const std::wstring& sCommand)
{
    const std::wstring sPhp = FindInterpreter();
    if (sPhp.empty())
    {
        ShowMessage(Tr("Cannot find php.exe") + MissingSetting());
        return false;
    }
    const std::optional<std::vector<std::wstring>> words = QM::PluginKit::SplitCommandLine(sCommand);
    if (!words)
    {
        ShowMessage(Tr("The command line has an unclosed quote"));
        return false;
    }
    QM::PluginKit::SConsoleOptions options;
    options.aArgs = {sPhp, sScript};
    options.aArgs.insert(options.aArgs.end(), words->begin(), words->end());

    ShowOutputBar();
    auto pRun = std::make_shared<SRun>();
    pRun->bGenerates = GeneratesCode(*words);
    QM::SDK::IOutputBar* pBar = OutputBar();
    {
        std::lock_guard lock(m_mutex);
        m_aRuns.push_back(pRun);
    }
    try
    {
        std::weak_ptr<SRun> pWeak = pRun;
        pRun->process.Start(std::move(options), OutputSink(),
                            [this, pBar, pWeak, pAlive = m_pAlive](const QM::PluginKit::SConsoleResult& result)
                            {
                                int nKind = -1;
                                const std::wstring sLine = FinishedLine(result, &nKind);
                                if (pBar)
                                    pBar->AddLine(sLine, nKind);
                                Win::PostToUIThread(
                                    [this, pWeak, pAlive, result]
                                    {
                                        if (!pAlive->load())
                                            return;
                                        const std::shared_ptr<SRun> pDone = pWeak.lock();
                                        const bool bGenerates = pDone && pDone->bGenerates;
                                        if (pDone)
                                            Forget(pDone);
                                        if (bGenerates)
                                            OnGenerateFinished();
                                        sigRunFinished(result);
                                    });
                            });
    }
    catch (const Win::CSystemError& e)
    {
        Forget(pRun);
        QM::Log::CMessageWriter(__FILE__, __LINE__, Win::FromUtf8(e.what()));
        ShowError(Tr("Can't create process."), e.Code());
        return false;
    }
    return true;
}

void CStrataTaskRunner::Forget(const std::shared_ptr<SRun>& pRun)
{
    std::lock_guard lock(m_mutex);
    m_aRuns.erase(std::remove(m_aRuns.begin(), m_aRuns.end(), pRun), m_aRuns.end());
}

bool CStrataTaskRunner::RunTask(const std::vector<std::wstring>& aArguments, const std::wstring& sFolder,
                                QM::PluginKit::SConsoleResult* pResult, const Win::CStopFlag* pStop,
                                unsigned nTimeoutMs)
{
    const std::wstring sPhp = FindInterpreter();
    if (sPhp.empty())
    {
        ShowMessage(Tr("Cannot find php.exe") + MissingSetting());
        return false;
    }
    QM::PluginKit::SConsoleOptions options;
    options.aArgs = {sPhp};
    options.aArgs.insert(options.aArgs.end(), aArguments.begin(), aArguments.end());
    options.sWorkingFolder = sFolder;
    options.nTimeoutMs = nTimeoutMs;
    ShowOutputBar();

    auto pRun = std::make_shared<SRun>();
    pRun->bGenerates = GeneratesCode(aArguments);
    {
        std::lock_guard lock(m_mutex);
        m_aRuns.push_back(pRun);
    }
    QM::PluginKit::SConsoleResult result;
    try
    {
        std::optional<Win::CStopFlag::CWake> wake;
        if (pStop)
            wake.emplace(*pStop, [pRun] { pRun->process.RequestStop(); });
        if (pStop && pStop->IsSet())
            result.bStopped = true; // stopped before it began: nothing is started
        else
            result = pRun->process.Run(std::move(options), OutputSink());
        int nKind = -1;
        const std::wstring sLine = FinishedLine(result, &nKind);
        if (QM::SDK::IOutputBar* pBar = OutputBar())
            pBar->AddLine(sLine, nKind);
    }
    catch (const Win::CSystemError& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, Win::FromUtf8(e.what()));
        ShowError(Tr("Can't create process."), e.Code());
        result = {};
        pRun->bGenerates = false;
    }
    Forget(pRun);
    if (pRun->bGenerates)
    {
        if (Win::IsUIThread())
            OnGenerateFinished();
        else
            Win::PostToUIThread(
                [this, pAlive = m_pAlive]
                {
                    if (pAlive->load())
                        OnGenerateFinished();
                });
    }
    if (pResult)
        *pResult = result;
    return true;
}

void CStrataTaskRunner::OnGenerateFinished()
{
    if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp))
        pProject->ReloadProject();
}

bool CStrataTaskRunner::IsRunning()
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_aRuns.begin(), m_aRuns.end(),
                       [](const std::shared_ptr<SRun>& p) { return p->process.IsRunning(); });
}

void CStrataTaskRunner::StopRuns()
{
    std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<SRun>& pRun : m_aRuns)
        pRun->process.RequestStop();
}

void CStrataTaskRunner::Shutdown()
{
    m_pAlive->store(false);
    std::vector<std::shared_ptr<SRun>> aRuns;
    {
        std::lock_guard lock(m_mutex);
        aRuns = m_aRuns;
    }
    for (const std::shared_ptr<SRun>& pRun : aRuns)
        pRun->process.Stop();
    for (const std::shared_ptr<SRun>& pRun : aRuns)
        pRun->process.Wait();
    std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<SRun>& pRun : aRuns)
        m_aRuns.erase(std::remove(m_aRuns.begin(), m_aRuns.end(), pRun), m_aRuns.end());
}

void CStrataTaskRunner::ExecuteTask()
{
    CStrataCommandDlg dialog(m_pApp, m_pTasks, m_pApplications, nullptr);
    std::wstring sScript;
    if (!FindConsoleScript(sScript))
        return;
    if (dialog.DoModal() != Win::IDOK)
        return;
    StartTask(sScript, dialog.GetCommand());
}

void CExecuteTaskCmd::Execute(int)
{
    if (m_pRunner)
        m_pRunner->ExecuteTask();
}

void CStopTaskCmd::Execute(int)
{
    if (m_pRunner)
        m_pRunner->StopRuns();
}

void CStopTaskCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_pRunner && m_pRunner->IsRunning() ? 1 : 0);
}

} // namespace Strata
