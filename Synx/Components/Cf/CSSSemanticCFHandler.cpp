#include "Synx/Components/Cf/CSSSemanticCFHandler.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/Cf/CFOptions.h"

#include <algorithm>
#include <vector>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

struct SItem
{
    bool bDeclaration;
    CTextPoint start;
    CTextPoint end;
};

} // namespace

CCSSSemanticCFHandler::CCSSSemanticCFHandler(const CCFOptions* pOptions, CDefRegions* pRegions)
    : m_pOptions(pOptions), m_pRegions(pRegions)
{
}

std::wstring CCSSSemanticCFHandler::AlignColon(std::wstring_view sDeclaration)
{
    const std::size_t nColon = sDeclaration.find(L':');
    if (nColon == std::wstring_view::npos)
        return std::wstring(sDeclaration);
    std::size_t nFrom = nColon;
    while (nFrom > 0 && IsFormatSpace(sDeclaration[nFrom - 1]))
        --nFrom;
    std::size_t nTo = nColon + 1;
    while (nTo < sDeclaration.size() && IsFormatSpace(sDeclaration[nTo]))
        ++nTo;
    std::wstring sOut;
    sOut.reserve(sDeclaration.size() + 2);
    sOut.append(sDeclaration.substr(0, nFrom)).append(L": ").append(sDeclaration.substr(nTo));
    return sOut;
}

void CCSSSemanticCFHandler::Format(const std::shared_ptr<ISynxDocument>& pDocument, const CTextPoint& /*start*/,
                                   CTextPoint& /*end*/)
{
    if (!pDocument || !m_pRegions || !m_pOptions)
        return;
    auto pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
    if (!pReader)
        return;
    // The one full parse of the pass; strings and comments are never broken.
    m_protected = CollectProtectedAreas(pDocument, m_pRegions);
    // The pass reads the CSS parser's tree, also for an SCSS or LESS sheet (the formatter hands it
    // a CSS document of the sheet's text: the dialects' trees hold no declarations).
    std::shared_ptr<ISemanticParserBase> pParser = pDocument->GetSemanticParser(L"CSS");
    ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
    if (!pParser || !pKeeper)
        return;
    CSemanticTree tree;
    pKeeper->GetSemanticTree(pParser->GetLanguage(), tree);

    const ISynRegion* pDeclaration = m_pRegions->m_pCss->m_pBody->m_pParamName;
    const ISynRegion* pSelector = m_pRegions->m_pCss->m_pBase->m_a[0];
    std::vector<SItem> aItems;
    for (auto it = tree.begin(); it; it = CSemanticTree::next(it))
    {
        const SSemanticTreeNode& node = it->data;
        if (node.m_pRegion == pDeclaration)
            aItems.push_back({true, node.m_ptStart, node.m_ptEnd});
        else if (node.m_pRegion == pSelector && node.m_Data == CSS_SELECTOR_DESCRIPTION)
            aItems.push_back({false, node.m_ptStart, node.m_ptEnd});
    }
    if (aItems.empty())
        return;
    std::stable_sort(aItems.begin(), aItems.end(),
                     [](const SItem& a, const SItem& b) { return a.start < b.start; });

    const bool bAlign = m_pOptions->GetCssAlignParams() != 0;
    const bool bNewLine = m_pOptions->GetCssParamNewLine() != 0;
    std::wstring sCopy;
    const std::wstring_view sText = TextOf(*pReader, CTextPoint(), pReader->GetEndPos(), sCopy);
    const std::vector<std::size_t> aStarts = LineStarts(sText);
    std::wstring sOut;
    sOut.reserve(sText.size() + sText.size() / 8);
    std::size_t nDone = 0;
    for (const SItem& item : aItems)
    {
        const std::size_t nStart = OffsetOf(aStarts, sText.size(), item.start);
        const std::size_t nEnd = OffsetOf(aStarts, sText.size(), item.end);
        // A node the text does not hold, or one inside a node already written, is left to the
        // text around it.
        if (nStart == std::wstring::npos || nEnd == std::wstring::npos || nEnd < nStart || nStart < nDone)
            continue;
        sOut.append(sText.substr(nDone, nStart - nDone));
        const std::wstring_view sNode = sText.substr(nStart, nEnd - nStart);
        nDone = nEnd;
        // The lexer reads the "//" comments of LESS and SCSS as text: what it took for rules
        // and declarations there is part of a comment.
        std::size_t nFirst = 0;
        while (nFirst < sNode.size() && IsFormatBlank(sNode[nFirst]))
            ++nFirst;
        // The lexer may also start a rule inside the "//" (after its first "/"): a comment that
        // starts up to the node's first character and the one after it is found.
        const std::size_t nLineEnd = std::min(sText.find(L'\n', nStart), sText.size());
        const std::size_t nProbe = std::min(nStart + nFirst + 2, nLineEnd);
        if (m_protected.Contains(item.start) || InCssLineComment(*pReader, CTextPoint(item.start.x + static_cast<int>(nProbe - nStart), item.start.y)))
        {
            sOut.append(sNode);
            continue;
        }
        // Where a statement ends: a "}" or ";", a comment's close, or a "{" for a declaration.
        std::size_t nLast = sOut.size();
        while (nLast > 0 && IsFormatBlank(sOut[nLast - 1]))
            --nLast;
        const wchar_t cLast = nLast > 0 ? sOut[nLast - 1] : L'\0';
        const bool bAfterEnd = cLast == L'}' || cLast == L';' || (cLast == L'/' && nLast > 1 && sOut[nLast - 2] == L'*');
        if (item.bDeclaration)
        {
            // A "name" whose text holds a brace is a nested rule ("&:hover {", "li:hover {"
            // inside a block): rewriting its colon would make a nested property of it.
            if (sNode.find(L'{') != std::wstring_view::npos)
            {
                sOut.append(sNode);
                continue;
            }
            // A declaration begins a block, follows a statement or begins a line. Elsewhere the
            // CSS parser has taken a piece of what SCSS and LESS write in one statement for one
            // ("@include m(6px)", "@warn ...": "include", "m(6", "px)"): a break or a colon
            // rewritten there would change the statement.
            if (nLast > 0 && !bAfterEnd && cLast != L'{' && !EndsAtLineStart(sOut))
            {
                sOut.append(sNode);
                continue;
            }
            if (bNewLine && sOut.size() > 1 && !EndsAtLineStart(sOut))
            {
                // No blanks left at the end of the line the declaration leaves: formatting
                // again would take them off and so change the pass's own result.
                TrimTrailingBlanks(sOut);
                sOut.push_back(L'\n');
            }
            if (bAlign)
                sOut.append(AlignColon(sNode));
            else
                sOut.append(sNode);
            continue;
        }
        // A rule without a selector (the one an "@import" ends) has no line to take: a break
        // for it would add an empty line at every format.
        const bool bNothing = nFirst == sNode.size();
        const bool bOwnLine = !bNothing && (sNode[nFirst] == L'\n' || sNode[nFirst] == L'\r');
        // A rule begins a line after the end of a rule or statement ("}", ";") or of a comment.
        // After anything else the CSS parser has started a rule inside what LESS and SCSS
        // write on one line ("@if $a {", "calc(#{$b})"): breaking there would change it.
        // SCSS's "} @else {" goes on the "@if" before it: it stays after its "}".
        const bool bElse = sNode.substr(nFirst).starts_with(L"@else");
        if (!EndsAtLineStart(sOut) && !bOwnLine && !bNothing && bAfterEnd && !bElse)
        {
            TrimTrailingBlanks(sOut);
            sOut.push_back(L'\n');
            // The rule's own blanks before its selector go with the break: the bracket pass
            // indents the line.
            sOut.append(sNode.substr(nFirst));
        }
        else
            sOut.append(sNode);
    }
    sOut.append(sText.substr(nDone));
    if (sOut != sText)
        GiveText(*pReader, std::move(sOut));
}

} // namespace QM::SyntaxParser
