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
    // Only the kinds the parsers read are kept: a few dozen (17 of PHP's regions) in 256 slots.
    // A table that filled up could not tell a missing region: the rest go unread instead.
    std::size_t nUsed = 0;
    for (const QM::SyntaxParser::ISynRegion* p : m_aRegions)
        nUsed += p != nullptr;
    std::size_t i = Slot(pRegion);
    while (m_aRegions[i] && m_aRegions[i] != pRegion)
        i = (i + 1) & kMask;
    if (!m_aRegions[i] && nUsed + 1 >= kSlots / 2)
        return;
    m_aRegions[i] = pRegion;
    m_aKinds[i] = eKind;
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
        c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
    return s;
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
