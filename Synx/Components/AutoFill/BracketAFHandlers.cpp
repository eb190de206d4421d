#include "Synx/Components/AutoFill/BracketAFHandlers.h"

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Synx/Components/AutoFill/AFViewEdit.h"

#include <algorithm>
#include <functional>

namespace QM::SyntaxParser
{

using QM::Editor::CTextIterator;
using QM::Editor::IViewEdit;

namespace
{

constexpr const char* kRoundSource = "Components\\AutoFill\\RoundBracketAFHandler";
constexpr const char* kQuoteSource = "Components\\AutoFill\\QuoteBracketAFHandler";
constexpr const char* kFigureSource = "Components\\AutoFill\\PhpStyleFigureBracketAFHandler";

wchar_t CharAt(const CTextIterator& it)
{
    return (*it).ch;
}

// In one undo step the typed character goes and sText goes in at the view's selection, which
// the deletion left where the character was; the caret then goes to fnCaret(where sText went in).
void ReplaceTyped(IViewEdit* pView, const CTextIterator& caret, const std::wstring& sText,
                  const std::function<CTextIterator(const CTextIterator&)>& fnCaret)
{
    AutoFill::OneUndoStep(pView,
                          [&](QM::Editor::IURBase* pGroup)
                          {
                              CTextIterator typed = caret;
                              --typed;
                              AutoFill::AddDelete(pView, pGroup, typed, caret);
                              const QM::Base::CTextPoint at = AutoFill::Caret(pView).GetPos();
                              AutoFill::AddInsert(pView, pGroup, AutoFill::DocPos(pView, at.x, at.y), sText);
                              AutoFill::PutCaret(pView, fnCaret(AutoFill::DocPos(pView, at.x, at.y)));
                          });
}

// In one undo step the character the caret stands on goes; the caret stays.
void TypeOver(IViewEdit* pView, const CTextIterator& caret)
{
    AutoFill::OneUndoStep(pView,
                          [&](QM::Editor::IURBase* pGroup)
                          {
                              const QM::Base::CTextPoint at = caret.GetPos();
                              CTextIterator next = caret;
                              ++next;
                              AutoFill::AddDelete(pView, pGroup, caret, next);
                              AutoFill::PutCaret(pView, AutoFill::DocPos(pView, at.x, at.y));
                          });
}

// In one undo step sText goes in at the caret, which stays where it was.
void InsertAfterCaret(IViewEdit* pView, const CTextIterator& caret, const std::wstring& sText)
{
    AutoFill::OneUndoStep(pView,
                          [&](QM::Editor::IURBase* pGroup)
                          {
                              const QM::Base::CTextPoint at = caret.GetPos();
                              AutoFill::AddInsert(pView, pGroup, caret, sText);
                              AutoFill::PutCaret(pView, AutoFill::DocPos(pView, at.x, at.y));
                          });
}

} // namespace

CRoundBracketAFHandler::CRoundBracketAFHandler(ISynxDocument* pDocument, wchar_t chOpen, wchar_t chClose)
    : CDocumentAFHandler(pDocument), m_chOpen(chOpen), m_chClose(chClose), m_sPair{chOpen, chClose}
{
}

bool CRoundBracketAFHandler::OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caretPos)
{
    const CTextIterator caret = caretPos.GetDocPos();
    if (ch == m_chOpen)
    {
        if (!AutoFill::IsFollower(CharAt(caret)))
            return false;
        IViewEdit* pView = AutoFill::StdViewEdit(m_pDocument);
        if (!pView || caret.GetPos() == QM::Base::CTextPoint())
            return false;
        // The caret goes between the two brackets: one behind the typed one's place.
        ReplaceTyped(pView, caret, m_sPair,
                     [](const CTextIterator& at)
                     {
                         CTextIterator it = at;
                         ++it;
                         return it;
                     });
        return true;
    }
    if (ch == m_chClose && !AutoFill::AtEnd(caret) && CharAt(caret) == m_chClose)
    {
        TypeOver(AutoFill::RequireStdViewEdit(m_pDocument, 61, kRoundSource), caret);
        return true;
    }
    return false;
}

bool CQuoteBracketAFHandler::OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caretPos)
{
    if (ch != L'\'' && ch != L'"')
        return false;
    if (!AutoFill::StdViewEdit(m_pDocument))
        return false;
    const CTextIterator caret = caretPos.GetDocPos();
    const wchar_t chAfter = CharAt(caret);
    if (chAfter == ch && !AutoFill::AtEnd(caret))
    {
        TypeOver(AutoFill::RequireStdViewEdit(m_pDocument, 35, kQuoteSource), caret);
        return true;
    }
    if (!AutoFill::IsFollower(chAfter))
        return false;
    // An odd count on the line up to the caret: the typed quote opens a string.
    IViewEdit* pView = AutoFill::RequireStdViewEdit(m_pDocument, 35, kQuoteSource);
    const std::wstring sBefore =
        pView->GetDocBuffer()->GetText(AutoFill::DocPos(pView, 0, caret.GetPos().y), caret, L"\n");
    if (std::count(sBefore.begin(), sBefore.end(), ch) % 2 == 0)
        return false;
    InsertAfterCaret(pView, caret, std::wstring(1, ch));
    return true;
}

bool CPhpStyleFigureBracketAFHandler::OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caretPos)
{
    if (ch != L'{')
        return false;
    try
    {
        const CTextIterator caret = caretPos.GetDocPos();
        const int nLine = caret.GetPos().y;
        CTextIterator it = caret;
        for (int x = caret.GetPos().x; x < caret.GetCurLineLength(); ++x)
        {
            it.SetPos(x, nLine);
            if (CharAt(it) != L' ' && CharAt(it) != L'\t')
                return false;
        }
        IViewEdit* pView = AutoFill::StdViewEdit(m_pDocument);
        if (!pView || caret.GetPos() == QM::Base::CTextPoint())
            return false;

        // The caret line's indentation, in screen columns of the view's font.
        CTextIterator first = caret;
        first.SetPos(0, nLine);
        while (first.GetPos().x < first.GetCurLineLength() && (CharAt(first) == L' ' || CharAt(first) == L'\t'))
            first.SetPos(first.GetPos().x + 1, nLine);
        IViewEdit* pStdView = AutoFill::RequireStdViewEdit(m_pDocument, 66, kFigureSource);
        QM::Editor::CViewTextIterator cell = AutoFill::ViewPos(pStdView, first);
        const int nCharWidth = pStdView->GetCharSizeInfo()->GetDefaultCharSize().cx;
        const int nColumns = nCharWidth > 0 ? (*cell).rc.left / nCharWidth : 0;
        QM::Editor::ISettings* pSettings = pStdView->GetSettings();
        const bool bSpaces = pSettings->GetIndentWithSpaces();
        const int nTabSize = pSettings->GetTabSize() > 0 ? pSettings->GetTabSize() : 4;
        const std::wstring sIndent = AutoFill::IndentOfColumns(nColumns, bSpaces, nTabSize);
        const std::wstring sInner = sIndent + AutoFill::IndentUnit(bSpaces, nTabSize);

        // The caret goes to the end of the line between the braces.
        ReplaceTyped(pStdView, caret, L"{\n" + sInner + L"\n" + sIndent + L"}",
                     [&](const CTextIterator& at)
                     {
                         CTextIterator inner = at;
                         inner.SetPos(static_cast<int>(sInner.size()), at.GetPos().y + 1);
                         return inner;
                     });
        return true;
    }
    catch (...)
    {
        // The block is an extra: the typed "{" stays as it is.
        return false;
    }
}

} // namespace QM::SyntaxParser
