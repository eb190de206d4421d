#include "Synx/Components/AutoFill/AFViewEdit.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/viewcells/ViewCells.h"

namespace QM::SyntaxParser::AutoFill
{

using QM::Editor::CTextIterator;
using QM::Editor::CViewTextIterator;
using QM::Editor::IViewEdit;
using QM::Editor::SViewRange;

bool IsFollower(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L']' || ch == L')' || ch == L'}' || ch == L'\n';
}

IViewEdit* StdViewEdit(ISynxDocument* pDocument)
{
    if (!pDocument)
        return nullptr;
    QM::SDK::IDocument* pHost = pDocument->GetDocument();
    if (!QM::Base::IsAlive(pHost))
        return nullptr;
    QM::SDK::IStandartView* pView = nullptr;
    try
    {
        pView = pHost->GetActiveView();
    }
    catch (const QM::Base::CException&)
    {
        // A document without a view: nothing to fill in.
        return nullptr;
    }
    if (!QM::Base::IsAlive(pView))
        return nullptr;
    try
    {
        IViewEdit* pEdit = pView->GetViewEdit();
        return QM::Base::IsAlive(pEdit) ? pEdit : nullptr;
    }
    catch (const QM::Base::CAccessViolation&)
    {
        return nullptr;
    }
}

IViewEdit* RequireStdViewEdit(ISynxDocument* pDocument, int nLine, const char* szSource)
{
    IViewEdit* pEdit = StdViewEdit(pDocument);
    if (!pEdit)
        throw QM::Base::CCriticalError(std::string("pStdView"), nLine, szSource);
    return pEdit;
}

CViewTextIterator ViewPos(IViewEdit* pView, const CTextIterator& docPos)
{
    CViewTextIterator it = pView->GetViewBuffer()->Begin();
    it.SetDocPos(docPos);
    return it;
}

CTextIterator DocPos(IViewEdit* pView, int x, int y)
{
    CTextIterator it = pView->GetDocBuffer()->Begin();
    it.SetPos(x, y);
    return it;
}

bool AtEnd(const CTextIterator& it)
{
    return it.GetPos().y == it.GetLinesCount() - 1 && it.GetPos().x >= it.GetCurLineLength();
}

void OneUndoStep(IViewEdit* pView, const std::function<void(QM::Editor::IURBase*)>& fnChange)
{
    QM::Editor::IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    try
    {
        fnChange(pGroup);
    }
    catch (...)
    {
        pGroup->End(true);
        throw;
    }
    pGroup->End(true);
}

void AddDelete(IViewEdit* pView, QM::Editor::IURBase* pGroup, const CTextIterator& from, const CTextIterator& to)
{
    pGroup->Add(pView->CreateURDelete(SViewRange(ViewPos(pView, from), ViewPos(pView, to), false)));
}

void AddInsert(IViewEdit* pView, QM::Editor::IURBase* pGroup, const CTextIterator& at, const std::wstring& sText)
{
    const CViewTextIterator it = ViewPos(pView, at);
    pGroup->Add(pView->CreateURInsert(SViewRange(it, it, false), sText, false));
}

CTextIterator Caret(IViewEdit* pView)
{
    return pView->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos();
}

void PutCaret(IViewEdit* pView, const CTextIterator& docPos)
{
    const CViewTextIterator it = ViewPos(pView, docPos);
    pView->GetTextProcessor()->GetSelection()->SetSel(SViewRange(it, it, false), true);
    pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

std::wstring IndentOfColumns(int nColumns, bool bSpaces, int nTabSize)
{
    if (nColumns <= 0)
        return {};
    if (bSpaces || nTabSize <= 0)
        return std::wstring(static_cast<std::size_t>(nColumns), L' ');
    return std::wstring(static_cast<std::size_t>(nColumns / nTabSize), L'\t') +
           std::wstring(static_cast<std::size_t>(nColumns % nTabSize), L' ');
}

std::wstring IndentUnit(bool bSpaces, int nTabSize)
{
    return bSpaces ? std::wstring(static_cast<std::size_t>(nTabSize > 0 ? nTabSize : 4), L' ') : std::wstring(L"\t");
}

} // namespace QM::SyntaxParser::AutoFill
