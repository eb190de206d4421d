#include "Quillmere/Components/FindReplComponent/Ui/FRDlgRunner.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Lib/sweak_ptr.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/Components/FindReplComponent/FindReplCmp.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceTabCtrl.h"

#include <utility>

namespace QM::Find
{

namespace
{

const char* const kRunnerSource = "Components\\FindReplComponent\\Ui\\FRDlgRunner";

// The active view's selection in document coordinates, its ends in text order.
QM::Editor::SDocRange OrderedSelection(QM::Editor::IViewEdit* pView)
{
    QM::Editor::SDocRange range = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    if (range.end.GetPos() < range.begin.GetPos())
        std::swap(range.begin, range.end);
    return range;
}

bool IsProjectOpen(QM::SDK::IApplication* pApplication)
{
    try
    {
        QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApplication);
        return pProject && pProject->IsOpened();
    }
    catch (const QM::Base::CException&)
    {
        // A host without the project manager has no project.
        return false;
    }
}

int OpenDocumentCount(QM::SDK::IApplication* pApplication)
{
    QM::SDK::IDocManager* pManager = pApplication->GetDocManager();
    return pManager ? pManager->GetOpenDocumentCount() : 0;
}

} // namespace

CFRDlgRunner::CFRDlgRunner(QM::SDK::IApplication* pApplication, CFindReplaceTabCtrl* pDialog, CFinder* pFinder)
    : m_pApplication(pApplication), m_pDialog(pDialog), m_pFinder(pFinder)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kRunnerSource);
    QM::Base::CheckAlive(pDialog && pDialog->m_nValid == QM::Base::kValidAlive, __LINE__, kRunnerSource);
    QM::Base::CheckAlive(QM::Base::IsAlive(pFinder), __LINE__, kRunnerSource);
}

void CFRDlgRunner::RunFind()
{
    ChooseScope(false);
    // The window and the incremental search never search at once.
    QM::sweak_ptr<QM::SDK::IApplicationComponent> pComponent = m_pApplication->GetComponent(kFindReplComponentName);
    if (auto* pFind = dynamic_cast<CFindReplCmp*>(pComponent.Get()))
        pFind->GetIncrementalSearchManager()->CloseActiveBar();
    m_pDialog->Show(GetTextAtCursor(), true);
}

void CFRDlgRunner::RunReplace()
{
    Show(false, false);
}

void CFRDlgRunner::RunFindInFiles()
{
    Show(true, true);
}

void CFRDlgRunner::RunReplaceInFiles()
{
    Show(true, false);
}

void CFRDlgRunner::Show(bool bInFiles, bool bFindTab)
{
    ChooseScope(bInFiles);
    m_pDialog->Show(GetTextAtCursor(), bFindTab);
}

void CFRDlgRunner::ChooseScope(bool bInFiles)
{
    int nScope = kCurrentDocument;
    const bool bProject = IsProjectOpen(m_pApplication);
    const bool bDocuments = OpenDocumentCount(m_pApplication) != 0;
    if (bInFiles)
        nScope = bProject ? kCurrentProject : bDocuments ? kOpenDocuments : kCustomFolders;
    else if (!bDocuments)
        nScope = bProject ? kCurrentProject : kCustomFolders;
    else
    {
        try
        {
            const QM::Editor::SDocRange range = OrderedSelection(m_pApplication->GetActiveViewEdit());
            if (range.begin.GetPos().y != range.end.GetPos().y)
                nScope = kSelectedText;
        }
        catch (const QM::SDK::CNoSuchActiveViewEditException&)
        {
        }
        catch (const std::exception&)
        {
        }
    }
    m_pFinder->GetFindData()->m_scopeData.SetScope(nScope);
}

std::wstring CFRDlgRunner::GetTextAtCursor()
{
    if (!m_pFinder->GetSettings()->IsFindTextAtCursor())
        return {};
    try
    {
        QM::Editor::IViewEdit* pView = m_pApplication->GetActiveViewEdit();
        QM::Editor::SDocRange range = OrderedSelection(pView);
        if (range.begin == range.end)
        {
            const QM::Editor::CTextIterator& at = range.begin;
            const bool bLineEnd = at.GetPos().x >= at.GetCurLineLength();
            const wchar_t ch = bLineEnd ? L'\n' : (*at).ch;
            if (ch != L' ' && ch != L'\t' && ch != L'\n')
            {
                range.begin.MoveToWordStart();
                range.end.MoveToWordEnd();
                QM::Editor::ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
                QM::Editor::SViewRange word = pSelection->GetSel();
                word.begin.SetDocPos(range.begin);
                word.end.SetDocPos(range.end);
                word.m_bBlock = false;
                pSelection->SetSel(word, true);
            }
        }
        return pView->GetDocBuffer()->GetText(range.begin, range.end, L"\n");
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
        return {};
    }
    catch (const QM::Base::CException&)
    {
        // Without a document the host answers that there is none (find in files, which
        // stays enabled, asks then too); a view failing meanwhile gives no text either.
        return {};
    }
}

} // namespace QM::Find
