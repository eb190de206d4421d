#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/viewcells/ViewCells.h"

#include <algorithm>

namespace QM::Find::EditorText
{

namespace
{

using QM::Editor::CTextIterator;
using QM::Editor::SDocRange;
using QM::Editor::SViewRange;

CTextIterator At(QM::Editor::IViewEdit* pView, int nPos)
{
    return pView->GetDocBuffer()->Begin() + nPos;
}

SViewRange ViewRange(QM::Editor::IViewEdit* pView, int nStart, int nEnd)
{
    return SViewRange(*pView->GetViewBuffer(), SDocRange(At(pView, nStart), At(pView, nEnd)));
}

int PositionOf(QM::Editor::IViewEdit* pView, const CTextIterator& it)
{
    return it.Distance(pView->GetDocBuffer()->Begin());
}

// The number of positions the text takes: one per character, one per line break.
int Steps(const std::wstring& sText)
{
    return static_cast<int>(sText.size());
}

} // namespace

std::wstring DocumentText(QM::SDK::IStandartDocument* pDocument)
{
    if (!pDocument)
        return {};
    QM_CHECK_ALIVE(pDocument);
    return pDocument->GetController()->GetDocBuffer()->GetText(L"\n");
}

std::wstring Text(QM::Editor::IViewEdit* pView)
{
    return pView->GetDocBuffer()->GetText(L"\n");
}

int Length(QM::Editor::IViewEdit* pView)
{
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    return pBuffer->End().Distance(pBuffer->Begin());
}

void GetSelection(QM::Editor::IViewEdit* pView, int& nStart, int& nEnd)
{
    const SDocRange range = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    nStart = PositionOf(pView, range.begin);
    nEnd = PositionOf(pView, range.end);
    if (nEnd < nStart)
        std::swap(nStart, nEnd);
}

void Select(QM::Editor::IViewEdit* pView, int nStart, int nEnd, bool bExpand)
{
    if (bExpand)
        if (QM::SDK::ICodeColapsingManager* pFolding = pView->GetCodeColapsingManager())
            pFolding->ExpandAround(At(pView, nStart));
    QM::Editor::ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange range = pSelection->GetSel();
    range.begin.SetDocPos(At(pView, nStart));
    range.end.SetDocPos(At(pView, nEnd));
    range.m_bBlock = false;
    pSelection->SetSel(range, true);
}

bool CanEdit(QM::Editor::IViewEdit* pView, int nStart, int nEnd)
{
    QM::Editor::IReadOnlyManager* pReadOnly = pView->GetReadOnlyManager();
    return !pReadOnly || pReadOnly->CanEdit(ViewRange(pView, nStart, nEnd)) != 0;
}

int AddReplacement(QM::Editor::IViewEdit* pView, QM::Editor::IURBase* pGroup, int nStart, int nEnd,
                   const std::wstring& sText)
{
    if (nStart != nEnd)
        pGroup->Add(pView->CreateURDelete(ViewRange(pView, nStart, nEnd)));
    if (!sText.empty())
        pGroup->Add(pView->CreateURInsert(ViewRange(pView, nStart, nStart), sText, false));
    return nStart + Steps(sText);
}

QM::Editor::IURBase* OpenGroup(QM::Editor::IViewEdit* pView, QM::Editor::IURBase*& pGroup)
{
    if (!pGroup)
    {
        pGroup = pView->CreateURBase();
        pGroup->Begin(pView, 0);
    }
    return pGroup;
}

void ReplaceSelectionInGroup(QM::Editor::IViewEdit* pView, QM::Editor::IURBase* pGroup, const std::wstring& sText)
{
    int nStart = 0, nEnd = 0;
    GetSelection(pView, nStart, nEnd);
    const int nAfter = AddReplacement(pView, pGroup, nStart, nEnd, sText);
    Select(pView, nAfter, nAfter, false);
}

int ReplaceAsOneStep(QM::Editor::IViewEdit* pView, int nStart, int nEnd, const std::wstring& sText)
{
    QM::Editor::IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    int nAfter = nStart;
    try
    {
        nAfter = AddReplacement(pView, pGroup, nStart, nEnd, sText);
        // The selection covers the new text, as it covered the old.
        Select(pView, nStart, nAfter, false);
    }
    catch (...)
    {
        // What was done stays one step that can be undone.
        pGroup->End(true);
        throw;
    }
    pGroup->End(true);
    return nAfter;
}

} // namespace QM::Find::EditorText
