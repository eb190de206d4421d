#include "Synx/Components/Comment/CommentHandler.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Synx/Components/SynxDocument/CommentText.h"

#include <algorithm>
#include <cwctype>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::Base::CTextRange;

namespace
{

bool IsBlank(wchar_t ch)
{
    return std::iswspace(static_cast<wint_t>(ch)) != 0;
}

} // namespace

CCommentHandler::CCommentHandler(QM::SDK::IApplication* pApplication, std::wstring sOpen, std::wstring sClose,
                                 std::vector<std::wstring> aLanguages)
    : m_sOpen(std::move(sOpen)), m_sClose(std::move(sClose)), m_pApplication(pApplication),
      m_aLanguages(std::move(aLanguages))
{
}

// --- The document -------------------------------------------------------------------------------

std::shared_ptr<ISynxDocument> CCommentHandler::ActiveSynxDocument()
{
    if (!QM::Base::IsAlive(m_pApplication))
        return nullptr;
    QM::SDK::IDocManager* pDocManager = m_pApplication->GetDocManager();
    if (!pDocManager)
        return nullptr;
    QM::SDK::IDocument* pDocument = pDocManager->GetActiveDocument();
    if (!dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
        return nullptr;
    auto pParser = std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
    if (!pParser || !pParser->GetSynxDocManager())
        return nullptr;
    return pParser->GetSynxDocManager()->GetDocument(pDocument);
}

bool CCommentHandler::IsLanguageAt(const CTextRange& range, const std::wstring& sLanguage)
{
    const std::shared_ptr<ISynxDocument> pDocument = ActiveSynxDocument();
    ISynxStructuresKeeper* pKeeper = pDocument ? pDocument->GetStructuresKeeper() : nullptr;
    return pKeeper && pKeeper->GetLanguageAt(range.begin.x, range.begin.y) == sLanguage;
}

bool CCommentHandler::CanHandle(CTextRange range)
{
    return std::any_of(m_aLanguages.begin(), m_aLanguages.end(),
                       [&](const std::wstring& sLanguage) { return IsLanguageAt(range, sLanguage); });
}

bool CCommentHandler::IsInComment(const CTextPoint& pt)
{
    const std::shared_ptr<ISynxDocument> pDocument = ActiveSynxDocument();
    if (!pDocument)
        return false;
    auto pComments = std::dynamic_pointer_cast<ICommentManager>(pDocument->GetComponent(L"ICommentManager"));
    return pComments && pComments->IsInComment(&pt);
}

bool CCommentHandler::Opens(const CTextPoint& pt)
{
    return !IsInComment(pt) && IsInComment({pt.x + 1, pt.y});
}

bool CCommentHandler::Closes(const CTextPoint& pt, std::size_t nLength)
{
    const int n = static_cast<int>(nLength);
    return IsInComment({pt.x + n - 1, pt.y}) && !IsInComment({pt.x + n, pt.y});
}

std::optional<int> CCommentHandler::FindLast(const std::wstring& sLine, int y, const std::wstring& sToken, int nMax,
                                             bool bOpen)
{
    if (nMax < 0)
        return std::nullopt;
    std::size_t nAt = sLine.rfind(sToken, static_cast<std::size_t>(nMax));
    for (; nAt != std::wstring::npos; nAt = nAt == 0 ? std::wstring::npos : sLine.rfind(sToken, nAt - 1))
    {
        const CTextPoint pt{static_cast<int>(nAt), y};
        if (bOpen ? Opens(pt) : Closes(pt, sToken.size()))
            return pt.x;
    }
    return std::nullopt;
}

std::optional<int> CCommentHandler::FindFirst(const std::wstring& sLine, int y, const std::wstring& sToken, int nMin,
                                              bool bOpen)
{
    for (std::size_t nAt = sLine.find(sToken, static_cast<std::size_t>(std::max(0, nMin))); nAt != std::wstring::npos;
         nAt = sLine.find(sToken, nAt + 1))
    {
        const CTextPoint pt{static_cast<int>(nAt), y};
        if (bOpen ? Opens(pt) : Closes(pt, sToken.size()))
            return pt.x;
    }
    return std::nullopt;
}

std::optional<CTextPoint> CCommentHandler::FindCloser(const CTextPoint& from)
{
    CCommentText text(m_pView);
    const int nLines = text.LineCount();
    for (int y = from.y; y < nLines; ++y)
        if (std::optional<int> x = FindFirst(text.Line(y), y, m_sClose, y == from.y ? from.x : 0, false))
            return CTextPoint{*x, y};
    return std::nullopt;
}

// --- Commenting ---------------------------------------------------------------------------------

void CCommentHandler::CommentByLine(CCommentText& text, CTextRange range)
{
    const bool bLeaveLast = range.begin.y < range.end.y && range.end.x == 0 && range.end.y != 0;
    if (bLeaveLast)
        range.end = {text.LineLength(range.end.y - 1), range.end.y - 1};
    CTextRange sel = text.GetSelection();
    const CTextRange lines{{0, range.begin.y}, {text.LineLength(range.end.y), range.end.y}};
    std::wstring sText = L"//";
    for (wchar_t ch : text.Text(lines))
    {
        sText += ch;
        if (ch == L'\n')
            sText += L"//";
    }
    text.Replace(lines, sText);
    // The selection stays on its characters; an end at the start of a line stays there, so that
    // whole lines stay selected (uncommenting them takes the new "//" away again) and the end
    // that stood at the start of the line left alone stays before it.
    const auto follow = [&](const CTextPoint& pt) { return pt.x == 0 ? pt : text.Move(pt, 2); };
    text.SetSelection({follow(sel.begin), follow(sel.end)});
}

void CCommentHandler::WrapCaretLine(CCommentText& text, const CTextRange& range, const std::wstring& sBefore,
                                    const std::wstring& sAfter)
{
    const CTextRange sel = text.GetSelection();
    const int y = range.begin.y;
    const std::wstring sLine = text.Line(y);
    if (!sAfter.empty() && sLine.find(m_sClose) != std::wstring::npos)
        return;
    text.Replace({{0, y}, {static_cast<int>(sLine.size()), y}}, sBefore + sLine + sAfter);
    const int n = static_cast<int>(sBefore.size());
    text.SetSelection({text.Move(sel.begin, n), text.Move(sel.end, n)});
}

bool CCommentHandler::WrapSelection(CCommentText& text, CTextRange range, bool bLines)
{
    range.Normalize();
    const std::wstring sText = text.Text(range);
    // Block comments do not nest: the new one would end at the closing token inside.
    if (sText.find(m_sClose) != std::wstring::npos)
    {
        if (bLines)
            CommentByLine(text, range);
        return bLines;
    }
    text.Replace(range, m_sOpen + sText + m_sClose);
    text.SetSelection(range);
    return true;
}

CPhpCommentHandler::CPhpCommentHandler(QM::SDK::IApplication* pApplication)
    : CCommentHandler(pApplication, L"/*", L"*/", {L"PHP", L"JS", L"SCSS", L"LESS"})
{
}

CPhpCommentHandler::CPhpCommentHandler(QM::SDK::IApplication* pApplication, std::wstring sOpen, std::wstring sClose,
                                       std::vector<std::wstring> aLanguages)
    : CCommentHandler(pApplication, std::move(sOpen), std::move(sClose), std::move(aLanguages))
{
}

void CPhpCommentHandler::Comment(CTextRange range, bool bByLine)
{
    CCommentText text(m_pView);
    if (bByLine)
    {
        range.Normalize();
        CommentByLine(text, range);
    }
    else if (range.IsEmpty())
        WrapCaretLine(text, range, L"//", L"");
    else
        WrapSelection(text, range, true);
}

CCSSCommentHandler::CCSSCommentHandler(QM::SDK::IApplication* pApplication)
    : CPhpCommentHandler(pApplication, L"/*", L"*/", {L"CSS"})
{
}

void CCSSCommentHandler::Comment(CTextRange range, bool)
{
    CCommentText text(m_pView);
    if (range.IsEmpty())
        WrapCaretLine(text, range, L"/*", L"*/");
    else
        WrapSelection(text, range, false);
}

CXMLCommentHandler::CXMLCommentHandler(QM::SDK::IApplication* pApplication)
    : CPhpCommentHandler(pApplication, L"<!--", L"-->", {L"XML", L"HTML"})
{
}

void CXMLCommentHandler::Comment(CTextRange range, bool)
{
    CCommentText text(m_pView);
    if (!range.IsEmpty())
        WrapSelection(text, range, false);
}

// --- Uncommenting -------------------------------------------------------------------------------

void CCommentHandler::Uncomment(CTextRange range)
{
    if (range.IsEmpty())
    {
        UncommentAtPoint(range.begin);
        return;
    }
    CTextRange ordered = range;
    ordered.Normalize();
    if (ordered.begin.y == ordered.end.y)
    {
        if (!RemoveBlockInSelection(ordered) && !UncommentAtPoint(range.begin))
            UncommentAtPoint(ordered.end);
        return;
    }
    UncommentSelection(ordered);
}

void CXMLCommentHandler::Uncomment(CTextRange range)
{
    if (range.IsEmpty())
    {
        CCommentHandler::Uncomment(range);
        return;
    }
    range.Normalize();
    RemoveBlockInSelection(range);
}

bool CCommentHandler::UncommentAtPoint(const CTextPoint& pt)
{
    return RemoveBlockOnLine(pt) || RemoveLineComment(pt) || RemoveEnclosingBlock(pt);
}

bool CCommentHandler::RemoveBlockOnLine(const CTextPoint& pt)
{
    CCommentText text(m_pView);
    const std::wstring sLine = text.Line(pt.y);
    const std::optional<int> open = FindLast(sLine, pt.y, m_sOpen, pt.x, true);
    if (!open)
        return false;
    // The closing token of that comment: the first after its opening one (comments do not nest).
    const int nOpen = static_cast<int>(m_sOpen.size());
    const int nClose = static_cast<int>(m_sClose.size());
    const std::optional<int> close = FindFirst(sLine, pt.y, m_sClose, *open + nOpen, false);
    if (!close || *close < pt.x)
        return false;
    CTextRange sel = text.GetSelection();
    const CTextRange span{{*open, pt.y}, {*close + nClose, pt.y}};
    text.Replace(span, sLine.substr(*open + nOpen, *close - *open - nOpen));
    sel = {text.Move(sel.begin, -nOpen), text.Move(sel.end, -nClose)};
    text.SetSelection(sel);
    return true;
}

bool CCommentHandler::RemoveLineComment(const CTextPoint& pt)
{
    CCommentText text(m_pView);
    const std::wstring sLine = text.Line(pt.y);
    // The first "//" that starts a comment: one in a string or a web address is text.
    const std::optional<int> at = FindFirst(sLine, pt.y, L"//", 0, true);
    if (!at)
        return false;
    CTextRange sel = text.GetSelection();
    const int nLength = static_cast<int>(sLine.size());
    text.Replace({{*at, pt.y}, {nLength, pt.y}}, sLine.substr(*at + 2));
    for (CTextPoint* pEnd : {&sel.begin, &sel.end})
        if (pEnd->y == pt.y && pEnd->x > *at)
            pEnd->x -= pEnd->x == *at + 1 ? 1 : 2;
    text.SetSelection(sel);
    return true;
}

bool CCommentHandler::RemoveEnclosingBlock(const CTextPoint& pt)
{
    CCommentText text(m_pView);
    const int nOpen = static_cast<int>(m_sOpen.size());
    // Upwards for the opening token: a line that closes a comment and opens none ends the search.
    std::optional<CTextPoint> open;
    if (std::optional<int> x = FindLast(text.Line(pt.y), pt.y, m_sOpen, pt.x, true))
        open = CTextPoint{*x, pt.y};
    for (int y = pt.y - 1; !open && y >= 0; --y)
    {
        const std::wstring sLine = text.Line(y);
        const int nEnd = static_cast<int>(sLine.size());
        const std::optional<int> lastOpen = FindLast(sLine, y, m_sOpen, nEnd, true);
        const std::optional<int> lastClose = FindLast(sLine, y, m_sClose, nEnd, false);
        if (!lastOpen)
        {
            if (lastClose)
                return false;
            continue;
        }
        if (lastClose && *lastClose > *lastOpen)
            return false;
        open = CTextPoint{*lastOpen, y};
    }
    if (!open)
        return false;
    // Downwards for its closing token, which must not come before the point.
    const std::optional<CTextPoint> close = FindCloser({open->x + nOpen, open->y});
    if (!close || *close < pt)
        return false;
    text.DeleteTwo({*open, {open->x + nOpen, open->y}},
                   {*close, {close->x + static_cast<int>(m_sClose.size()), close->y}});
    return true;
}

bool CCommentHandler::RemoveBlockInSelection(const CTextRange& range)
{
    CCommentText text(m_pView);
    const int y = range.begin.y;
    const std::wstring sLine = text.Line(y);
    const int nOpen = static_cast<int>(m_sOpen.size());
    const int nClose = static_cast<int>(m_sClose.size());
    const std::optional<int> open = FindFirst(sLine, y, m_sOpen, range.begin.x, true);
    if (!open || *open + nOpen > range.end.x)
        return false;
    // The first and the last token must belong to one comment: its own closing token is the
    // last one in the selection.
    const std::optional<int> close = FindFirst(sLine, y, m_sClose, *open + nOpen, false);
    if (!close || *close + nClose > range.end.x)
        return false;
    const std::optional<int> last = FindLast(sLine, y, m_sClose, range.end.x - nClose, false);
    if (!last || *last != *close)
        return false;
    const CTextRange span{{*open, y}, {*close + nClose, y}};
    text.Replace(span, sLine.substr(*open + nOpen, *close - *open - nOpen));
    text.SetSelection(span);
    return true;
}

void CCommentHandler::UncommentSelection(const CTextRange& range)
{
    CCommentText text(m_pView);
    std::wstring sText = text.Text(range);
    const CTextPoint last = EndOfInserted(range.begin, sText);
    bool bBlock = false;
    if (sText.size() > 3 && sText.compare(0, 2, L"/*") == 0 && sText.compare(sText.size() - 2, 2, L"*/") == 0 &&
        Opens(range.begin))
    {
        // One comment from end to end: its own closing token ends the selection.
        const std::optional<CTextPoint> close = FindCloser({range.begin.x + 2, range.begin.y});
        bBlock = close && *close == CTextPoint(last.x - 2, last.y);
    }
    if (bBlock)
        sText = sText.substr(2, sText.size() - 4);
    else
    {
        // On each line, the first "//" after blanks only, when it starts a comment.
        std::wstring sResult;
        CTextPoint pt = range.begin;
        std::size_t nLine = 0;
        while (nLine <= sText.size())
        {
            std::size_t nBreak = sText.find(L'\n', nLine);
            if (nBreak == std::wstring::npos)
                nBreak = sText.size();
            std::wstring sLine = sText.substr(nLine, nBreak - nLine);
            std::size_t nFirst = 0;
            while (nFirst < sLine.size() && IsBlank(sLine[nFirst]))
                ++nFirst;
            if (sLine.compare(nFirst, 2, L"//") == 0 && Opens({pt.x + static_cast<int>(nFirst), pt.y}))
                sLine.erase(nFirst, 2);
            sResult += sLine;
            if (nBreak < sText.size())
                sResult += L'\n';
            nLine = nBreak + 1;
            pt = {0, pt.y + 1};
        }
        sText = std::move(sResult);
    }
    text.Replace(range, sText);
    text.SetSelection(range);
}

TCommentHandlers MakeCommentHandlerList(QM::SDK::IApplication* pApplication)
{
    TCommentHandlers aHandlers;
    aHandlers.push_back(std::make_unique<CPhpCommentHandler>(pApplication));
    aHandlers.push_back(std::make_unique<CCSSCommentHandler>(pApplication));
    aHandlers.push_back(std::make_unique<CXMLCommentHandler>(pApplication));
    return aHandlers;
}

} // namespace QM::SyntaxParser
