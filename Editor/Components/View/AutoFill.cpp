#include "Editor/Components/View/AutoFill.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Editor/Components/View/TextHelper.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/buffer/CharTypes.h"
#include "Lib/viewcells/ViewCells.h"

#include <algorithm>
#include <string>

namespace QM::Editor
{

using CommandHelpers::IsBlank;

namespace
{

constexpr const char* kAutoFillSource = "Components\\View\\Commands\\Edit\\AutoFill";

IViewEdit* LiveView(IViewEdit* pView, int nLine)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), nLine, kAutoFillSource);
    return pView;
}

bool AtStart(const CTextIterator& it)
{
    return it.GetPos() == QM::Base::CTextPoint();
}

CViewTextIterator ViewOf(IViewEdit* pView, const CTextIterator& docPos)
{
    CViewTextIterator it = pView->GetViewBuffer()->Begin();
    it.SetDocPos(docPos);
    return it;
}

void PutCaret(IViewEdit* pView, const CViewTextIterator& caret)
{
    pView->GetTextProcessor()->GetSelection()->SetSel(SViewRange(caret, caret, false), true);
}

// One undo step at docPos: sUnit, then sTail right after it; the caret ends
// between the two.
void InsertAroundCaret(IViewEdit* pView, const CTextIterator& docPos, const std::wstring& sUnit,
                       const std::wstring& sTail)
{
    IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    try
    {
        const CViewTextIterator at = ViewOf(pView, docPos);
        pGroup->Add(pView->CreateURInsert(SViewRange(at, at, false), sUnit, false));
        CTextIterator afterUnit = docPos;
        afterUnit.SetPos(docPos.GetPos().x + static_cast<int>(sUnit.size()), docPos.GetPos().y);
        const CViewTextIterator caret = ViewOf(pView, afterUnit);
        if (!sTail.empty())
            pGroup->Add(pView->CreateURInsert(SViewRange(caret, caret, false), sTail, false));
        PutCaret(pView, ViewOf(pView, afterUnit));
    }
    catch (...)
    {
        // What was inserted stays one step that can be undone.
        pGroup->End(true);
        throw;
    }
    pGroup->End(true);
}

// The blanks at the start of a document line.
std::wstring LineIndent(IViewEdit* pView, int nLine)
{
    CTextIterator from = pView->GetDocBuffer()->Begin();
    from.SetPos(0, nLine);
    CTextIterator to = from;
    while (to.GetPos().x < to.GetCurLineLength() && IsBlank((*to).ch))
        to.SetPos(to.GetPos().x + 1, nLine);
    return pView->GetDocBuffer()->GetText(from, to, L"\n");
}

// The blanks of the new line at the caret: those the typing command copied. It copies none for
// Enter before a non-blank (or with auto indent off), and then the new line still lacks the
// indentation of the line it was broken from (returned as missing, to be inserted first).
struct SNewLineIndent
{
    std::wstring sIndent;
    std::wstring sMissing;
};

SNewLineIndent NewLineIndent(IViewEdit* pView, const CTextIterator& caret)
{
    CTextIterator lineStart = caret;
    lineStart.SetPos(0, caret.GetPos().y);
    SNewLineIndent indent{pView->GetDocBuffer()->GetText(lineStart, caret, L"\n"), {}};
    if (indent.sIndent.empty() && caret.GetPos().y > 0)
        indent.sIndent = indent.sMissing = LineIndent(pView, caret.GetPos().y - 1);
    return indent;
}

// The closing part at the caret goes to a line of its own below the caret's,
// with the caret line's indentation; the caret line gets one unit more.
void SplitPair(IViewEdit* pView, const CTextIterator& caret)
{
    const SNewLineIndent indent = NewLineIndent(pView, caret);
    InsertAroundCaret(pView, caret, indent.sMissing + TextHelper::IndentUnit(pView->GetSettings()),
                      L"\n" + indent.sIndent);
}

} // namespace

CAutoFillManager::CAutoFillManager(IViewEdit* pView) : m_pView(pView)
{
    m_aHandlers.push_back(std::make_shared<CTabsAFHandler>(pView));
    m_aHandlers.push_back(std::make_shared<CNewLineAFHandler>(pView));
}

CAutoFillManager::~CAutoFillManager()
{
    m_nValid = QM::Base::kValidDestroyed;
}

void CAutoFillManager::AddHandler(const std::shared_ptr<IAutoFillHandler>& pHandler)
{
    m_aHandlers.push_back(pHandler);
}

void CAutoFillManager::RemoveHandler(const std::shared_ptr<IAutoFillHandler>& pHandler)
{
    std::erase(m_aHandlers, pHandler);
}

bool CAutoFillManager::OnChar(wchar_t ch, const CViewTextIterator& pos)
{
    LiveView(m_pView, __LINE__);
    // A handler may change the chain while it runs: the copy keeps this round whole.
    const auto aHandlers = m_aHandlers;
    for (const auto& pHandler : aHandlers)
        if (pHandler && pHandler->OnChar(ch, pos))
            return true;
    return false;
}

bool CTabsAFHandler::OnChar(wchar_t ch, const CViewTextIterator& pos)
{
    IViewEdit* pView = LiveView(m_pView, __LINE__);
    ISettings* pSettings = pView->GetSettings();
    if (ch != L'\t' || !pSettings->GetIndentWithSpaces())
        return false;
    CViewTextIterator before = pos;
    if (before.GetPos() == QM::Base::CTextPoint())
        return false;
    --before;
    const int nSpaces = std::max(1, pSettings->GetTabSize());
    IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    try
    {
        pGroup->Add(pView->CreateURDelete(SViewRange(before, pos, false)));
        const SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
        pGroup->Add(pView->CreateURInsert(sel, std::wstring(static_cast<size_t>(nSpaces), L' '), false));
        PutCaret(pView, before + nSpaces);
    }
    catch (...)
    {
        pGroup->End(true);
        throw;
    }
    pGroup->End(true);
    return true;
}

bool CNewLineAFHandler::OnChar(wchar_t ch, const CViewTextIterator& pos)
{
    IViewEdit* pView = LiveView(m_pView, __LINE__);
    if (ch != L'\r' || !pView->GetSettings()->GetAutoIndent())
        return false;
    const CTextIterator caret = pos.GetDocPos();
    // Back over the new line's indentation to the line break before it.
    CTextIterator d = caret;
    if (!AtStart(d))
    {
        do
            --d;
        while (IsBlank((*d).ch) && !AtStart(d));
    }
    if ((*d).ch != L'\n' || AtStart(d))
        return false;
    --d;
    const wchar_t chBefore = (*d).ch;
    const wchar_t chAtCaret = (*caret).ch;
    if (chBefore == L'{')
    {
        if (chAtCaret == L'}')
            SplitPair(pView, caret);
        else
            InsertAroundCaret(
                pView, caret,
                NewLineIndent(pView, caret).sMissing + TextHelper::IndentUnit(pView->GetSettings()), {});
        return true;
    }
    if (chBefore != L'>' || chAtCaret != L'<')
        return false;
    // Only between an opening tag and a closing one: "<a>|</a>".
    CTextIterator next = caret;
    if (next.GetPos().y == next.GetLinesCount() - 1 && next.GetPos().x == next.GetCurLineLength())
        return false;
    ++next;
    if ((*next).ch != L'/' || AtStart(d))
        return false;
    CTextIterator walk = d;
    while (!AtStart(walk))
    {
        --walk;
        const wchar_t chWalk = (*walk).ch;
        if (QM::Base::CCommonCharTypesService::IsDelimiter(chWalk) || chWalk == 1)
            break;
    }
    if ((*walk).ch == L'/')
        return false;
    SplitPair(pView, caret);
    return true;
}

} // namespace QM::Editor
