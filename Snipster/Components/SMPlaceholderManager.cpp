#include "Snipster/Components/SMPlaceholderManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/viewcells/ViewCells.h"
#include "Snipster/Components/SMContext.h"

#include <algorithm>
#include <exception>

namespace QM::Snipster
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::IsWordChar;

namespace
{

int LineLength(QM::Editor::IViewEdit* pView, int y)
{
    return pView->GetDocBuffer()->Begin().GetLineLength(y);
}

// The character at a position: the line break at a line's end reads as a line feed, the end of
// the document as 0.
wchar_t At(QM::Editor::IViewEdit* pView, const CTextPoint& pt)
{
    const int nLines = pView->GetDocBuffer()->GetLinesCount();
    if (pt.y < 0 || pt.y >= nLines || pt.x < 0)
        return 0;
    if (pt.x >= LineLength(pView, pt.y))
        return pt.y + 1 < nLines ? L'\n' : 0;
    return (*DocAt(pView, pt)).ch;
}

// Words never run across lines: the break before a line is no word character.
bool WordBefore(QM::Editor::IViewEdit* pView, const CTextPoint& pt)
{
    return pt.x > 0 && IsWordChar(At(pView, {pt.x - 1, pt.y}));
}

// The selection in document positions, its start first.
std::pair<CTextPoint, CTextPoint> Selection(QM::Editor::IViewEdit* pView)
{
    QM::Editor::SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
    sel.Normalize();
    CTextPoint from = sel.begin.GetDocPos().GetPos();
    CTextPoint to = sel.end.GetDocPos().GetPos();
    if (to < from)
        std::swap(from, to);
    return {from, to};
}

// What a snippet replaces: the selection; with a caret, the word characters before it and, with
// bWholeWord, those after it too.
std::pair<CTextPoint, CTextPoint> TargetRange(QM::Editor::IViewEdit* pView, bool bWholeWord)
{
    auto [from, to] = Selection(pView);
    if (from != to)
        return {from, to};
    while (WordBefore(pView, from))
        --from.x;
    while (bWholeWord && IsWordChar(At(pView, to)) && At(pView, to) != 0)
        ++to.x;
    return {from, to};
}

// Ends the undo group on every way out, so that an insertion broken off by an error is one step
// that can be undone, or nothing.
class CGroupScope
{
public:
    explicit CGroupScope(QM::Editor::IViewEdit* pView) : m_pGroup(pView->CreateURBase())
    {
        m_pGroup->Begin(pView, 0);
    }
    ~CGroupScope()
    {
        try
        {
            m_pGroup->End(true);
        }
        catch (...)
        {
        }
    }
    CGroupScope(const CGroupScope&) = delete;
    CGroupScope& operator=(const CGroupScope&) = delete;
    QM::Editor::IURBase* operator->() const { return m_pGroup; }

private:
    QM::Editor::IURBase* m_pGroup;
};

} // namespace

CSMPlaceholderManager::~CSMPlaceholderManager()
{
    m_viewCreated.disconnect();
    m_closing.clear();
    m_trackers.clear();
}

void CSMPlaceholderManager::Init(QM::SDK::IApplication* pApp, CSMTemplatesKeeper* pStore)
{
    m_pApp = pApp;
    m_pStore = pStore;
    m_viewCreated = pApp->sigViewCreated.connect([this](QM::SDK::IView* p) { OnViewCreated(p); });
}

// --- The text -------------------------------------------------------------------------------

std::wstring CSMPlaceholderManager::ReplaceTabs(const std::wstring& sText, int nTabSize, bool bSpaces)
{
    if (!bSpaces)
        return sText;
    const std::wstring sTab(static_cast<std::size_t>(std::max(nTabSize, 0)), L' ');
    std::wstring out;
    for (wchar_t ch : sText)
    {
        if (ch == L'\t')
            out += sTab;
        else
            out += ch;
    }
    return out;
}

std::wstring CSMPlaceholderManager::ComputeIndent(const std::wstring& sLineBefore, int nTabSize, bool bSpaces)
{
    if (sLineBefore.empty())
        return {};
    // Each tab counts the whole tab size, wherever it stands.
    int nWidth = 0;
    for (wchar_t ch : sLineBefore)
        nWidth += ch == L'\t' ? nTabSize : 1;
    if (!bSpaces && nTabSize > 0 && nWidth >= nTabSize)
        return std::wstring(static_cast<std::size_t>(nWidth / nTabSize), L'\t') +
               std::wstring(static_cast<std::size_t>(nWidth % nTabSize), L' ');
    return std::wstring(static_cast<std::size_t>(nWidth), L' ');
}

SExpandedSnippet CSMPlaceholderManager::BuildText(const std::wstring& sText, const std::wstring& sIndent)
{
    std::wstring sIndented;
    for (wchar_t ch : sText)
    {
        sIndented += ch;
        if (ch == L'\n')
            sIndented += sIndent;
    }
    SExpandedSnippet out;
    std::size_t i = 0;
    while (i < sIndented.size())
    {
        const wchar_t ch = sIndented[i];
        if (ch != L'@')
        {
            out.text += ch;
            ++i;
            continue;
        }
        if (i + 1 < sIndented.size() && sIndented[i + 1] == L'@')
        {
            out.text += L'@';
            i += 2;
            continue;
        }
        std::size_t nEnd = i + 1;
        while (nEnd < sIndented.size() && IsWordChar(sIndented[nEnd]))
            ++nEnd;
        out.marks.emplace_back(static_cast<int>(out.text.size()), sIndented.substr(i + 1, nEnd - i - 1));
        i = nEnd;
    }
    return out;
}

TPlaceholders CSMPlaceholderManager::MarksToRanges(const CTextPoint& pt, const SExpandedSnippet& expanded)
{
    TPlaceholders out;
    CTextPoint at = pt;
    int nOffset = 0;
    for (const auto& [nMark, sName] : expanded.marks)
    {
        // Offsets only grow and never pass the text: the positions stay inside the insertion.
        const int nTo = std::min(nMark, static_cast<int>(expanded.text.size()));
        for (; nOffset < nTo; ++nOffset)
        {
            if (expanded.text[static_cast<std::size_t>(nOffset)] == L'\n')
                at = {0, at.y + 1};
            else
                ++at.x;
        }
        out.push_back(SPlaceholderRange{at.x, at.y, at.x, at.y, sName});
    }
    return out;
}

// --- Into the view --------------------------------------------------------------------------

void CSMPlaceholderManager::Replace(QM::Editor::IViewEdit* pView, CTextPoint from, CTextPoint to,
                                    const std::wstring& sSnippetText)
{
    if (sSnippetText.empty())
        return;
    if (!pView->GetReadOnlyManager()->CanEdit(ViewRangeOf(pView, from, to)))
        return;
    QM::Editor::ISettings* pSettings = pView->GetSettings();
    const int nTabSize = pSettings->GetTabSize();
    const bool bSpaces = pSettings->GetIndentWithSpaces();
    const std::wstring sBefore = pView->GetDocBuffer()->GetText(DocAt(pView, {0, from.y}), DocAt(pView, from), L"\n");
    const SExpandedSnippet expanded =
        BuildText(ReplaceTabs(sSnippetText, nTabSize, bSpaces), ComputeIndent(sBefore, nTabSize, bSpaces));
    if (expanded.text.empty())
        return;
    QM::Editor::ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    pSelection->SetSel(ViewRangeOf(pView, from, to), true);
    CGroupScope group(pView);
    if (from != to)
        group->Add(pView->CreateURDelete(ViewRangeOf(pView, from, to)));
    group->Add(pView->CreateURInsert(ViewRangeOf(pView, from, from), expanded.text, false));
    const TPlaceholders aPlaceholders = MarksToRanges(from, expanded);
    if (aPlaceholders.empty())
    {
        CTextPoint after = from;
        for (wchar_t ch : expanded.text)
        {
            if (ch == L'\n')
                after = {0, after.y + 1};
            else
                ++after.x;
        }
        pSelection->SetSel(ViewRangeOf(pView, after, after), true);
    }
    else
        StartPlaceholders(aPlaceholders);
}

void CSMPlaceholderManager::InsertSnippet(SSnippet snippet)
{
    try
    {
        QM::Editor::IViewEdit* pView = m_pApp->GetActiveViewEdit();
        const auto [from, to] = TargetRange(pView, true);
        Replace(pView, from, to, snippet.text);
    }
    catch (...)
    {
        // No edit view, or a place that cannot be read: nothing is inserted.
    }
}

void CSMPlaceholderManager::ExpandAtCaret()
{
    try
    {
        QM::Editor::IViewEdit* pView = m_pApp->GetActiveViewEdit();
        const auto [from, to] = TargetRange(pView, false);
        const std::wstring sName = pView->GetDocBuffer()->GetText(DocAt(pView, from), DocAt(pView, to), L"\n");
        if (sName.empty())
            return;
        const SSnippet snippet = m_pStore->FindSnippet(sName, GetTypesAt(from));
        Replace(pView, from, to, snippet.text);
    }
    catch (...)
    {
        // With no edit view (Alt+Space anywhere else) nothing happens.
    }
}

std::vector<std::wstring> CSMPlaceholderManager::GetTypesAt(const CTextPoint& pt) const
{
    try
    {
        return CSMTemplatesKeeper::GetTypesForLanguage(LanguageAt(*ActiveParserDocument(m_pApp), pt));
    }
    catch (...)
    {
        return {};
    }
}

// --- The trackers ---------------------------------------------------------------------------

void CSMPlaceholderManager::StartPlaceholders(const TPlaceholders& aPlaceholders)
{
    QM::SDK::IView* pView = nullptr;
    try
    {
        pView = m_pApp->GetActiveView();
    }
    catch (...)
    {
        return;
    }
    if (CSMPlaceholder* pTracker = GetTracker(pView))
        pTracker->SetPlaceholders(aPlaceholders);
}

CSMPlaceholder* CSMPlaceholderManager::GetTracker(QM::SDK::IView* pView) const
{
    const auto it = m_trackers.find(pView);
    return it == m_trackers.end() ? nullptr : it->second.get();
}

void CSMPlaceholderManager::OnViewCreated(QM::SDK::IView* pView)
{
    auto* pStandard = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pStandard)
        return;
    try
    {
        m_trackers[pView] = std::make_unique<CSMPlaceholder>(pStandard);
    }
    catch (...)
    {
        // A view without a live edit view tracks nothing.
        m_trackers.erase(pView);
        return;
    }
    m_closing[pView] = pView->sigViewDestroyed.connect([this](QM::SDK::IView* p) { OnViewClosed(p); });
}

void CSMPlaceholderManager::OnViewClosed(QM::SDK::IView* pView)
{
    m_trackers.erase(pView);
    m_closing.erase(pView);
}

} // namespace QM::Snipster
