#pragma once
// Stand-ins for the debugger component's parts that come later (its controls manager, its
// breakpoint list and its settings), recording what the debugger's windows and session ask of
// them. The controls manager fills the call-stack window from each report as the real one does.

#include "Stepper/Components/StackCtrl/StackCtrl.h"
#include "Stepper/Components/StepperSettings/IStepperSettings.h"
#include "Stepper/Components/VarsParser/PhpVariable.h"

#include "Interface/SDK/IDocument.h"
#include "Interface/Stepper/IStepperBreakpoints.h"
#include "Interface/Stepper/IStepperControlsManager.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace StepperTest
{

class CRecordingControls : public QM::Stepper::IStepperControlsManager
{
public:
    void ShowBreakState(QM::Stepper::SStopReport* pReport) override
    {
        m_aCalls.push_back(L"ShowBreakState");
        m_nValidSeen = pReport->m_nValid;
        m_aReports.push_back(*pReport);
        if (m_pStack)
        {
            std::vector<QM::Stepper::SStackEntry> aEntries;
            for (const QM::Stepper::SStackFrame& f : pReport->m_aFrames)
                aEntries.push_back({f.m_sFile, f.m_sFunction, f.m_nLine, f.m_nGlobals});
            m_pStack->Fill(aEntries);
        }
        pReport->m_nValid = QM::Stepper::SStopReport::kReleased;
        delete pReport;
        ++m_nReports;
    }
    void ClearCurrentLine() override { m_aCalls.push_back(L"ClearCurrentLine"); }
    void Reset() override { m_aCalls.push_back(L"Reset"); }
    void SelectFrame(int nIndex) override { m_aCalls.push_back(L"SelectFrame " + std::to_wstring(nIndex)); }
    void MarkFrameLine(QM::SDK::IDocument* pDocument, int nLine) override
    {
        m_aCalls.push_back(L"MarkFrameLine " + (pDocument ? pDocument->GetPathName() : std::wstring(L"-")) + L" " +
                           std::to_wstring(nLine));
    }
    std::optional<QM::Stepper::CVariableTree> GetSelectedFrameVariables() override { return std::nullopt; }

    QM::Stepper::CStackCtrl* m_pStack = nullptr;
    std::vector<std::wstring> m_aCalls;
    std::vector<QM::Stepper::SStopReport> m_aReports;
    int m_nValidSeen = 0;
    std::atomic<int> m_nReports{0};
};

class CFixedBreakpoints : public QM::Stepper::IStepperBreakpoints
{
public:
    std::wstring ToXml() override
    {
        std::lock_guard lock(m_mutex);
        ++m_nReads;
        return m_sXml;
    }
    void Set(const std::wstring& sXml)
    {
        std::lock_guard lock(m_mutex);
        m_sXml = sXml;
    }

    std::mutex m_mutex;
    std::wstring m_sXml;
    int m_nReads = 0;
};

class CFakeStepperSettings : public QM::Stepper::IStepperSettings
{
public:
    std::wstring GetPhpToolset() override { return {}; }
    std::wstring GetPhpVersion() override { return L"8.2"; }
    std::wstring GetVirtualHostUrl() override { return m_sHostUrl; }
    std::wstring GetVirtualFolder() override { return m_sVirtualFolder; }
    std::wstring GetPhpIniFolder() override { return {}; }
    std::wstring GetWebServer() override { return m_sWebServer; }
    std::wstring GetPort() override { return m_sPort; }
    std::wstring GetPhpExePath() override { return {}; }
    int IsPhpIniChanged() override { return 0; }
    void ClearPhpIniChanged() override {}
    std::wstring GetPhpPlatform() override { return L"x64"; }
    std::wstring GetEngineKey() override { return m_sKey; }

    std::wstring m_sHostUrl = L"http://localhost/";
    std::wstring m_sVirtualFolder = L"/srv/site";
    std::wstring m_sWebServer;
    std::wstring m_sPort = L"6000";
    std::wstring m_sKey;
};

} // namespace StepperTest
