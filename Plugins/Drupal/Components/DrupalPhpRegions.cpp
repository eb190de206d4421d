#include "Plugins/Drupal/Components/DrupalPhpRegions.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Drupal
{

CPhpRegionKinds::CPhpRegionKinds(const QM::SyntaxParser::CDefRegions* pRegions)
{
    if (!pRegions)
        return;
    // A region's key is its full name ("PHP:Function Name", shared by a declaration's and a
    // global block's), or its own ("PHP:Comma" under "PHP:PHP Base"); its name drops the language.
    static const std::pair<const wchar_t*, EPhpRegion> kNames[] = {
        {L"PHP:Function Name", EPhpRegion::FunctionName}, {L"PHP:Var Name", EPhpRegion::VarName},
        {L"PHP:Php String", EPhpRegion::String},          {L"PHP:PHP KeyWord", EPhpRegion::Keyword},
        {L"PHP:Open Bracket", EPhpRegion::OpenBracket},   {L"PHP:Close Bracket", EPhpRegion::CloseBracket},
        {L"PHP:Assign", EPhpRegion::Assign},              {L"PHP:Semicolon", EPhpRegion::Semicolon},
        {L"PHP:Comma", EPhpRegion::Comma},                {L"PHP:EqualMore", EPhpRegion::Arrow},
        {L"PHP:StringBegin", EPhpRegion::StringBegin},    {L"PHP:StringEnd", EPhpRegion::StringEnd},
        {L"PHP:PHP Base", EPhpRegion::Base}};
    std::vector<std::pair<const QM::SyntaxParser::ISynRegion*, EPhpRegion>> aFound;
    for (QM::SyntaxParser::ISynRegion* pRegion : pRegions->m_aRegions)
    {
        if (!pRegion)
            continue;
        const std::wstring sKey = pRegion->GetKey();
        const std::wstring sName = pRegion->GetName();
        for (const auto& [szName, eKind] : kNames)
            if (sKey == szName || (sName == szName && (sKey.empty() || sKey == sName)))
            {
                // (A region listed twice takes its last kind.)
                const auto pFound = std::find_if(aFound.begin(), aFound.end(),
                                                 [&](const auto& found) { return found.first == pRegion; });
                if (pFound == aFound.end())
                    aFound.emplace_back(pRegion, eKind);
                else
                    pFound->second = eKind;
                break;
            }
    }
    Place(aFound);
}

void CPhpRegionKinds::Place(const std::vector<std::pair<const QM::SyntaxParser::ISynRegion*, EPhpRegion>>& aRegions)
{
    // Only the kinds the parsers read are kept: a few dozen (17 of PHP's regions) in 256 slots.
    // A table that filled up could not tell a missing region: from half of it on the rest go
    // unread.
    const std::size_t nKept = std::min(aRegions.size(), kSlots / 2 - 1);
    // With 17 objects in 256 slots about one odd multiplier in two sets them apart.
    for (int nTry = 0; nTry < 256; ++nTry)
    {
        m_aRegions.fill(nullptr);
        bool bApart = true;
        for (std::size_t n = 0; n < nKept && bApart; ++n)
        {
            const std::size_t i = SlotOf(aRegions[n].first, m_look.nMultiplier);
            bApart = !m_aRegions[i];
            m_aRegions[i] = aRegions[n].first;
            m_aKinds[i] = aRegions[n].second;
        }
        if (bApart)
            return;
        m_look.nMultiplier += 2 * 0x632BE59BD9B4E019ull;
    }
    m_bApart = false;
    m_aRegions.fill(nullptr);
    for (std::size_t n = 0; n < nKept; ++n)
    {
        std::size_t i = SlotOf(aRegions[n].first, m_look.nMultiplier);
        while (m_aRegions[i])
            i = (i + 1) & kMask;
        m_aRegions[i] = aRegions[n].first;
        m_aKinds[i] = aRegions[n].second;
    }
}

const CPhpRegionKinds& CPhpRegionKinds::For(const QM::SyntaxParser::CDefRegions* pRegions)
{
    // The parser component's one set lives as long as the program; the parse workers ask too.
    static std::mutex s_lock;
    static std::map<const QM::SyntaxParser::CDefRegions*, std::unique_ptr<CPhpRegionKinds>> s_kinds;
    std::lock_guard lock(s_lock);
    std::unique_ptr<CPhpRegionKinds>& pKinds = s_kinds[pRegions];
    if (!pKinds)
        pKinds = std::make_unique<CPhpRegionKinds>(pRegions);
    return *pKinds;
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = LowerChar(c);
    return s;
}

bool EndsWithLower(std::wstring_view s, std::wstring_view sLowerEnd)
{
    if (s.size() < sLowerEnd.size())
        return false;
    s.remove_prefix(s.size() - sLowerEnd.size());
    for (std::size_t i = 0; i < sLowerEnd.size(); ++i)
        if (LowerChar(s[i]) != sLowerEnd[i])
            return false;
    return true;
}

bool IsArrayKeyword(std::wstring_view sText)
{
    const std::size_t nStart = sText.find_first_not_of(L" \t");
    if (nStart == std::wstring_view::npos)
        return false;
    sText.remove_prefix(nStart);
    static constexpr std::wstring_view kArray = L"array";
    if (sText.size() != kArray.size())
        return false;
    for (std::size_t i = 0; i < kArray.size(); ++i)
        if (LowerChar(sText[i]) != kArray[i])
            return false;
    return true;
}

} // namespace Drupal
