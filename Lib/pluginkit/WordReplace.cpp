#include "Lib/pluginkit/WordReplace.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/viewcells/ViewCells.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace QM::PluginKit
{

using QM::Base::CTextPoint;

namespace
{

QM::Editor::CTextIterator DocAt(QM::Editor::IViewEdit* pView, const CTextPoint& pt)
{
    QM::Editor::CTextIterator it = pView->GetDocBuffer()->Begin();
    it.SetPos(pt);
    return it;
}

QM::Editor::SViewRange ViewRange(QM::Editor::IViewEdit* pView, const CTextPoint& from, const CTextPoint& to)
{
    return QM::Editor::SViewRange(*pView->GetViewBuffer(), QM::Editor::SDocRange(DocAt(pView, from), DocAt(pView, to)));
}

} // namespace

bool IsEditorDelimiter(wchar_t ch)
{
    // (Its length counted once: template parsers ask it of every character around a name, and
    // the letters, digits and underscores of names, none of them delimiters, are told at once.)
    if ((ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'_')
        return false;
    static constexpr std::wstring_view kDelimiters = L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<,>.? \t\n\r";
    return kDelimiters.find(ch) != std::wstring_view::npos;
}

namespace
{

// Where the caret stands nCaretBack characters before the end of sInsert put at from.
CTextPoint CaretAfter(const CTextPoint& from, const std::wstring& sInsert, int nCaretBack)
{
    const std::size_t nUpTo = sInsert.size() - std::min(sInsert.size(), static_cast<std::size_t>(std::max(nCaretBack, 0)));
    CTextPoint at = from;
    for (std::size_t i = 0; i < nUpTo; ++i)
    {
        if (sInsert[i] == L'\n')
        {
            ++at.y;
            at.x = 0;
        }
        else
            ++at.x;
    }
    return at;
}

void Replace(QM::Editor::IViewEdit* pView, const std::wstring& sInsert, const std::function<bool(wchar_t)>* pStopsBack,
             const std::function<bool(wchar_t)>* pStopsForward, int nCaretBack)
{
    try
    {
        if (!QM::Base::IsAlive(pView))
            return;
        QM::Editor::SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
        sel.Normalize();
        CTextPoint from = sel.begin.GetDocPos().GetPos();
        CTextPoint to = sel.end.GetDocPos().GetPos();
        if (to < from)
            std::swap(from, to);
        QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
        const auto CharAt = [&](const CTextPoint& pt) { return (*DocAt(pView, pt)).ch; };
        // A start beyond its line's end (virtual space) stays where it is.
        if (pStopsBack && from.x <= pBuffer->Begin().GetLineLength(from.y))
            while (from.x > 0 && !(*pStopsBack)(CharAt(CTextPoint(from.x - 1, from.y))))
                --from.x;
        if (pStopsForward)
        {
            const int nLength = pBuffer->Begin().GetLineLength(to.y);
            while (to.x < nLength && !(*pStopsForward)(CharAt(to)))
                ++to.x;
        }
        QM::Editor::IURBase* pGroup = pView->CreateURBase();
        pGroup->Begin(pView, 0);
        // A record does its edit as it is made. Both are made before the group takes either: an
        // insertion that fails has the deletion undone, and the group ends empty, so the text is
        // never left with the word gone and nothing in its place.
        QM::Editor::IUndoRedoRecord* pDelete = nullptr;
        QM::Editor::IUndoRedoRecord* pInsert = nullptr;
        try
        {
            if (from != to)
                pDelete = pView->CreateURDelete(ViewRange(pView, from, to));
            pInsert = pView->CreateURInsert(ViewRange(pView, from, from), sInsert, false);
        }
        catch (...)
        {
            if (pDelete)
            {
                try
                {
                    pDelete->Undo(pView);
                }
                catch (...)
                {
                    // The group below still makes the deletion a step that can be undone.
                    pGroup->Add(pDelete);
                    pDelete = nullptr;
                }
                if (pDelete)
                    pDelete->Release();
            }
            pGroup->End(true);
            throw;
        }
        if (pDelete)
            pGroup->Add(pDelete);
        pGroup->Add(pInsert);
        pGroup->End(true);
        const CTextPoint after = CaretAfter(from, sInsert, nCaretBack);
        pView->GetTextProcessor()->GetSelection()->SetSel(ViewRange(pView, after, after), true);
        QM::Editor::CViewTextIterator at = pView->GetViewBuffer()->Begin();
        at.SetDocPos(DocAt(pView, after));
        pView->GetTextProcessor()->GetVisible()->EnsureVisible(at, 0);
    }
    catch (const QM::Base::CException&)
    {
        // No active view, or a place that cannot be edited: the text stays as it was.
    }
}

QM::Editor::IViewEdit* ActiveEdit(QM::SDK::IApplication* pApp)
{
    try
    {
        return pApp ? pApp->GetActiveViewEdit() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

} // namespace

void ReplaceWordAtCaret(QM::SDK::IApplication* pApp, const std::wstring& sInsert,
                        const std::function<bool(wchar_t)>& fnStopsBack, const std::function<bool(wchar_t)>& fnStopsForward,
                        int nCaretBack)
{
    Replace(ActiveEdit(pApp), sInsert, &fnStopsBack, &fnStopsForward, nCaretBack);
}

void ReplaceWordInView(QM::Editor::IViewEdit* pView, const std::wstring& sInsert,
                       const std::function<bool(wchar_t)>& fnStopsBack, const std::function<bool(wchar_t)>& fnStopsForward,
                       int nCaretBack)
{
    Replace(pView, sInsert, &fnStopsBack, &fnStopsForward, nCaretBack);
}

void ReplaceSelection(QM::SDK::IApplication* pApp, const std::wstring& sInsert, int nCaretBack)
{
    Replace(ActiveEdit(pApp), sInsert, nullptr, nullptr, nCaretBack);
}

} // namespace QM::PluginKit
