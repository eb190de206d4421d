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
    const auto& aAreas = areas.GetAreas();
    std::size_t nArea = 0;
    // The text is read in order: the first area that may still hold pt.
    auto InArea = [&](const CTextPoint& p)
    {
        while (nArea < aAreas.size() && aAreas[nArea].second <= p)
            ++nArea;
        return nArea < aAreas.size() && aAreas[nArea].first <= p;
    };
    CTextPoint pt = at;
    // Where the blanks before the next line break began in sOut, and whether one of them lies
    // in a protected area (then they are kept).
    std::size_t nBlanksFrom = std::wstring::npos;
    bool bBlanksKept = false;
    for (wchar_t c : sBody)
    {
        const bool bProtected = InArea(pt);
        if (c == L'\n')
        {
            if (bTrimTrailing && nBlanksFrom != std::wstring::npos && !bBlanksKept && !bProtected)
                sOut.resize(nBlanksFrom);
            nBlanksFrom = std::wstring::npos;
            bBlanksKept = false;
            sOut.push_back(c);
            ++pt.y;
            pt.x = 0;
            continue;
        }
        if (c == L' ' || c == L'\t')
        {
            if (nBlanksFrom == std::wstring::npos)
                nBlanksFrom = sOut.size();
            bBlanksKept = bBlanksKept || bProtected;
            if (c == L'\t' && bTabsToSpaces && !bProtected)
                sOut.append(nTabSize, L' ');
            else
                sOut.push_back(c);
        }
        else
        {
            nBlanksFrom = std::wstring::npos;
            bBlanksKept = false;
            sOut.push_back(c);
        }
        ++pt.x;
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
