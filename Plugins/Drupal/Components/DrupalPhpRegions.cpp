#include "Plugins/Drupal/Components/DrupalPhpRegions.h"

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"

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
    for (QM::SyntaxParser::ISynRegion* pRegion : pRegions->m_aRegions)
    {
        if (!pRegion)
            continue;
        const std::wstring sKey = pRegion->GetKey();
        const std::wstring sName = pRegion->GetName();
        for (const auto& [szName, eKind] : kNames)
            if (sKey == szName || (sName == szName && (sKey.empty() || sKey == sName)))
            {
                Add(pRegion, eKind);
                break;
            }
    }
}

void CPhpRegionKinds::Add(const QM::SyntaxParser::ISynRegion* pRegion, EPhpRegion eKind)
{
    // Only the kinds the parsers read are kept: a few dozen in a table of a thousand slots.
    std::size_t i = Slot(pRegion);
    while (m_aSlots[i].pRegion && m_aSlots[i].pRegion != pRegion)
        i = (i + 1) & kMask;
    m_aSlots[i] = SSlot{pRegion, eKind};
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
        if (static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(sText[i]))) != kArray[i])
            return false;
    return true;
}

} // namespace Drupal
