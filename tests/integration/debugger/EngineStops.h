#pragma once
// For tests of the debugger's windows in the running program (offscreen, with Stepper.so): stop
// reports the real engine wrote for a fixture script run under php-cli and stepped into line by
// line, kept by line, and shown through the component's own controls manager as the session
// hands a stop over.

#include "QMStepper/tests/EngineHarness.h"
#include "Stepper/StepperComponent.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>

QM_RUNNING_HOST("qm_watch_host");

namespace StepperTest
{

inline QM::Stepper::CStepperComponent& Component()
{
    return *dynamic_cast<QM::Stepper::CStepperComponent*>(Host().Get().GetComponent(L"IDebuggerComponent").get());
}

// The script run once under the engine: a stop before every line that runs, each report as the
// engine sent it.
class EngineStops
{
public:
    EngineStops(const std::string& sName, const std::string& sScript)
    {
        namespace ET = QM::Stepper::Engine::Test;
        if (ET::EnginePath().empty())
            return;
        m_pRun = std::make_unique<ET::SDebugScript>(sName, sScript);
        if (!m_pRun->ide.Start("stepinto"))
            return;
        for (int i = 0; i < 200; ++i)
        {
            bool bOk = false;
            const std::string sText = m_pRun->ide.Receive(bOk);
            if (!bOk || sText.find("EndScript") != std::string::npos)
                break;
            ET::SStop stop;
            std::string sError;
            if (!ET::ParseStopReport(sText, stop, sError))
                break;
            m_reports.try_emplace(int(stop.nLine), sText);
            m_pRun->ide.Step("stepinto");
        }
        m_pRun->php.Wait();
    }

    bool Has(std::initializer_list<int> aLines) const
    {
        return std::all_of(aLines.begin(), aLines.end(), [&](int n) { return m_reports.count(n) != 0; });
    }
    std::string Lines() const
    {
        std::string s = "stops at lines:";
        for (const auto& [nLine, sText] : m_reports)
            s += " " + std::to_string(nLine);
        return s;
    }
    std::string Script() const { return m_pRun ? m_pRun->sScript : std::string(); }

    // The stop before the line, read by the component's reader and handed to its controls
    // manager as the session's posted report is.
    void Show(int nLine) const
    {
        const auto it = m_reports.find(nLine);
        ASSERT_NE(it, m_reports.end()) << "no stop at line " << nLine;
        auto* pReport = new QM::Stepper::SStopReport;
        Component().StopReader().ParseStopReport(Win::FromUtf8(it->second), *pReport);
        Component().ControlsManager().ShowBreakState(pReport);
        QM::Testing::Pump();
    }
    // A report of the script's file and a line, with no frame.
    void ShowWithoutFrames() const
    {
        auto* pReport = new QM::Stepper::SStopReport;
        pReport->m_sFile = Win::FromUtf8(Script());
        pReport->m_nLine = 3;
        Component().ControlsManager().ShowBreakState(pReport);
        QM::Testing::Pump();
    }
    // The innermost frame's top-level variables at that stop: name and value.
    std::map<std::wstring, std::wstring> TopLevelValues(int nLine) const
    {
        std::map<std::wstring, std::wstring> values;
        const auto it = m_reports.find(nLine);
        if (it == m_reports.end())
            return values;
        QM::Stepper::CVariablesSaxParser reader;
        QM::Stepper::SStopReport report;
        reader.ParseStopReport(Win::FromUtf8(it->second), report);
        if (report.m_aFrames.empty())
            return values;
        const QM::Stepper::CVariableTree& variables = report.m_aFrames[0].m_variables;
        for (auto v = variables.begin(); v.node; v = variables.next_sibling(v))
            values.try_emplace(v->m_sName, v->m_sValue);
        return values;
    }

private:
    std::unique_ptr<QM::Stepper::Engine::Test::SDebugScript> m_pRun;
    std::map<int, std::string> m_reports;
};

// The running program with the engine; the documents a stop opened are closed after each test.
class EngineStopsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QM_REQUIRE_ENGINE();
        Host().Get();
    }
    void TearDown() override
    {
        if (QM::Stepper::Engine::Test::EnginePath().empty())
            return;
        Host().Get().GetDocManager()->CloseAll()->Close();
        QM::Testing::Pump();
    }
};

// Selects the text from (line, column) to (line, column), all from 0, in the view.
inline void SelectText(QM::Editor::IViewEdit* pEdit, int nLine1, int nColumn1, int nLine2, int nColumn2)
{
    auto At = [&](int nLine, int nColumn) {
        QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
        docPos.SetPos(nColumn, nLine);
        QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
        at.SetDocPos(docPos);
        return at;
    };
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(At(nLine1, nColumn1), At(nLine2, nColumn2), false), true);
}

} // namespace StepperTest
