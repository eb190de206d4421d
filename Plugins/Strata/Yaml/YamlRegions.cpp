#include "Plugins/Strata/Yaml/YamlRegions.h"

namespace Strata
{

namespace
{

// Background transparent: the editor's own background shows behind YAML text.
constexpr Win::DWORD kStyle = 2;
constexpr Win::COLORREF kWhite = Win::RGB(255, 255, 255);

struct SRegionDefault
{
    const wchar_t* szName;
    Win::COLORREF crText;
};

constexpr SRegionDefault kDefaults[kYamlRegionCount] = {
    {L"Yaml:Yaml MapKey", Win::RGB(0, 0, 255)},        {L"Yaml:Yaml Base", Win::RGB(0, 0, 0)},
    {L"Yaml:Yaml Base", Win::RGB(0, 0, 0)},            {L"Yaml:Yaml Sequence", Win::RGB(136, 0, 0)},
    {L"Yaml:Yaml Base", Win::RGB(0, 0, 0)},            {L"Yaml:Yaml Bracket", Win::RGB(0, 0, 0)},
    {L"Yaml:Yaml Bracket", Win::RGB(0, 0, 0)},         {L"Yaml:Yaml Bracket", Win::RGB(0, 0, 0)},
    {L"Yaml:Yaml Bracket", Win::RGB(0, 0, 0)},         {L"Yaml:Yaml Comment", Win::RGB(127, 127, 127)},
};

} // namespace

CYamlRegions::CYamlRegions(std::vector<QM::SyntaxParser::CSynRegion*>& aList)
{
    for (std::size_t i = 0; i < m_aRegions.size(); ++i)
    {
        m_aRegions[i] = new QM::SyntaxParser::CSynRegion(
            kDefaults[i].szName, QM::SDK::SPrefColor{kStyle, kWhite, kDefaults[i].crText}, nullptr, -1);
        aList.push_back(m_aRegions[i]);
    }
}

CYamlRegions::~CYamlRegions()
{
    if (m_nValid != 10)
        return;
    for (QM::SyntaxParser::CSynRegion*& pRegion : m_aRegions)
    {
        delete pRegion;
        pRegion = nullptr;
    }
    m_nValid = 100;
}

} // namespace Strata
