#include "Stepper/Components/StepperControlsManager/StepperControlsManager.h"

#include "Stepper/Components/StackCtrl/StackCtrl.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"

#include <exception>
#include <vector>

namespace QM::Stepper
{

void CStepperControlsManager::Init(QM::SDK::IApplication* pApp, const ViewMarginMap* pMargins, CStackCtrl* pStack,
                                   IStepperVariablesWnd* pLocals, IStepperVariablesWnd* pWatch,
                                   CVariablesSaxParser* pParser)
{
    m_pApp = pApp;
    m_pMargins = pMargins;
    m_pStack = pStack;
    m_pLocals = pLocals;
    m_pWatch = pWatch;
    m_pParser = pParser;
}

void CStepperControlsManager::ShowBreakState(SStopReport* pReport)
{
    if (!pReport)
        return;
    try
    {
        if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
            pFrame->BringToForeground();
    }
    catch (const std::exception&)
    {
        // A frame that cannot come to the front still gets the stop shown.
    }
    m_lastStop.m_aFrames = pReport->m_aFrames;
    m_lastStop.m_sFile = pReport->m_sFile;
    m_lastStop.m_nLine = pReport->m_nLine;
    // Only a live record is the session's to hand over; any other is not ours to free.
    if (pReport->m_nValid == SStopReport::kValid)
    {
        pReport->m_nValid = SStopReport::kReleased;
        delete pReport;
    }
    pReport = nullptr;

    // Every stop shows frame 0, so the value tooltips must read frame 0 as well: a frame chosen
    // at an earlier stop belongs to a call stack that is gone.
    m_nSelectedFrame = 0;
    ShowFrameVariables(m_lastStop.m_aFrames.empty() ? nullptr : &m_lastStop.m_aFrames[0].m_variables);

    std::vector<SStackEntry> aRows;
    aRows.reserve(m_lastStop.m_aFrames.size());
    for (const SStackFrame& frame : m_lastStop.m_aFrames)
        aRows.push_back({frame.m_sFile, frame.m_sFunction, frame.m_nLine, frame.m_nGlobals});
    if (m_pStack)
        m_pStack->Fill(aRows);
    OpenStopLocation();
}

void CStepperControlsManager::ShowFrameVariables(const CVariableTree* pVariables)
{
    if (m_pLocals)
        m_pLocals->ShowVariables(pVariables);
    if (m_pWatch)
        m_pWatch->ShowVariables(pVariables);
}

void CStepperControlsManager::OpenStopLocation()
{
    QM::SDK::IDocument* pDocument = nullptr;
    try
    {
        QM::SDK::IDocManager* pDocs = m_pApp ? m_pApp->GetDocManager() : nullptr;
        pDocument = pDocs ? pDocs->OpenAndShowDocument(m_lastStop.m_sFile, nullptr) : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    if (!pDocument)
        return;
    try
    {
        QM_CHECK_ALIVE(pDocument);
        QM::SDK::IStandartView* pView = pDocument->GetActiveView();
        if (!pView)
            return;
        QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
        QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
        const int nLines = pBuffer->GetLinesCount();
        int nLine = m_lastStop.m_nLine - 1;
        if (nLine >= nLines)
            nLine = nLines - 1;
        if (nLine < 0)
            nLine = 0;
        MarkCurrentLine(nLine);
        QM::Editor::CTextIterator docPos = pBuffer->Begin();
        docPos.SetPos(0, nLine);
        pView->Activate(true);
        QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
        at.SetDocPos(docPos);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(at, at, false), true);
        pEdit->GetTextProcessor()->GetVisible()->EnsureVisible(at, 2);
    }
    catch (const std::exception&)
    {
        // A dead document or an editor that cannot move its caret: the windows stay filled.
    }
}

IStepperLineMarks* CStepperControlsManager::MarginOf(QM::SDK::IDocument* pDocument) const
{
    if (!pDocument || !m_pMargins)
        return nullptr;
    QM::SDK::IStandartView* pView = pDocument->GetActiveView();
    if (!pView)
        return nullptr;
    const auto it = m_pMargins->find(pView);
    return it == m_pMargins->end() ? nullptr : it->second;
}

void CStepperControlsManager::MarkCurrentLine(int nLine)
{
    try
    {
        QM::SDK::IDocManager* pDocs = m_pApp ? m_pApp->GetDocManager() : nullptr;
        QM::SDK::IDocument* pDocument = pDocs && !m_lastStop.m_sFile.empty() ? pDocs->FindDocument(m_lastStop.m_sFile)
                                                                              : nullptr;
        if (IStepperLineMarks* pMargin = MarginOf(pDocument))
            pMargin->SetCurrentLine(nLine);
    }
    catch (const std::exception&)
    {
        // A document on its way out has no arrow left to move.
    }
}

void CStepperControlsManager::ClearCurrentLine()
{
    MarkCurrentLine(-1);
}

void CStepperControlsManager::Reset()
{
    MarkCurrentLine(-1);
    // Nothing of the stop stays for the tooltips either.
    m_lastStop.m_aFrames.clear();
    m_nSelectedFrame = -1;
    if (m_pLocals)
        m_pLocals->ClearVariables();
    if (m_pWatch)
        m_pWatch->ClearVariables();
}

void CStepperControlsManager::SelectFrame(int nIndex)
{
    if (nIndex < 0 || std::size_t(nIndex) >= m_lastStop.m_aFrames.size())
        return;
    SStackFrame& frame = m_lastStop.m_aFrames[std::size_t(nIndex)];
    if (m_pParser)
    {
        try
        {
            if (!frame.m_nParsed)
                m_pParser->ParseFrameVariables(nIndex, m_lastStop);
            m_pParser->SetCurrentVariables(frame.m_variables);
        }
        catch (const std::exception&)
        {
            // The reader has logged the block it could not read; the frame shows no variables.
        }
    }
    m_nSelectedFrame = nIndex;
    ShowFrameVariables(&frame.m_variables);
}

void CStepperControlsManager::MarkFrameLine(QM::SDK::IDocument* pDocument, int nLine)
{
    try
    {
        if (IStepperLineMarks* pMargin = MarginOf(pDocument))
            pMargin->SetFrameLine(nLine);
    }
    catch (const std::exception&)
    {
        // The call stack's arrow is a help, never a reason to fail a double-click.
    }
}

std::optional<CVariableTree> CStepperControlsManager::GetSelectedFrameVariables()
{
    if (m_nSelectedFrame < 0 || std::size_t(m_nSelectedFrame) >= m_lastStop.m_aFrames.size())
        return std::nullopt;
    return m_lastStop.m_aFrames[std::size_t(m_nSelectedFrame)].m_variables;
}

} // namespace QM::Stepper
