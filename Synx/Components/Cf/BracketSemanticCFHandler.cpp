#include "Synx/Components/Cf/BracketSemanticCFHandler.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/Cf/CFOptions.h"
#include "Synx/Components/Cf/PHPHeredocParser.h"

#include <algorithm>
#include <optional>
#include <set>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

// A bracket put on a new line leaves no blanks at the end of the line it left: formatting
// again would remove them and so change its own output.
void AppendBroken(std::wstring& sOut, const std::wstring& sToken)
{
    if (!sToken.empty() && sToken[0] == L'\n')
        CCommonSemanticCFHandler::TrimTrailingBlanks(sOut);
    sOut += sToken;
}

// What a block keeps of the statement lines of the block around it.
struct SStatementLead
{
    bool bKnown;
    std::wstring sOld;
    std::wstring sNew;
    std::wstring sKept;
};

bool IsComplete(const SBracketKeeper& pair)
{
    return pair.m_bClosed && pair.HasOpening() && pair.HasClosing();
}

} // namespace

CBracketSemanticCFHandler::CBracketSemanticCFHandler(const CCFOptions* pOptions, CDefRegions* pRegions)
    : m_pOptions(pOptions), m_pRegions(pRegions)
{
    m_handlers[kBracketCommon] = std::make_unique<CCommonBracketHandler>(pOptions);
    m_handlers[kBracketPhp] = std::make_unique<CPhpBracketHandler>(pOptions);
    m_handlers[kBracketCss] = std::make_unique<CCssBracketHandler>(pOptions);
    m_handlers[kBracketJs] = std::make_unique<CJSBracketHandler>(pOptions);
    m_handlers[kBracketHtml] = std::make_unique<CHtmlBracketHandler>(pOptions);
}

bool CBracketSemanticCFHandler::IsGlued(IReader& reader, const CTextPoint& pt) const
{
    if (pt.x == 0)
        return false;
    const CTextPoint before(pt.x - 1, pt.y);
    // A "{" after a backslash opens the names of a group use ("use A\{B, C};"): no block.
    const std::wstring sBefore = reader.GetTextRange(before.x, before.y, pt.x, pt.y);
    // "->{" names a member by an expression ("$a->{$name}").
    const bool bMember = sBefore == L">" && pt.x > 1 && reader.GetTextRange(pt.x - 2, pt.y, pt.x - 1, pt.y) == L"-";
    return m_protected.Contains(before) || sBefore == L"$" || sBefore == L"\\" || bMember;
}

bool CBracketSemanticCFHandler::OpensAndClosesWith(const SFormatPair& outer, const SFormatPair& inner, IReader& reader)
{
    if (outer.m_nLanguage != kBracketPhp || inner.m_nLanguage != kBracketPhp)
        return false;
    const SBracketKeeper& o = outer.m_pair;
    const SBracketKeeper& i = inner.m_pair;
    const std::wstring sOpen = CCommonBracketHandler::TokenText(reader, o.m_ptOpenStart, o.m_ptOpenEnd);
    // A brace's body is a block of statements, whatever opens on its line.
    return (sOpen == L"(" || sOpen == L"[") && o.m_ptOpenEnd.y == i.m_ptOpenStart.y &&
           o.m_ptCloseStart.y == i.m_ptCloseStart.y && o.m_ptOpenEnd.y != o.m_ptCloseStart.y;
}

bool CBracketSemanticCFHandler::IsSwitchBody(const SFormatPair& pair, IReader& reader) const
{
    if ((pair.m_nLanguage != kBracketPhp && pair.m_nLanguage != kBracketJs) ||
        CCommonBracketHandler::TokenText(reader, pair.m_pair.m_ptOpenStart, pair.m_pair.m_ptOpenEnd) != L"{")
        return false;
    // The "{" ends the line of "switch (...)", or stands alone on the line after it.
    const CTextPoint& at = pair.m_pair.m_ptOpenStart;
    std::wstring sLine = CCommonBracketHandler::TextBefore(reader, at);
    if (CCommonBracketHandler::IsBlanks(sLine) && at.y > 0)
        sLine = reader.GetTextRange(0, at.y - 1, 0, at.y);
    std::size_t i = 0;
    while (i < sLine.size() && IsFormatBlank(sLine[i]))
        ++i;
    if (sLine.compare(i, 6, L"switch") == 0 && i + 6 < sLine.size() &&
        (IsFormatBlank(sLine[i + 6]) || sLine[i + 6] == L'('))
        return true;
    return false;
}

CCommonBracketHandler* CBracketSemanticCFHandler::GetHandler(int nLanguage) const
{
    auto it = m_handlers.find(nLanguage);
    return it == m_handlers.end() ? m_handlers.at(kBracketCommon).get() : it->second.get();
}

bool CBracketSemanticCFHandler::BuildTree(const std::shared_ptr<ISynxDocument>& pDocument, IReader& reader,
                                          std::vector<SNode>& aNodes)
{
    for (auto& [nLanguage, pHandler] : m_handlers)
        pHandler->Prepare(pDocument);

    std::vector<SFormatPair> aPairs;
    std::set<std::wstring> aSeen;
    ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
    // The languages in the order of the semantic parsers (of two pairs opening at one place the
    // first language's stays), then those whose pairs a bracket parser keeps alone, as in a
    // document made only for formatting.
    std::vector<std::wstring> aLanguages;
    for (const auto& pParser : pDocument->GetSemanticParsers())
        aLanguages.push_back(pParser->GetLanguage());
    if (pKeeper)
        for (const std::wstring& sLanguage : pKeeper->GetLanguages())
            aLanguages.push_back(sLanguage);
    for (const std::wstring& sLanguage : aLanguages)
    {
        if (!pKeeper || !aSeen.insert(sLanguage).second)
            continue;
        const int nLanguage = BracketLanguageOf(sLanguage);
        CBracketTree tree;
        pKeeper->GetBracketTree(sLanguage, tree);
        for (auto n = tree.begin(); n; n = CBracketTree::next(n))
        {
            SFormatPair pair{n->data, nLanguage};
            if (!IsComplete(pair.m_pair))
                continue;
            SBracketKeeper& p = pair.m_pair;
            if (nLanguage == kBracketHtml && p.m_ptContentStart > p.m_ptOpenEnd)
                p.m_ptOpenEnd = p.m_ptContentStart;
            if (p.m_ptOpenEnd < p.m_ptOpenStart || p.m_ptCloseStart < p.m_ptOpenEnd || p.m_ptCloseEnd < p.m_ptCloseStart)
                continue;
            // A bracket in a string or in a pre element is text: breaking or indenting at it
            // would change the string.
            if (m_protected.Contains(p.m_ptOpenStart) || m_protected.Contains(p.m_ptCloseStart))
                continue;
            if (nLanguage == kBracketCss &&
                (InCssLineComment(reader, p.m_ptOpenStart) || InCssLineComment(reader, p.m_ptCloseStart)))
                continue;
            aPairs.push_back(pair);
        }
    }
    std::stable_sort(aPairs.begin(), aPairs.end(), [](const SFormatPair& a, const SFormatPair& b)
                     { return a.m_pair.m_ptOpenStart < b.m_pair.m_ptOpenStart; });

    aNodes.clear();
    aNodes.reserve(aPairs.size() + 1);
    SNode root;
    root.m_pair.m_pair.m_bClosed = 1;
    root.m_pair.m_pair.m_ptCloseStart = root.m_pair.m_pair.m_ptCloseEnd = reader.GetEndPos();
    aNodes.push_back(root);
    std::vector<int> aDepth{0};
    int nCurrent = 0;
    const SFormatPair* pLast = nullptr;
    for (const SFormatPair& P : aPairs)
    {
        // Two pairs that open at the same place: the first taken stays.
        if (pLast && pLast->m_pair.m_ptOpenStart == P.m_pair.m_ptOpenStart)
            continue;
        pLast = &P;
        const SBracketKeeper& p = P.m_pair;
        const int nSaved = nCurrent;
        bool bCrossed = false;
        while (nCurrent != 0 && aNodes[nCurrent].m_pair.m_pair.m_ptCloseEnd < p.m_ptCloseEnd)
        {
            if (p.m_ptOpenStart < aNodes[nCurrent].m_pair.m_pair.m_ptCloseStart)
            {
                bCrossed = true;
                break;
            }
            nCurrent = aNodes[nCurrent].m_nParent;
        }
        if (bCrossed)
        {
            nCurrent = nSaved;
            continue;
        }
        if (!(aNodes[nCurrent].m_pair.m_pair.m_ptOpenEnd <= p.m_ptOpenStart))
            continue;
        const int nDepth = aDepth[nCurrent] + 1;
        if (nDepth > kMaxDepth)
            return false;
        SNode node;
        node.m_pair = P;
        node.m_nParent = nCurrent;
        aNodes.push_back(std::move(node));
        aDepth.push_back(nDepth);
        const int nNew = static_cast<int>(aNodes.size()) - 1;
        aNodes[nCurrent].m_aChildren.push_back(nNew);
        nCurrent = nNew;
    }
    return true;
}

void CBracketSemanticCFHandler::FormatBlock(const std::vector<SNode>& aNodes, int nNode, const std::wstring& sIndent,
                                            const CTextPoint& S, const CTextPoint& E, bool bTrimFirst, IReader& reader,
                                            std::wstring& sOut)
{
    const SBracketKeeper& node = aNodes[nNode].m_pair.m_pair;
    CTextPoint pos = std::max(node.m_ptOpenEnd, S);
    // Only the chunk right after the opening bracket loses its leading blanks: that is where a
    // line break was just put.
    bool bTrim = bTrimFirst;
    // The body of a switch: what follows a case label goes one level further in.
    const std::wstring sCaseIndent = sIndent + m_sIndentUnit;
    const bool bSwitch = nNode != 0 && IsSwitchBody(aNodes[nNode].m_pair, reader);
    const std::wstring* const pOuterCase = m_pCaseIndent;
    const bool bOuterInCase = m_bInCase;
    const int nOuterAlt = m_nAltDepth;
    const bool bOuterIsland = m_bIsland;
    const std::wstring sOuterIsland = m_sIslandIndent;
    const int nOuterIslandBase = m_nIslandAltBase;
    const std::wstring sOuterIslandTag = m_sIslandTag;
    const bool bOuterFollow = m_bFollowContinuation;
    const bool bOuterRound = m_bInRoundBracket;
    const bool bOuterContinued = m_bContinued;
    SStatementLead outerStatement{m_bStatementKnown, m_sStatementOld, m_sStatementNew, m_sKeptIndent};
    m_pCaseIndent = bSwitch ? &sCaseIndent : nullptr;
    m_bInCase = false;
    m_nAltDepth = 0;
    m_bContinued = false;
    m_bStatementKnown = false;
    m_sKeptIndent.clear();
    m_bIsland = false;
    // Continuation lines are told in PHP code: in a brace block, or in a bracket that ends its
    // line (a bracket with code after it on its line holds lines aligned to that code).
    m_bFollowContinuation = m_pAltUnit &&
                            (nNode == 0 || aNodes[nNode].m_pair.m_nLanguage == kBracketPhp) &&
                            (nNode == 0 || CCommonBracketHandler::RestOfLineIsBlank(reader, node.m_ptOpenEnd) ||
                             CCommonBracketHandler::RestOfLineIsComment(reader, node.m_ptOpenEnd));
    m_bInRoundBracket = m_bFollowContinuation && nNode != 0 &&
                        CCommonBracketHandler::TokenText(reader, node.m_ptOpenStart, node.m_ptOpenEnd) == L"(";
    struct SRestore
    {
        CBracketSemanticCFHandler& self;
        const std::wstring* pCase;
        bool bInCase;
        int nAlt;
        bool bIsland;
        std::wstring sIsland;
        int nIslandBase;
        std::wstring sIslandTag;
        bool bFollow;
        bool bRound;
        bool bContinued;
        SStatementLead statement;
        ~SRestore()
        {
            self.m_bStatementKnown = statement.bKnown;
            self.m_sStatementOld = std::move(statement.sOld);
            self.m_sStatementNew = std::move(statement.sNew);
            self.m_sKeptIndent = std::move(statement.sKept);
            self.m_bIsland = bIsland;
            self.m_sIslandIndent = sIsland;
            self.m_nIslandAltBase = nIslandBase;
            self.m_sIslandTag = sIslandTag;
            self.m_pCaseIndent = pCase;
            self.m_bInCase = bInCase;
            self.m_nAltDepth = nAlt;
            self.m_bFollowContinuation = bFollow;
            self.m_bInRoundBracket = bRound;
            self.m_bContinued = bContinued;
        }
    } restore{*this,        pOuterCase,   bOuterInCase,    nOuterAlt, bOuterIsland, sOuterIsland, nOuterIslandBase,
              sOuterIslandTag, bOuterFollow, bOuterRound, bOuterContinued, std::move(outerStatement)};
    // Where the block's next line starts: after a case label one level in, and one level more
    // for each alternative-syntax block open and for a line that goes on the statement before;
    // in an island of its own line's "<?php", from that tag.
    auto LineIndent = [&]
    {
        std::wstring sLine = m_bIsland ? IslandIndent(AltLevels()) : m_bInCase ? sCaseIndent : sIndent;
        for (int n = 0; n < AltLevels(); ++n)
            sLine += m_sIndentUnit;
        if (m_bFollowContinuation && m_bContinued)
            sLine = m_sKeptIndent.empty() ? sLine + m_sIndentUnit : m_sKeptIndent;
        return sLine;
    };
    // The page line's indentation the last block closed at, and where its close ends: a block
    // opened after it on that line ("} else {") goes in from there too.
    std::optional<std::wstring> sClosedPage;
    std::size_t nClosedAt = 0;
    for (int nChild : aNodes[nNode].m_aChildren)
    {
        const SFormatPair& C = aNodes[nChild].m_pair;
        const SBracketKeeper& c = C.m_pair;
        if (c.m_ptCloseEnd <= S)
            continue;
        if (c.m_ptOpenStart >= E)
            break;
        CCommonBracketHandler* H = GetHandler(C.m_nLanguage);
        // A bracket glued to the text before it is part of that text, not a block.
        if (!H->IsBlock(C, reader) || IsGlued(reader, c.m_ptOpenStart))
            continue;
        const bool bOpenInRange = !(S > c.m_ptOpenStart);
        bool bBreakAfter = false;
        // A block opened on a line of the page ("<?php if ( $a ) { ?>"), which stays as it is
        // written, goes in from that line's indentation, and its close stands there.
        std::optional<std::wstring> sPageIndent;
        if (bOpenInRange)
        {
            AppendReindented(sOut, reader, pos, c.m_ptOpenStart, sIndent, bTrim);
            bTrim = false;
            if (m_bPageLine && !EndsAtLineStart(sOut))
            {
                const std::size_t nBreak = sOut.rfind(L'\n');
                sPageIndent = std::wstring(LeadingBlanks(sOut, nBreak == std::wstring::npos ? 0 : nBreak + 1));
            }
            else if (sClosedPage && sOut.find(L'\n', nClosedAt) == std::wstring::npos)
                sPageIndent = sClosedPage;
            else if (nNode != 0 && !EndsAtLineStart(sOut) && !H->NeedsBreakBeforeOpen(C, reader) &&
                     OpensAndClosesWith(aNodes[nNode].m_pair, C, reader) && sIndent.size() >= m_sIndentUnit.size() &&
                     sIndent.ends_with(m_sIndentUnit))
                // Brackets opened together on one line and closed together on another ("f( array(",
                // "( new C(", a closure passed last and closed by "} );") hold the lines between them
                // one level in, as WordPress and PSR-12 code writes them: the inner one goes in from
                // the outer one's line and closes there.
                sPageIndent = sIndent.substr(0, sIndent.size() - m_sIndentUnit.size());
            // A brace put on a line of its own starts that line: it goes on no statement.
            if (!EndsAtLineStart(sOut) && H->NeedsBreakBeforeOpen(C, reader))
                m_bContinued = false;
            const std::wstring sLineIndent = sPageIndent.value_or(LineIndent());
            if (EndsAtLineStart(sOut))
                sOut += CCommonBracketHandler::TokenText(reader, c.m_ptOpenStart, c.m_ptOpenEnd);
            else
                AppendBroken(sOut, H->FormatOpen(C, reader, sLineIndent));
            bBreakAfter = H->NeedsBreakAfterOpen(C, reader);
            if (bBreakAfter)
                sOut += L"\n" + sLineIndent + m_sIndentUnit;
        }
        FormatBlock(aNodes, nChild, sPageIndent.value_or(LineIndent()) + m_sIndentUnit, S, E, bBreakAfter, reader,
                    sOut);
        if (c.m_ptCloseEnd > E)
            return;
        const std::wstring sLineIndent = sPageIndent.value_or(LineIndent());
        if (EndsAtLineStart(sOut))
        {
            TrimTrailingBlanks(sOut);
            sOut += sLineIndent + CCommonBracketHandler::TokenText(reader, c.m_ptCloseStart, c.m_ptCloseEnd);
        }
        else
            AppendBroken(sOut, H->FormatClose(C, reader, sLineIndent));
        sClosedPage = sPageIndent;
        nClosedAt = sOut.size();
        // A line that goes on after the close is measured from no statement line before it.
        m_bStatementKnown = false;
        pos = c.m_ptCloseEnd;
    }
    if (pos < E)
    {
        const CTextPoint T = std::min(node.m_ptCloseStart, E);
        if (pos < T)
            AppendReindented(sOut, reader, pos, T, sIndent, bTrim);
    }
}

std::wstring CBracketSemanticCFHandler::FormatBlocks(const std::shared_ptr<ISynxDocument>& pDocument, IReader& reader,
                                                     const CTextPoint& start, CTextPoint& end)
{
    const CTextPoint readerEnd = reader.GetEndPos();
    std::vector<SNode> aNodes;
    if (!BuildTree(pDocument, reader, aNodes))
    {
        // The text stays as it is, and so do its areas.
        m_outputAreas = m_protected;
        return reader.GetTextRange(0, 0, readerEnd.x, readerEnd.y);
    }
    std::wstring sBody;
    {
        // Room for the text as it grows by its new line breaks and indents: a body of megabytes
        // grown step by step would be copied, and fresh memory written, again at each step.
        std::wstring sCopy;
        sBody.reserve(2 * TextOf(reader, start, end, sCopy).size() + 64);
    }
    m_aOutputOffsets.clear();
    m_nAreaCursor = 0;
    m_nCommentCursor = 0;
    m_bPageLine = false;
    m_commentLead = SCommentLead();
    m_nCommentTabSize = m_pOptions->GetTabSize();
    // The alternative syntax is PHP's: a page's PHP code, or a fragment of it.
    m_pAltUnit = m_bKeepOutsidePhp ? &m_sIndentUnit : nullptr;
    m_nAltDepth = 0;
    m_pOutputAreas = &m_aOutputOffsets;
    FormatBlock(aNodes, 0, m_sBaseIndent, start, end, false, reader, sBody);
    m_pOutputAreas = nullptr;
    m_pAltUnit = nullptr;
    // The protected text of the body, where it now stands in the whole text.
    m_outputAreas = CProtectedAreas();
    {
        CTextPoint pt = start;
        std::size_t nDone = 0;
        auto Walk = [&](std::size_t nTo)
        {
            for (; nDone < nTo && nDone < sBody.size(); ++nDone)
                pt = sBody[nDone] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
            return pt;
        };
        for (const auto& [nFrom, nTo] : m_aOutputOffsets)
        {
            const CTextPoint a = Walk(nFrom);
            m_outputAreas.Add(a, Walk(nTo));
        }
        m_outputAreas.Finish();
    }
    const CTextPoint bodyEnd = EndOfInserted(start, sBody);
    std::wstring sText = TextAround(reader, start, end, std::move(sBody));
    end = bodyEnd;
    return sText;
}

void CBracketSemanticCFHandler::Run(const std::shared_ptr<ISynxDocument>& pDocument, const CTextPoint& start,
                                    CTextPoint& end, bool bCollectRawLines)
{
    std::shared_ptr<CPHPHeredocParser> pHeredoc;
    if (bCollectRawLines)
    {
        pHeredoc = std::make_shared<CPHPHeredocParser>(m_pRegions);
        pHeredoc->InitComponent(pDocument.get());
        pDocument->AddComponent(pHeredoc);
        m_aRawLines.clear();
    }
    // The one full parse of the request: the heredoc lines, the string areas and the bracket
    // structures all come from it.
    m_protected = CollectProtectedAreas(pDocument, m_pRegions, &m_aBlockComments);
    if (m_bKeepOutsidePhp)
        AddOutsidePhp(m_protected, *pDocument);
    if (pHeredoc)
        m_aRawLines = pHeredoc->GetLines();
    auto pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
    if (!pReader)
        return;
    GiveText(*pReader, FormatBlocks(pDocument, *pReader, start, end));
}

void CBracketSemanticCFHandler::Format(const std::shared_ptr<ISynxDocument>& pDocument, const CTextPoint& start,
                                       CTextPoint& end)
{
    m_sIndentUnit = m_pOptions->GetSpaceInsteadTabs() ? std::wstring(m_pOptions->GetTabSize(), L' ') : L"\t";
    m_sBaseIndent.clear();
    Run(pDocument, start, end, false);
}

void CBracketSemanticCFHandler::FormatWholeText(const std::shared_ptr<ISynxDocument>& pDocument,
                                                const CTextPoint& start, CTextPoint& end, int nBaseIndent)
{
    const int nTab = m_pOptions->GetTabSize();
    const int nBase = std::max(0, nBaseIndent);
    if (m_pOptions->GetSpaceInsteadTabs())
    {
        m_sIndentUnit.assign(nTab, L' ');
        m_sBaseIndent.assign(nBase, L' ');
    }
    else
    {
        m_sIndentUnit = L"\t";
        m_sBaseIndent = std::wstring(nBase / nTab, L'\t') + std::wstring(nBase % nTab, L' ');
    }
    Run(pDocument, start, end, true);
}

} // namespace QM::SyntaxParser
