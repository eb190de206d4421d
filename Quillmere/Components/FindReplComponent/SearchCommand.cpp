#include "Quillmere/Components/FindReplComponent/SearchCommand.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IResourceManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/GoToLineDlg.h"
#include "Quillmere/Components/FindReplComponent/Ui/FRDlgRunner.h"
#include "Win/Gui/App.h"

#include <utility>

namespace QM::Find
{

namespace
{

const char* const kCommandSource = "Components\\FindReplComponent\\SearchCommand";

constexpr int kF3 = 0x72;
constexpr int kCtrl = QM::SDK::kHotKeyCtrl;
constexpr int kCtrlShift = QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift;
constexpr int kRegularExpressionFlag = 8;

// The picture at a place of the host's main icon list; none in a host that has no such list.
Win::HICON MainIcon(QM::SDK::IApplication* pApplication, int nIcon)
{
    try
    {
        QM::SDK::IResourceManager* pResources = pApplication->GetResourceManager();
        return pResources ? pResources->GetMainIcon(nIcon) : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

QM::SDK::IApplication* CheckedApplication(QM::SDK::IApplication* pApplication)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kCommandSource);
    return pApplication;
}

} // namespace

// ---- Bases -----------------------------------------------------------------------------------

CBaseSearchCommand::CBaseSearchCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption,
                                       int nIcon, std::vector<QM::SDK::SHotKey> aHotKeys)
    : QM::SDK::CEmptyCmd(sCaption), m_pApplication(CheckedApplication(pApplication)),
      m_aHotKeys(std::move(aHotKeys))
{
    m_hIcon = MainIcon(m_pApplication, nIcon);
}

void CBaseSearchCommand::EnableWithDocuments(Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    QM::SDK::IDocManager* pManager = m_pApplication->GetDocManager();
    pCmdUI->Enable(pManager && pManager->GetOpenDocumentCount() > 0 ? 1 : 0);
}

CBaseDlgSearchCommand::CBaseDlgSearchCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner,
                                             const std::wstring& sCaption, int nIcon,
                                             std::vector<QM::SDK::SHotKey> aHotKeys)
    : CBaseSearchCommand(pApplication, sCaption, nIcon, std::move(aHotKeys)), m_pRunner(pRunner)
{
    QM::Base::CheckAlive(pRunner && pRunner->m_nValid == QM::Base::kValidAlive, __LINE__, kCommandSource);
}

CBaseIterFindCommand::CBaseIterFindCommand(QM::SDK::IApplication* pApplication, CFinder* pFinder,
                                           const std::wstring& sCaption, int nIcon,
                                           std::vector<QM::SDK::SHotKey> aHotKeys)
    : CBaseSearchCommand(pApplication, sCaption, nIcon, std::move(aHotKeys)), m_pFinder(pFinder)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFinder), __LINE__, kCommandSource);
}

bool CBaseIterFindCommand::TakeSelectionAsFindText()
{
    std::wstring sText;
    try
    {
        QM::Editor::IViewEdit* pView = m_pApplication->GetActiveViewEdit();
        QM::Editor::SDocRange range = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
        if (range.end.GetPos() < range.begin.GetPos())
            std::swap(range.begin, range.end);
        sText = pView->GetDocBuffer()->GetText(range.begin, range.end, L"\n");
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
        // No active edit view: the search runs with the request as it is.
        sText.clear();
    }
    catch (const std::exception&)
    {
        // A view going away meanwhile: the same.
        sText.clear();
    }
    if (sText.empty())
        return false;
    CFindData* pRequest = m_pFinder->GetFindData();
    pRequest->m_findOptions.GetFindHistory().Add(sText);
    pRequest->m_findOptions.SetFlags(pRequest->m_findOptions.m_nFlags & ~kRegularExpressionFlag);
    pRequest->m_scopeData.SetScope(kCurrentDocument);
    return true;
}

// ---- The commands ----------------------------------------------------------------------------

CFindCommand::CFindCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner)
    : CBaseDlgSearchCommand(pApplication, pRunner, L"&Find", 13, {{'F', kCtrl}})
{
}

void CFindCommand::Execute(int)
{
    m_pRunner->RunFind();
}

CReplaceCommand::CReplaceCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner)
    : CBaseDlgSearchCommand(pApplication, pRunner, L"&Replace", 14, {{'H', kCtrl}})
{
}

void CReplaceCommand::Execute(int)
{
    m_pRunner->RunReplace();
}

CFindAllCommand::CFindAllCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner)
    : CBaseDlgSearchCommand(pApplication, pRunner, L"Find &in Files...", 15, {{'F', kCtrlShift}})
{
}

void CFindAllCommand::Execute(int)
{
    m_pRunner->RunFindInFiles();
}

CReplaceAllCommand::CReplaceAllCommand(QM::SDK::IApplication* pApplication, CFRDlgRunner* pRunner)
    : CBaseDlgSearchCommand(pApplication, pRunner, L"Repl&ace in Files...", 27, {{'H', kCtrlShift}})
{
}

void CReplaceAllCommand::Execute(int)
{
    m_pRunner->RunReplaceInFiles();
}

CFindNextCommand::CFindNextCommand(QM::SDK::IApplication* pApplication, CFinder* pFinder)
    : CBaseIterFindCommand(pApplication, pFinder, L"Find &Next", 28, {{kF3, 0}})
{
}

void CFindNextCommand::Execute(int)
{
    TakeSelectionAsFindText();
    m_pFinder->FindNext();
}

CFindPreviousCommand::CFindPreviousCommand(QM::SDK::IApplication* pApplication, CFinder* pFinder)
    : CBaseIterFindCommand(pApplication, pFinder, L"Find &Previous", 29, {{kF3, QM::SDK::kHotKeyShift}})
{
}

void CFindPreviousCommand::Execute(int)
{
    TakeSelectionAsFindText();
    m_pFinder->FindPrevious();
}

// ---- Go to line ------------------------------------------------------------------------------

CGoToLineCommand::CGoToLineCommand(QM::SDK::IApplication* pApplication)
    : QM::SDK::CEmptyCmd(L"Go to line"), m_pApplication(CheckedApplication(pApplication))
{
    m_hIcon = MainIcon(m_pApplication, 17);
}

std::vector<QM::SDK::SHotKey> CGoToLineCommand::GetDefaultHotKeys()
{
    return {{'G', kCtrl}};
}

void CGoToLineCommand::Execute(int)
{
    try
    {
        auto* pView = dynamic_cast<QM::SDK::IStandartView*>(m_pApplication->GetActiveView());
        if (!pView)
            return;
        const int nLines = pView->GetViewEdit()->GetDocBuffer()->GetLinesCount();
        Win::CWnd* pParent = Win::CApp::Get() ? Win::CApp::Get()->GetMainWnd() : nullptr;
        CGoToLineDlg dialog(nLines, pParent);
        if (dialog.DoModal() != Win::IDOK)
            return;
        GoToLine(m_pApplication, dialog.GetLineNumber() - 1);
    }
    catch (const std::exception&)
    {
        // A view closing meanwhile, or no main window: there is nowhere to go.
    }
}

bool CGoToLineCommand::GoToLine(QM::SDK::IApplication* pApplication, int nLine)
{
    auto* pView = dynamic_cast<QM::SDK::IStandartView*>(pApplication->GetActiveView());
    if (!pView)
        return false;
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    if (nLine < 0 || nLine >= pBuffer->GetLinesCount())
        return false;
    QM::Editor::CTextIterator pos = pBuffer->Begin();
    pos.SetPos(QM::Base::CTextPoint(0, nLine));
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
    pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(2);
    return true;
}

} // namespace QM::Find
