#include "Synx/Components/SynxDocument/CommentHandlers.h"

#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/SpareRoom.h"
#include "Synx/Components/SynxDocument/CommentText.h"
#include "Synx/Parser/ParserBase.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string_view>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::Base::CTextRange;

namespace
{

bool IsKind(const std::vector<ISynRegion*>& aKinds, ISynRegion* pRegion)
{
    return std::find(aKinds.begin(), aKinds.end(), pRegion) != aKinds.end();
}

bool ByStart(const SCommentArea& a, const SCommentArea& b)
{
    return a.start < b.start || (a.start == b.start && a.end < b.end);
}

// Moves a position with an insertion (the text from..to is new) or a deletion (the text from..to
// went). A position inside a deleted stretch comes to its start; with bAtEdgeStays a position
// right at the place of an insertion stays before the new text.
void Follow(CTextPoint& pt, const SChangedRange& change, bool bAtEdgeStays)
{
    const CTextPoint& from = change.m_ptFrom;
    const CTextPoint& to = change.m_ptTo;
    if (change.m_nMode == SChangedRange::Inserted)
    {
        if (pt < from || (bAtEdgeStays && pt == from))
            return;
        if (pt.y == from.y)
            pt.x += to.x - from.x;
        pt.y += to.y - from.y;
        return;
    }
    if (pt <= from)
        return;
    if (pt < to)
    {
        pt = from;
        return;
    }
    if (pt.y == to.y)
        pt.x += from.x - to.x;
    pt.y += from.y - to.y;
}

// The code areas of a language in the document's structures keeper; none when the document is gone.
std::vector<SAreaRange> CodeAreasOf(const std::weak_ptr<ISynxDocument>& pWeak, const std::wstring& sLanguage)
{
    const std::shared_ptr<ISynxDocument> pDocument = pWeak.lock();
    ISynxStructuresKeeper* pKeeper = pDocument ? pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper)
        return {};
    const std::unique_ptr<ICodeArea> pArea = pKeeper->GetCodeArea(sLanguage);
    return pArea ? pArea->GetRanges() : std::vector<SAreaRange>{};
}

bool HoldsBegin(const SAreaRange& area, const CTextRange& range)
{
    return area.start <= range.begin && range.begin < area.end;
}

bool HoldsEnd(const SAreaRange& area, const CTextRange& range)
{
    return area.start < range.end && range.end <= area.end;
}

// The selection with its begin first: bBackwards tells whether it was made backwards.
CTextRange OrderedSelection(const CCommentText& text, bool& bBackwards)
{
    CTextRange sel = text.GetSelection();
    bBackwards = sel.Normalize();
    return sel;
}

// A selection that ends at the start of a line leaves that line alone: its end goes back to the
// end of the line before. True when it moved.
bool LeaveLastLine(const CCommentText& text, CTextRange& range)
{
    if (range.IsEmpty() || range.end.x != 0)
        return false;
    range.end = text.Move(range.end, -1);
    return true;
}

} // namespace

// --- Recording ----------------------------------------------------------------------------------

CVectorCommentRegion::CVectorCommentRegion(std::shared_ptr<IParser> pParser, SCommentKinds kinds)
    : m_pParser(std::move(pParser)), m_kinds(std::move(kinds))
{
    if (m_pParser)
        m_pParser->AddLiveConsumer(this);
}

CVectorCommentRegion::~CVectorCommentRegion()
{
    // The handler shares the parser, which so outlives it: the parser must not call a handler
    // that is gone.
    if (m_pParser)
        m_pParser->RemoveLiveConsumer(this);
}

bool CVectorCommentRegion::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    m_pReader = std::move(pReader);
    m_bOpen = false;
    if (change.m_nMode == SChangedRange::Full)
    {
        m_eRun = ERun::Full;
        m_aAreas.clear();
        return true;
    }
    auto* pSource = dynamic_cast<IParserHandler*>(m_pParser.get());
    if (pSource && pSource->IsChanging())
    {
        // The record names no edit of the step: each of its runs is told as it begins.
        m_eRun = ERun::Step;
        return true;
    }
    m_eRun = ERun::Edit;
    FollowEdit(change);
    m_aStretch.clear();
    m_bStretch = false;
    return true;
}

bool CVectorCommentRegion::OnRegion(const SStateRegion& region)
{
    switch (m_eRun)
    {
    case ERun::Full:
        Record(region, m_aAreas);
        break;
    case ERun::Edit:
        // The lexer goes back to a place before the edit where it can start again (never
        // inside a comment) and on until the text lexes as before.
        m_ptStretchStart = m_bStretch ? std::min(m_ptStretchStart, region.m_ptStart) : region.m_ptStart;
        m_ptStretchEnd = m_bStretch ? std::max(m_ptStretchEnd, region.m_ptEnd) : region.m_ptEnd;
        m_bStretch = true;
        Record(region, m_aStretch);
        break;
    case ERun::None:
    case ERun::Step:
        break;
    }
    return false;
}

void CVectorCommentRegion::OnParseEnd()
{
    // A step none of whose edits was lexed leaves the stored regions, and so the areas, as they
    // were.
    EndRun();
    // A full run refilled the areas from nothing (an edit's changes a few in place).
    if (m_eRun == ERun::Full)
        LetGoOfSpareRoom(m_aAreas);
    m_eRun = ERun::None;
    m_pReader.reset();
}

void CVectorCommentRegion::OnStepEdit(const SChangedRange& edit)
{
    // Only inside the step's delivery, which this handler has begun.
    if (m_eRun == ERun::None)
        return;
    EndRun();
    m_bOpen = false;
    if (edit.m_nMode == SChangedRange::Full)
    {
        m_eRun = ERun::Full;
        m_aAreas.clear();
        return;
    }
    m_eRun = ERun::Edit;
    FollowEdit(edit);
    m_aStretch.clear();
    m_bStretch = false;
}

void CVectorCommentRegion::EndRun()
{
    if (m_eRun == ERun::Edit)
        MergeStretch();
    // Mostly in order already (see MergeStretch): a large file's thousands of areas are sorted
    // only when they are not, as every keystroke ends a run.
    if (!std::is_sorted(m_aAreas.begin(), m_aAreas.end(), ByStart))
        std::sort(m_aAreas.begin(), m_aAreas.end(), ByStart);
    m_aBroken.clear();
}

CTextPoint CVectorCommentRegion::TokenStart(const SStateRegion& region) const
{
    CTextPoint pt = region.m_ptStart;
    if (!m_pReader)
        return pt;
    const std::wstring sText =
        m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
    for (wchar_t ch : sText)
    {
        if (ch == L'\n')
            pt = {0, pt.y + 1};
        else if (std::iswspace(static_cast<wint_t>(ch)))
            ++pt.x;
        else
            break;
    }
    return pt;
}

void CVectorCommentRegion::Record(const SStateRegion& region, std::vector<SCommentArea>& aAreas)
{
    ISynRegion* pKind = region.m_pRegion;
    if (IsKind(m_kinds.aOpen, pKind))
    {
        if (m_bOpen)
            aAreas.back().end = region.m_ptStart;
        aAreas.push_back({TokenStart(region), region.m_ptEnd, 0});
        m_bOpen = true;
    }
    else if (IsKind(m_kinds.aText, pKind))
    {
        // The lexer tags the "<!--" of an empty XML comment as its text.
        if (!m_bOpen)
            aAreas.push_back({TokenStart(region), region.m_ptEnd, 0});
        aAreas.back().end = region.m_ptEnd;
        m_bOpen = true;
    }
    else if (IsKind(m_kinds.aClose, pKind))
    {
        if (m_bOpen)
        {
            aAreas.back().end = region.m_ptEnd;
            aAreas.back().nClosed = 1;
            m_bOpen = false;
        }
    }
    else if (m_bOpen)
    {
        // A comment without a closing token (a line comment, or one cut short by the end of
        // a PHP block) ends where the next region begins.
        aAreas.back().end = std::max(aAreas.back().end, region.m_ptStart);
        m_bOpen = false;
    }
}

void CVectorCommentRegion::FollowEdit(const SChangedRange& change)
{
    m_aBroken.clear();
    const bool bInsert = change.m_nMode == SChangedRange::Inserted;
    for (std::size_t i = 0; i < m_aAreas.size(); ++i)
    {
        SCommentArea& area = m_aAreas[i];
        // Ends before the edit: neither end moves and the edit does not reach it (a large file
        // holds tens of thousands of areas, and each keystroke comes here).
        if (area.end < change.m_ptFrom)
            continue;
        // Text typed inside a comment, or a deletion that takes some of it, changes the comment:
        // the re-lexed stretch (which covers the edit) brings it again.
        if (bInsert ? (area.start < change.m_ptFrom && change.m_ptFrom < area.end)
                    : (area.start < change.m_ptTo && change.m_ptFrom < area.end))
            m_aBroken.push_back(i);
        Follow(area.start, change, false);
        Follow(area.end, change, true);
    }
}

void CVectorCommentRegion::MergeStretch()
{
    // The lexer stopped where the text lexes as before: a comment still open there goes on as
    // the area that holds that place did.
    if (m_bStretch && m_bOpen && !m_aStretch.empty())
    {
        SCommentArea& last = m_aStretch.back();
        for (const SCommentArea& old : m_aAreas)
            if (old.start < last.end && last.end < old.end)
            {
                last.end = old.end;
                last.nClosed = old.nClosed;
                break;
            }
    }
    // The areas re-lexed or broken go, in place: those before the first of them are not moved,
    // and no copy of the list is made at each keystroke.
    std::size_t nTo = 0;
    auto itBroken = m_aBroken.begin();
    for (std::size_t i = 0; i < m_aAreas.size(); ++i)
    {
        const SCommentArea& area = m_aAreas[i];
        const bool bBroken = itBroken != m_aBroken.end() && *itBroken == i;
        if (bBroken)
            ++itBroken;
        const bool bRelexed = m_bStretch && area.start < m_ptStretchEnd && m_ptStretchStart < area.end;
        if (bRelexed || bBroken)
            continue;
        if (nTo != i)
            m_aAreas[nTo] = area;
        ++nTo;
    }
    m_aAreas.resize(nTo);
    // The areas kept stand in text order, the stretch's as the lexer met them, all within the
    // stretch: they go in where the first of them belongs. Should the two not fit so, the list is
    // sorted when the run ends (OnParseEnd).
    if (!m_aStretch.empty())
        m_aAreas.insert(std::upper_bound(m_aAreas.begin(), m_aAreas.end(), m_aStretch.front(), ByStart),
                        m_aStretch.begin(), m_aStretch.end());
    m_aStretch.clear();
    m_bOpen = false;
}

// --- Questions ----------------------------------------------------------------------------------

bool CVectorCommentRegion::IsPointInArea(const CTextPoint& pt, const std::vector<SCommentArea>& aAreas)
{
    return std::any_of(aAreas.begin(), aAreas.end(),
                       [&](const SCommentArea& area) { return area.start < pt && pt < area.end; });
}

bool CVectorCommentRegion::IsInComment(const CTextPoint* pPos)
{
    return pPos && IsPointInArea(*pPos, m_aAreas);
}

bool CVectorCommentRegion::RangeTouchesArea(const CTextRange& range, const std::vector<SCommentArea>& aAreas)
{
    return std::any_of(aAreas.begin(), aAreas.end(),
                       [&](const SCommentArea& area)
                       {
                           return (area.start <= range.begin && range.begin < area.end) ||
                                  (range.begin < area.start && area.start < range.end);
                       });
}

std::vector<SCommentArea> CVectorCommentRegion::TouchedAreas(const CTextRange& range) const
{
    std::vector<SCommentArea> aTouched;
    for (const SCommentArea& area : m_aAreas)
        if (RangeTouchesArea(range, {area}))
            aTouched.push_back(area);
    std::sort(aTouched.begin(), aTouched.end(), ByStart);
    // One comment is stripped once, however often it was recorded.
    aTouched.erase(std::unique(aTouched.begin(), aTouched.end(),
                               [](const SCommentArea& a, const SCommentArea& b) { return a.start == b.start; }),
                   aTouched.end());
    return aTouched;
}

// --- Editing ------------------------------------------------------------------------------------

void CVectorCommentRegion::ReplaceAndSelect(CCommentText& text, const CTextRange& range, const std::wstring& sText,
                                            bool bEndMoved, bool bBackwards)
{
    CTextRange ordered = range;
    ordered.Normalize();
    text.Replace(ordered, sText);
    CTextRange selected{ordered.begin, EndOfInserted(ordered.begin, sText)};
    if (bEndMoved)
        selected.end = text.Move(selected.end, 1);
    if (bBackwards)
        std::swap(selected.begin, selected.end);
    text.SetSelection(selected);
}

std::size_t CVectorCommentRegion::StripTokens(std::wstring& sText, std::size_t nStart, std::size_t nEnd,
                                              bool bClosed, const std::wstring& sOpen, const std::wstring& sClose)
{
    if (nEnd > sText.size() || nEnd < nStart + sOpen.size() || sText.compare(nStart, sOpen.size(), sOpen) != 0)
        return 0;
    std::size_t nRemoved = 0;
    if (bClosed && !sClose.empty() && nEnd >= nStart + sOpen.size() + sClose.size() &&
        sText.compare(nEnd - sClose.size(), sClose.size(), sClose) == 0)
    {
        sText.erase(nEnd - sClose.size(), sClose.size());
        nRemoved += sClose.size();
    }
    sText.erase(nStart, sOpen.size());
    return nRemoved + sOpen.size();
}

void CVectorCommentRegion::StripTouched(CCommentText& text, CTextRange range) const
{
    range.Normalize();
    const std::vector<SCommentArea> aTouched = TouchedAreas(range);
    if (aTouched.empty())
        return;
    CTextRange widened = range;
    widened.begin = std::min(widened.begin, aTouched.front().start);
    for (const SCommentArea& area : aTouched)
        widened.end = std::max(widened.end, area.end);
    widened = {text.Clamp(widened.begin), text.Clamp(widened.end)};
    const std::wstring sRead = text.Text(widened);
    std::wstring sText = sRead;
    // Each comment at its own place in the text as it was read: the later ones move by what the
    // earlier strips took.
    std::size_t nRemoved = 0;
    std::size_t nDone = 0;
    for (const SCommentArea& area : aTouched)
    {
        const std::size_t nStart = OffsetIn(sRead, widened.begin, area.start);
        const std::size_t nEnd = OffsetIn(sRead, widened.begin, area.end);
        if (nStart < nDone)
            continue;
        nRemoved += StripArea(area, sText, nStart - nRemoved, nEnd - nRemoved);
        nDone = nEnd;
    }
    if (sText != sRead)
        ReplaceAndSelect(text, widened, sText, false, false);
}


// --- "/*" "*/" and "//" ------------------------------------------------------------------------

namespace
{

// Both ends inside one of the ranges.
bool IsInAreas(const std::vector<SAreaRange>& aAreas, const CTextRange& range)
{
    return std::any_of(aAreas.begin(), aAreas.end(),
                       [&](const SAreaRange& area) { return HoldsBegin(area, range) && HoldsEnd(area, range); });
}

SCommentKinds PhpKinds(CDefRegions* pRegions)
{
    const SPhpCommentSet& c = *pRegions->m_pPhp->m_pComment;
    // Everything between the tokens is the comment's text, the parts of a PHPDoc block included.
    return {{c.m_aComment[0]},
            {c.m_aComment[2], c.m_aComment[3], c.m_aComment[4], c.m_pDocContent, c.m_pDocCommand,
             c.m_pDocParamType, c.m_pDocParamName, c.m_pDocReturn, c.m_pDocVarType, c.m_pDocParamType2,
             c.m_pDocParamName2},
            {c.m_aComment[1]}};
}

SCommentKinds JsKinds(CDefRegions* pRegions)
{
    ISynRegion* const* c = pRegions->m_pJs->m_pComment->m_aComment;
    return {{c[0]}, {c[2]}, {c[1]}};
}

SCommentKinds CssKinds(CDefRegions* pRegions)
{
    ISynRegion* const* c = pRegions->m_pCss->m_pBase->m_a;
    return {{c[10]}, {c[11]}, {c[12]}};
}

SCommentKinds XmlKinds(CDefRegions* pRegions)
{
    // The lexer tags an XML comment's text with the set's third region and its "-->" with the
    // second.
    const SXmlTripleSet& c = *pRegions->m_pXml->m_pComment;
    return {{c.m_pBegin}, {c.m_pEnd}, {c.m_pBody}};
}

} // namespace

CPhpLickeCommentHandler::CPhpLickeCommentHandler(std::shared_ptr<IParser> pParser, SCommentKinds kinds,
                                                 std::wstring sLanguage, std::weak_ptr<ISynxDocument> pDocument)
    : CVectorCommentRegion(std::move(pParser), std::move(kinds)), m_sLanguage(std::move(sLanguage)),
      m_pDocument(std::move(pDocument))
{
}

bool CPhpLickeCommentHandler::IsInLanguage(const CTextRange& range) const
{
    return IsInAreas(CodeAreasOf(m_pDocument, m_sLanguage), range);
}

bool CPhpLickeCommentHandler::CommentLines(QM::Editor::IViewEdit* pView)
{
    CCommentText text(pView);
    bool bBackwards = false;
    CTextRange sel = OrderedSelection(text, bBackwards);
    if (!IsInLanguage(sel))
        return false;
    const bool bEndMoved = LeaveLastLine(text, sel);
    if (RangeTouchesArea(sel, GetAreas()))
        return CommentLinesByLine(pView);
    const std::wstring sText = text.Text(sel);
    // Block comments do not nest: a closing token in the selection would end the new one early.
    if (sText.find(L"*/") != std::wstring::npos)
        return CommentLinesByLine(pView);
    if (!sText.empty())
        ReplaceAndSelect(text, sel, L"/*" + sText + L"*/", bEndMoved, bBackwards);
    return true;
}

bool CPhpLickeCommentHandler::CommentLinesByLine(QM::Editor::IViewEdit* pView)
{
    CCommentText text(pView);
    bool bBackwards = false;
    CTextRange sel = OrderedSelection(text, bBackwards);
    const std::vector<SAreaRange> aLanguage = CodeAreasOf(m_pDocument, m_sLanguage);
    // "//" would break a plain style sheet's rule rather than comment it.
    if (!HasLineComments() || !text.CanEdit(sel) || !IsInAreas(aLanguage, sel))
        return false;
    const bool bEndMoved = LeaveLastLine(text, sel);
    // The first line from where the language's code begins on it.
    CTextPoint start = sel.begin;
    while (start.x > 0 && IsInAreas(aLanguage, {{start.x - 1, start.y}, sel.end}))
        --start.x;
    const CTextPoint end{text.LineLength(sel.end.y), sel.end.y};
    std::wstring sLines;
    for (int y = start.y; y <= end.y; ++y)
    {
        std::wstring sLine = text.Line(y);
        if (y == start.y)
            sLine.erase(0, std::min<std::size_t>(sLine.size(), start.x));
        if (!sLine.empty())
            sLines += L"//";
        sLines += sLine;
        if (y < end.y)
            sLines += L'\n';
    }
    ReplaceAndSelect(text, {start, end}, sLines, bEndMoved, bBackwards);
    return true;
}

void CPhpLickeCommentHandler::UncommentLines(QM::Editor::IViewEdit* pView)
{
    CCommentText text(pView);
    CTextRange sel = text.GetSelection();
    sel.Normalize();
    if (text.CanEdit(sel))
        StripTouched(text, sel);
}

std::size_t CPhpLickeCommentHandler::StripArea(const SCommentArea& area, std::wstring& sText, std::size_t nStart,
                                               std::size_t nEnd) const
{
    for (const std::wstring_view sOpen : {std::wstring_view(L"/*"), std::wstring_view(L"//"), std::wstring_view(L"#")})
        if (sText.compare(nStart, sOpen.size(), sOpen) == 0)
            return StripTokens(sText, nStart, nEnd, area.nClosed != 0, std::wstring(sOpen),
                               sOpen == L"/*" ? L"*/" : L"");
    return 0;
}

CPhpVectorRegion::CPhpVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions,
                                   std::weak_ptr<ISynxDocument> pDocument)
    : CPhpLickeCommentHandler(std::move(pParser), PhpKinds(pRegions), L"PHP", std::move(pDocument))
{
}

CJSVectorRegion::CJSVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions,
                                 std::weak_ptr<ISynxDocument> pDocument)
    : CPhpLickeCommentHandler(std::move(pParser), JsKinds(pRegions), L"JS", std::move(pDocument))
{
}

CCSSVectorRegion::CCSSVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions, std::wstring sLanguage,
                                   std::weak_ptr<ISynxDocument> pDocument)
    : CPhpLickeCommentHandler(std::move(pParser), CssKinds(pRegions), std::move(sLanguage), std::move(pDocument))
{
}

// --- "<!--" "-->" -------------------------------------------------------------------------------

CXmlVectorRegion::CXmlVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions)
    : CVectorCommentRegion(std::move(pParser), XmlKinds(pRegions))
{
}

bool CXmlVectorRegion::CommentLines(QM::Editor::IViewEdit* pView)
{
    CCommentText text(pView);
    bool bBackwards = false;
    CTextRange sel = OrderedSelection(text, bBackwards);
    const bool bEndMoved = LeaveLastLine(text, sel);
    if (RangeTouchesArea(sel, GetAreas()))
        return true;
    const std::wstring sText = text.Text(sel);
    // With no line comment to fall back on, a selection holding a closing token stays as it is.
    if (!sText.empty() && sText.find(L"-->") == std::wstring::npos)
        ReplaceAndSelect(text, sel, L"<!--" + sText + L"-->", bEndMoved, bBackwards);
    return true;
}

bool CXmlVectorRegion::CommentLinesByLine(QM::Editor::IViewEdit* pView)
{
    CommentLines(pView);
    return true;
}

void CXmlVectorRegion::UncommentLines(QM::Editor::IViewEdit* pView)
{
    CCommentText text(pView);
    StripTouched(text, text.GetSelection());
}

std::size_t CXmlVectorRegion::StripArea(const SCommentArea& area, std::wstring& sText, std::size_t nStart,
                                        std::size_t nEnd) const
{
    return StripTokens(sText, nStart, nEnd, area.nClosed != 0, L"<!--", L"-->");
}

CHtmlVectorRegion::CHtmlVectorRegion(std::shared_ptr<IParser> pParser, CDefRegions* pRegions,
                                     std::weak_ptr<ISynxDocument> pDocument)
    : CXmlVectorRegion(std::move(pParser), pRegions), m_pDocument(std::move(pDocument))
{
}

bool CHtmlVectorRegion::IsInHtml(const CTextRange& range) const
{
    const std::vector<SAreaRange> aAreas = CodeAreasOf(m_pDocument, L"HTML");
    return std::any_of(aAreas.begin(), aAreas.end(),
                       [&](const SAreaRange& area) { return HoldsBegin(area, range) || HoldsEnd(area, range); });
}

bool CHtmlVectorRegion::CommentLines(QM::Editor::IViewEdit* pView)
{
    CTextRange sel = CCommentText(pView).GetSelection();
    sel.Normalize();
    return IsInHtml(sel) && CXmlVectorRegion::CommentLines(pView);
}

bool CHtmlVectorRegion::CommentLinesByLine(QM::Editor::IViewEdit* pView)
{
    CTextRange sel = CCommentText(pView).GetSelection();
    sel.Normalize();
    return IsInHtml(sel) && CXmlVectorRegion::CommentLinesByLine(pView);
}

} // namespace QM::SyntaxParser
