#include "Stepper/Components/StepperCommands/StepperCommands.h"

#include "Stepper/Components/DebugStarter/DebugStarter.h"
#include "Stepper/Components/StepperControlsManager/StepperParts.h"
#include "Stepper/Components/StepperCtxMenuManager/StepperCtxMenuManager.h"
#include "Stepper/Components/VarReceivier/VarReceivier.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/SDK/ActiveView.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SDK/IWatchCtrl.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"

#include <boost/bind/bind.hpp>

#include <cwctype>
#include <exception>
#include <memory>

namespace QM::Stepper
{

namespace
{
// Both ways: a toolbar button keeps whatever state it was last given, so a command that only
// ever disabled would stay grey there once a rule had held.
void EnableIf(Win::CCmdUI* pCmdUI, bool bEnabled)
{
    if (pCmdUI)
        pCmdUI->Enable(bEnabled ? 1 : 0);
}

bool HasDocuments(QM::SDK::IApplication* pApp)
{
    return QM::SDK::MayHaveActiveView(pApp);
}
} // namespace

bool IsPhpDocumentActive(QM::SDK::IApplication* pApp)
{
    if (!HasDocuments(pApp))
        return false;
    try
    {
        QM::SDK::IStandartDocument* pDocument = pApp->GetDocManager()->GetActiveStandartDocument();
        auto pParser =
            std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
        QM::SyntaxParser::ISynxDocumentManager* pDocs = pParser ? pParser->GetSynxDocManager() : nullptr;
        if (!pDocument || !pDocs)
            return false;
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = pDocs->GetDocument(pDocument);
        // The factory's name alone decides: a PHP document's text may hold anything.
        return pSynx && pSynx->GetFactoryName() == L"PHPSynxDocFactory";
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void RedrawActiveScreen(QM::SDK::IApplication* pApp)
{
    if (!HasDocuments(pApp))
        return;
    try
    {
        if (QM::Editor::IViewEdit* pEdit = pApp->FindActiveViewEdit())
            pEdit->GetViewScreen()->RecalcLayout();
    }
    catch (const std::exception&)
    {
        // A screen that cannot repaint shows the change with its next paint.
    }
}

bool CStepperSessionCmd::IsLive() const
{
    return m_pSession && m_pSession->IsInRequest();
}

bool CStepperSessionCmd::IsBetweenRequests() const
{
    return m_pSession && m_pSession->IsRunning() && !m_pSession->IsInRequest();
}

void CStepperSessionCmd::EnableWithDocuments(Win::CCmdUI* pCmdUI) const
{
    EnableIf(pCmdUI, HasDocuments(m_pApp));
}

void CStepperSessionCmd::EnableForSteps(Win::CCmdUI* pCmdUI) const
{
    EnableIf(pCmdUI, HasDocuments(m_pApp) && !IsBetweenRequests());
}

std::vector<QM::SDK::SHotKey> CStepperCmd::GetDefaultHotKeys()
{
    return {m_key};
}

void CStepperSessionCmd::StepOrStart(void (CVarReceivier::*pfnStep)(), const wchar_t* szCommand)
{
    if (IsLive())
        (m_pSession->*pfnStep)();
    else if (m_pStarter)
        m_pStarter->StartFile(szCommand);
}

void CStepperSessionCmd::Step(void (CVarReceivier::*pfnStep)(), const wchar_t* szCommand)
{
    // A hot key reaches Execute whatever the update said.
    if (!IsBetweenRequests())
        StepOrStart(pfnStep, szCommand);
}

void CStepperStartCmd::Execute(int)
{
    StepOrStart(&CVarReceivier::SendContinue, L"continue");
}

void CStepperStepIntoCmd::Execute(int)
{
    Step(&CVarReceivier::SendStepInto, L"stepinto");
}

void CStepperStepOverCmd::Execute(int)
{
    Step(&CVarReceivier::SendStepOver, L"stepover");
}

void CStepperStartHomeUrlCmd::Execute(int)
{
    if (IsLive())
        m_pSession->SendContinue();
    else if (m_pStarter)
        m_pStarter->StartHomeUrl();
}

CStepperStartUrlCmd::CStepperStartUrlCmd(CVarReceivier* pSession, CDebugStarter* pStarter,
                                         QM::SDK::IApplication* pApp, Win::HICON hIcon)
    : CStepperSessionCmd(L"Debug URL", L"CStepperStartUrlCmd", {119, 0}, hIcon, pSession, pStarter, pApp)
{
    if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp))
    {
        using boost::placeholders::_1;
        pProject->sigProjectOpened.connect(boost::bind(&CStepperStartUrlCmd::OnProjectOpened, this, _1));
        pProject->sigProjectClosed.connect(boost::bind(&CStepperStartUrlCmd::OnProjectClosed, this, _1));
    }
    m_lists.LoadGlobalList(pApp);
}

CStepperStartUrlCmd::~CStepperStartUrlCmd()
{
    // An unchanged list is in the store as it stands. Writing it anyway would cost the duplicate
    // objects the host releases at start (and every command at exit) a deletion of the key,
    // which asks the secret storage about the key's values.
    if (m_lists.IsGlobalListChanged())
        m_lists.SaveGlobalList(m_pApp);
}

void CStepperStartUrlCmd::Execute(int)
{
    Win::CApp* pGuiApp = Win::CApp::Get();
    CUrlDialog dialog(m_lists.DialogList(), pGuiApp ? pGuiApp->GetMainWnd() : nullptr);
    if (dialog.DoModal() != Win::IDOK)
        return;
    const std::wstring sUrl = dialog.GetUrl();
    m_lists.AddToHistory(sUrl);
    // Written at once as well: the program lets its settings store go before its commands, so
    // the write at the command's end finds no store at the program's exit.
    if (m_lists.IsGlobalListChanged())
        m_lists.SaveGlobalList(m_pApp);
    if (m_pStarter)
        m_pStarter->StartUrl(L"continue", sUrl);
}

void CStepperThreadCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    EnableIf(pCmdUI, m_pSession && m_pSession->IsRunning());
}

void CStepperStopDebugCmd::Execute(int)
{
    m_pSession->Stop();
}

void CStepperBreakCmd::Execute(int)
{
    m_pSession->SendBreakRequest();
}

void CStepperStopRequestCmd::Execute(int)
{
    m_pSession->SendStopRequest();
}

void CAddRemoveBPCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    EnableIf(pCmdUI, IsPhpDocumentActive(m_pApp));
}

int CAddRemoveBPCmd::TargetLine()
{
    QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit();
    const QM::Editor::SViewRange sel = pEdit->GetTextProcessor()->GetSelection()->GetSel();
    return sel.end.GetDocPos().GetPos().y;
}

void CAddRemoveBPCmd::ToggleAt()
{
    if (!HasDocuments(m_pApp))
        return;
    try
    {
        const int nLine = TargetLine();
        QM::SDK::IView* pView = m_pApp->GetActiveView();
        QM::SDK::IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
        if (!pDocument)
            return;
        if (m_pBreakpoints)
            m_pBreakpoints->Toggle(pDocument->GetPathName(), nLine);
        RedrawActiveScreen(m_pApp);
    }
    catch (const std::exception&)
    {
        // No active edit view: nothing to toggle.
    }
}

void CAddRemoveBPCmd::Execute(int)
{
    ToggleAt();
}

int CAddRemoveBPCtxCmd::TargetLine()
{
    return m_pMenu->GetLineAtPoint();
}

void CClearAllBPCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    EnableIf(pCmdUI, HasDocuments(m_pApp));
}

void CClearAllBPCmd::Execute(int)
{
    if (m_pBreakpoints)
        m_pBreakpoints->Clear();
    RedrawActiveScreen(m_pApp);
}

std::wstring CAddWatchCmd::WatchText(std::wstring sText)
{
    auto IsSpace = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    while (!sText.empty() && IsSpace(sText.back()))
        sText.pop_back();
    std::size_t nFirst = 0;
    while (nFirst < sText.size() && IsSpace(sText[nFirst]))
        ++nFirst;
    sText.erase(0, nFirst);
    if (!sText.empty() && sText.front() == L'$')
        sText.erase(0, 1);
    return sText;
}

void CAddWatchCmd::Execute(int)
{
    try
    {
        if (!m_pWatch || !m_pEditor)
            return;
        QM::Editor::IViewEdit* pEdit = m_pEditor->GetActiveViewEdit();
        if (!pEdit)
            return;
        QM::Editor::SDocRange range = pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
        if (range.begin == range.end)
        {
            // The word operations stop at a delimiter, the "$" before a name among them.
            range.begin.MoveToWordStart();
            range.end.MoveToWordEnd();
        }
        else if (range.end < range.begin)
            range = QM::Editor::SDocRange(range.end, range.begin);
        m_pWatch->AddWatch(WatchText(pEdit->GetDocBuffer()->GetText(range.begin, range.end, L"\n")));
    }
    catch (...)
    {
        // No active edit view, or one that cannot be read: nothing to add.
    }
}

void CAddWatchCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    bool bEnabled = false;
    try
    {
        bEnabled = m_pEditor && m_pEditor->GetActiveViewEdit() && IsPhpDocumentActive(m_pApp);
    }
    catch (...)
    {
    }
    EnableIf(pCmdUI, bEnabled);
}

} // namespace QM::Stepper
