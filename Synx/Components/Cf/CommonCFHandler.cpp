#include "Synx/Components/Cf/CommonCFHandler.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/Cf/CFOptions.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

std::wstring CCommonCFHandler::Clean(std::wstring_view sBody, const CTextPoint& at, const CProtectedAreas& areas,
                                     bool bTabsToSpaces, int nTabSize, bool bTrimTrailing)
{
    std::wstring sOut;
    // Room for every tab as spaces: a text of megabytes grown step by step is copied again at
    // each step.
    const std::size_t nTabs = bTabsToSpaces ? static_cast<std::size_t>(std::count(sBody.begin(), sBody.end(), L'\t')) : 0;
    sOut.reserve(sBody.size() + nTabs * static_cast<std::size_t>(std::max(0, nTabSize - 1)));
    std::size_t nArea = 0;
    CTextPoint pt = at;
    // Where the blanks before the next line break began in sOut, and whether one of them lies
    // in a protected area (then they are kept).
    std::size_t nBlanksFrom = std::wstring::npos;
    bool bBlanksKept = false;
    // The text goes by runs that lie wholly in or wholly out of the areas, none over a line
    // break: a text of megabytes is asked about once a run, not once a character.
    auto Append = [&](std::wstring_view run, bool bProtected)
    {
        if (!bTabsToSpaces || bProtected)
        {
            sOut.append(run);
            return;
        }
        for (std::size_t nTab; (nTab = run.find(L'\t')) != std::wstring_view::npos; run.remove_prefix(nTab + 1))
            sOut.append(run.substr(0, nTab)).append(static_cast<std::size_t>(std::max(0, nTabSize)), L' ');
        sOut.append(run);
    };
    const std::size_t nSize = sBody.size();
    std::size_t nLF = 0;
    for (std::size_t i = 0; i < nSize;)
    {
        CTextPoint limit;
        const bool bProtected = areas.Walk(pt, nArea, limit);
        if (sBody[i] == L'\n')
        {
            if (bTrimTrailing && nBlanksFrom != std::wstring::npos && !bBlanksKept && !bProtected)
                sOut.resize(nBlanksFrom);
            nBlanksFrom = std::wstring::npos;
            bBlanksKept = false;
            sOut.push_back(L'\n');
            ++i;
            ++pt.y;
            pt.x = 0;
            continue;
        }
        if (nLF <= i)
            nLF = std::min(sBody.find(L'\n', i), nSize);
        std::size_t nRun = nLF - i;
        if (limit.y == pt.y)
            nRun = std::min(nRun, static_cast<std::size_t>(limit.x - pt.x));
        const std::wstring_view run = sBody.substr(i, nRun);
        std::size_t nText = run.size();
        while (nText > 0 && (run[nText - 1] == L' ' || run[nText - 1] == L'\t'))
            --nText;
        if (nText == 0)
        {
            if (nBlanksFrom == std::wstring::npos)
                nBlanksFrom = sOut.size();
            bBlanksKept = bBlanksKept || bProtected;
            Append(run, bProtected);
        }
        else
        {
            Append(run.substr(0, nText), bProtected);
            const bool bBlanksAfter = nText < run.size();
            nBlanksFrom = bBlanksAfter ? sOut.size() : std::wstring::npos;
            bBlanksKept = bBlanksAfter && bProtected;
            Append(run.substr(nText), bProtected);
        }
        i += nRun;
        pt.x += static_cast<int>(nRun);
    }
    return sOut;
}

void CCommonCFHandler::Format(const std::shared_ptr<ISynxDocument>& pDocument, const CTextPoint& start, CTextPoint& end)
{
    const bool bTabs = m_pOptions->GetSpaceInsteadTabs() != 0;
    const bool bTrim = m_pOptions->GetTrimTrailingSpaces() != 0;
    const bool bKnown = m_bKnown;
    m_bKnown = false;
    if (!bTabs && !bTrim)
        return;
    auto pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader"));
    if (!pReader)
        return;
    // Unless the pass before says where they are now, the strings are found again.
    m_protected = bKnown ? std::move(m_known) : CollectProtectedAreas(pDocument, m_pRegions);
    std::wstring sCopy;
    std::wstring sBody = Clean(TextOf(*pReader, start, end, sCopy), start, m_protected, bTabs, m_pOptions->GetTabSize(), bTrim);
    const CTextPoint bodyEnd = EndOfInserted(start, sBody);
    GiveText(*pReader, TextAround(*pReader, start, end, std::move(sBody)));
    end = bodyEnd;
}

} // namespace QM::SyntaxParser
