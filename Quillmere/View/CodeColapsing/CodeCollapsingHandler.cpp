#include "Quillmere/View/CodeColapsing/CodeCollapsingHandler.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IBracketTreeLender.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"

#include <algorithm>
#include <string_view>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using QM::Base::CTextPoint;
using QM::SDK::CccBlock;

namespace
{

// The editor's word delimiters, as the tag placeholder stops at them.
bool IsDelimiter(wchar_t ch)
{
    static const std::wstring s_sDelimiters = L"+-*/~`!@#$%^&()=|\\[]{}:;\"'<,>.? \t\n\r";
    return s_sDelimiters.find(ch) != std::wstring::npos;
}

// The languages of the parser document's semantic parsers, in their order. A document whose
// parsers are not listed answers with the languages its structures keeper holds results for
// (each semantic parser registers its language there).
std::vector<std::wstring> LanguagesOf(QM::SyntaxParser::ISynxDocument& synx,
                                      QM::SyntaxParser::ISynxStructuresKeeper& keeper)
{
    std::vector<std::wstring> aLanguages;
    for (const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase>& pParser : synx.GetSemanticParsers())
        if (pParser)
            aLanguages.push_back(pParser->GetLanguage());
    if (aLanguages.empty())
    {
        aLanguages = keeper.GetLanguages();
        // Without the parsers' order, XML comes before HTML.
        std::stable_sort(aLanguages.begin(), aLanguages.end(),
                         [](const std::wstring& a, const std::wstring& b) { return a == L"XML" && b != L"XML"; });
    }
    return aLanguages;
}

QM::Editor::CTextIterator DocAt(QM::Editor::IDocBuffer* pDoc, const CTextPoint& pt)
{
    QM::Editor::CTextIterator it = pDoc->Begin();
    it.SetPos(pt);
    return it;
}

// Whether the text from one point up to another holds an opening brace, read in the lines' cells:
// a large file has a pair for every call and block, and a copy of each opening's text took most
// of the time its blocks were collected in after each parse.
bool HoldsBrace(QM::Editor::IDocBuffer* pDoc, const CTextPoint& from, const CTextPoint& to)
{
    for (int y = std::max(from.y, 0); y <= to.y; ++y)
    {
        const QM::Editor::CDocLine& line = *(pDoc->LineBegin() + y);
        const int nEnd = y == to.y ? std::min(to.x, line.GetLength()) : line.GetLength();
        for (int x = y == from.y ? std::max(from.x, 0) : 0; x < nEnd; ++x)
            if (line.m_Chars[size_t(x)].ch == L'{')
                return true;
    }
    return false;
}

} // namespace

CccBlock MakeBlock(int nStartX, int nStartY, int nEndX, int nEndY, const std::wstring& sPlaceholder)
{
    CccBlock block;
    block.nStartX = block.nFoldStartX = nStartX;
    block.nStartY = block.nFoldStartY = nStartY;
    block.nEndX = block.nFoldEndX = nEndX;
    block.nEndY = block.nFoldEndY = nEndY;
    block.sPlaceholder = sPlaceholder;
    return block;
}

CCodeCollapsingHandler::CCodeCollapsingHandler(QM::Editor::IViewEdit* pView, QM::SDK::IDocument* pDocument)
    : m_pView(pView), m_pDocument(pDocument)
{
}

CCodeCollapsingHandler::~CCodeCollapsingHandler()
{
    m_nValid = 100;
}

void CCodeCollapsingHandler::OnTextChanged(const std::wstring&, std::vector<CccBlock>&) {}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> CCodeCollapsingHandler::FindSynxDocument()
{
    try
    {
        QM::SDK::IApplication* pApp = m_pView ? m_pView->GetApplication() : nullptr;
        if (!pApp || !m_pDocument)
            return {};
        auto pComponent =
            std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
        if (!pComponent || !pComponent->GetSynxDocManager())
            return {};
        return pComponent->GetSynxDocManager()->GetDocument(m_pDocument);
    }
    catch (...)
    {
        // No parser, or no parser document for this document yet: no blocks.
        return {};
    }
}

CCodeCollapsingHandler::ECollect CCodeCollapsingHandler::CollectSome(std::vector<CccBlock>& aBlocks,
                                                                      SCollectCursor& cursor, std::size_t)
{
    if (!cursor.bStarted)
        CollectBlocks(aBlocks, 0);
    cursor.bStarted = true;
    return ECollect::Done;
}

bool CCodeCollapsingHandler::NeedsRecomputeOnDeleteAt(const std::wstring& sText, const CTextPoint&, const CTextPoint&,
                                                      const std::vector<CccBlock>&)
{
    return NeedsRecomputeOnDelete(sText);
}

// Bracket handlers ---------------------------------------------------------------------------

bool CCCBracketMngr::ReadsLanguageOf(QM::SyntaxParser::ISynxDocument& synx)
{
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = synx.GetStructuresKeeper();
    if (!pKeeper)
        return false;
    const std::vector<std::wstring> aLanguages = LanguagesOf(synx, *pKeeper);
    return std::find(aLanguages.begin(), aLanguages.end(), GetLanguage()) != aLanguages.end();
}

bool CCCBracketMngr::BlockOf(const QM::SyntaxParser::SBracketKeeper& pair, int nLines, CccBlock& block)
{
    if (!pair.m_bClosed)
        return false;
    CTextPoint start = pair.m_ptOpenStart;
    CTextPoint end = pair.m_ptCloseEnd;
    // A pair the last parse saw may lie beyond the text an edit has since shortened.
    if (start.y >= nLines || pair.m_ptOpenEnd.y >= nLines || end.y >= nLines)
        return false;
    // Only braces fold: round and square pairs are skipped.
    if (!HoldsBrace(m_pView->GetDocBuffer(), start, pair.m_ptOpenEnd))
        return false;
    if (end < start)
        std::swap(start, end);
    block = MakeBlock(start.x, start.y, end.x, end.y, L"...");
    return true;
}

void CCCBracketMngr::CollectBlocks(std::vector<CccBlock>& aBlocks, int)
{
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = FindSynxDocument();
    if (!pSynx || !ReadsLanguageOf(*pSynx))
        return;
    QM::SyntaxParser::CBracketTree tree;
    pSynx->GetStructuresKeeper()->GetBracketTree(GetLanguage(), tree);
    const int nLines = m_pView->GetDocBuffer()->GetLinesCount();
    CccBlock block;
    for (auto n = tree.begin(); n; n = QM::SyntaxParser::CBracketTree::next(n))
        if (BlockOf(n->data, nLines, block))
            aBlocks.push_back(std::move(block));
}

CCodeCollapsingHandler::ECollect CCCBracketMngr::CollectSome(std::vector<CccBlock>& aBlocks,
                                                             SCollectCursor& cursor, std::size_t nNodes)
{
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = FindSynxDocument();
    if (cursor.bStarted && pSynx != cursor.pSynx.lock())
        return ECollect::Changed;
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pSynx ? pSynx->GetStructuresKeeper() : nullptr;
    if (!pKeeper || !ReadsLanguageOf(*pSynx))
        return cursor.bStarted ? ECollect::Changed : ECollect::Done;
    using QM::SyntaxParser::CBracketTree;
    const QM::SyntaxParser::CStructuresLock lock(*pKeeper);
    auto* pLender = dynamic_cast<QM::SyntaxParser::IBracketTreeLender*>(pKeeper);
    const CBracketTree* pTree = pLender ? pLender->GetBracketTreeOwing(GetLanguage()) : nullptr;
    if (!pTree)
    {
        // A keeper that lends no tree: a copy, whole.
        if (cursor.bStarted)
            return ECollect::Changed;
        cursor.bStarted = true;
        CollectBlocks(aBlocks, 0);
        return ECollect::Done;
    }
    // The node kept from the last slice is where it was only if nothing was stored and the text
    // did not change (an edit moves nodes and takes some away) since.
    const std::uint64_t nStores = pLender->GetStoreCount();
    const std::uint64_t nVersion = pKeeper->GetTextVersion();
    if (cursor.bStarted && (cursor.pTree != pTree || cursor.nStores != nStores || cursor.nVersion != nVersion))
        return ECollect::Changed;
    auto n = cursor.bStarted ? static_cast<CBracketTree::iterator>(const_cast<void*>(cursor.pNext)) : pTree->begin();
    const int nLines = m_pView->GetDocBuffer()->GetLinesCount();
    CccBlock block;
    // The lines a line break moved are settled a node's children at a time, as the walk goes into
    // them: a slice reaches each node from one it read, nothing changed between two slices.
    for (std::size_t nRead = 0; n && nRead < nNodes; n = pTree->NextSettled(n), ++nRead)
        if (BlockOf(n->data, nLines, block))
            aBlocks.push_back(std::move(block));
    cursor.pSynx = pSynx;
    cursor.pTree = pTree;
    cursor.pNext = n;
    cursor.nStores = nStores;
    cursor.nVersion = nVersion;
    cursor.bStarted = true;
    return n ? ECollect::More : ECollect::Done;
}

namespace
{

// Whether the text holds one of the few characters, in one pass, four characters at a time:
// find_first_of looks each character up in the set with a call of its own, which over a whole
// file replaced at once costs more than the edit.
bool HasAnyOf(const std::wstring& sText, std::wstring_view set)
{
    const wchar_t* p = sText.data();
    const wchar_t* const pEnd = p + sText.size();
#ifdef __SSE2__
    static_assert(sizeof(wchar_t) == 4);
    for (; pEnd - p >= 4; p += 4)
    {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_setzero_si128();
        for (const wchar_t c : set)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi32(chars, _mm_set1_epi32(c)));
        if (_mm_movemask_epi8(hits) != 0)
            return true;
    }
#endif
    return std::any_of(p, pEnd, [set](wchar_t c) { return set.find(c) != std::wstring_view::npos; });
}

} // namespace

bool CCCBracketMngr::NeedsRecomputeOnInsert(const std::wstring& sText)
{
    return HasAnyOf(sText, L"{}");
}

bool CCCBracketMngr::NeedsRecomputeOnDelete(const std::wstring& sText)
{
    return HasAnyOf(sText, L"{}");
}

// Tag handler ----------------------------------------------------------------------------------

void CCCHTMLTagMngr::CollectBlocks(std::vector<CccBlock>& aBlocks, int)
{
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = FindSynxDocument();
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pSynx ? pSynx->GetStructuresKeeper() : nullptr;
    if (!pKeeper)
        return;
    std::wstring sLanguage;
    for (const std::wstring& s : LanguagesOf(*pSynx, *pKeeper))
        if (s == L"XML" || s == L"HTML")
        {
            sLanguage = s;
            break;
        }
    if (sLanguage.empty())
        return;
    // Read where the keeper holds it, as the code model does: no copy of a large file's tree.
    // A keeper that does not lend its tree gives a copy.
    const QM::SyntaxParser::CStructuresLock lock(*pKeeper);
    QM::SyntaxParser::CSemanticTree copy;
    const QM::SyntaxParser::CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(sLanguage);
    if (!pTree)
    {
        pKeeper->GetSemanticTree(sLanguage, copy);
        pTree = &copy;
    }
    for (auto n = pTree->begin(); n; n = QM::SyntaxParser::CSemanticTree::next(n))
    {
        const QM::SyntaxParser::SSemanticTreeNode& node = n->data;
        if (node.m_Data != QM::SyntaxParser::XML_CLOSED_ELEMENT)
            continue;
        aBlocks.push_back(MakeBlock(node.m_ptStart.x, node.m_ptStart.y, node.m_ptEnd.x, node.m_ptEnd.y,
                                    MakePlaceholder(node.m_ptStart.x, node.m_ptStart.y, node.m_ptEnd.x,
                                                    node.m_ptEnd.y)));
    }
}

std::wstring CCCHTMLTagMngr::MakePlaceholder(int nStartX, int nStartY, int nEndX, int nEndY)
{
    QM::Editor::IDocBuffer* pDoc = m_pView->GetDocBuffer();
    const int nLines = pDoc->GetLinesCount();
    auto lineLength = [&](int y) { return (*(pDoc->LineBegin() + y)).GetLength(); };
    CTextPoint start(nStartX, nStartY);
    if (nStartY < 0 || nStartY >= nLines || nStartX < 0 || nStartX > lineLength(nStartY))
        start = CTextPoint(0, std::clamp(nStartY, 0, nLines - 1));
    CTextPoint stop(nEndX, nEndY);
    if (nEndY < 0 || nEndY >= nLines || nEndX < 0 || nEndX > lineLength(nEndY))
    {
        // The last character of the document.
        QM::Editor::CTextIterator last = pDoc->End();
        if (last.GetPos() != CTextPoint())
            --last;
        stop = last.GetPos();
    }
    auto charAt = [&](const CTextPoint& pt)
    {
        const QM::Editor::CDocLine& line = *(pDoc->LineBegin() + pt.y);
        return pt.x < line.GetLength() ? line.m_Chars[pt.x].ch : L'\n';
    };
    auto step = [&](CTextPoint& pt)
    {
        if (pt.x < lineLength(pt.y))
            ++pt.x;
        else if (pt.y + 1 < nLines)
            pt = CTextPoint(0, pt.y + 1);
        else
            pt = stop;
    };
    CTextPoint pt = start;
    while (pt < stop && (IsDelimiter(charAt(pt)) || charAt(pt) == 1))
        step(pt);
    while (pt < stop && (!IsDelimiter(charAt(pt)) || charAt(pt) == L':' || charAt(pt) == L'-'))
        step(pt);
    return pDoc->GetText(DocAt(pDoc, start), DocAt(pDoc, pt), L"\n") + L"\\>";
}

bool CCCHTMLTagMngr::NeedsRecomputeOnInsert(const std::wstring& sText)
{
    return HasAnyOf(sText, L"<>");
}

bool CCCHTMLTagMngr::NeedsRecomputeOnDelete(const std::wstring& sText)
{
    return HasAnyOf(sText, L"<>\n");
}

bool CCCHTMLTagMngr::NeedsRecomputeOnDeleteAt(const std::wstring& sText, const CTextPoint& from, const CTextPoint&,
                                              const std::vector<CccBlock>& aBlocks)
{
    if (HasAnyOf(sText, L"<>"))
        return true;
    if (!HasAnyOf(sText, L"\n"))
        return false;
    const std::wstring_view suffix = L"\\>";
    for (const CccBlock& b : aBlocks)
    {
        // A tag's block (the brace blocks' placeholders are "..."), starting at or before the
        // deletion: where its placeholder's read ended, from the text it read. The read stopped at
        // the first character it did not take, which the deletion may take away too.
        const std::wstring& s = b.sPlaceholder;
        const CTextPoint start(b.nStartX, b.nStartY);
        if (from < start)
            continue;
        // The read ends at most a line a character below the start: a block further up (most of
        // a large file's) cannot reach the deletion, which is cheaper told than the read's end.
        if (static_cast<std::size_t>(from.y - start.y) > s.size())
            continue;
        if (s.size() < suffix.size() || std::wstring_view(s).substr(s.size() - suffix.size()) != suffix)
            continue;
        CTextPoint end = start;
        for (std::size_t i = 0; i + suffix.size() < s.size(); ++i)
            end = s[i] == L'\n' ? CTextPoint(0, end.y + 1) : CTextPoint(end.x + 1, end.y);
        if (!(end < from))
            return true;
    }
    return false;
}

void CCCHTMLTagMngr::OnTextChanged(const std::wstring& sInserted, std::vector<CccBlock>& aBlocks)
{
    if (HasAnyOf(sInserted, L"<>"))
        CollectBlocks(aBlocks, 0);
}
