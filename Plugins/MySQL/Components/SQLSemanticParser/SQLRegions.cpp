#include "Plugins/MySQL/Components/SQLSemanticParser/SQLRegions.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Win/Types.h"

namespace DbDesk
{

namespace
{

// The region's own background shows through, as the library's regions do, so that a dark scheme's
// page colour stays under SQL text; the value kept is white.
QM::SDK::SPrefColor Text(Win::COLORREF crText)
{
    return QM::SDK::SPrefColor{QM::SDK::PrefColorBackTransparent, Win::RGB(255, 255, 255), crText};
}

} // namespace

SSQLRegionSet::SSQLRegionSet()
{
    // Each record's key names its role, so that tools that print regions by key tell the records
    // of one name apart; the colour and font preferences go by the name.
    auto make = [this](const wchar_t* szName, const wchar_t* szKey, Win::COLORREF crText)
    {
        m_aOwned.push_back(
            std::make_unique<QM::SyntaxParser::CSynRegion>(szName, szKey, Text(crText), nullptr, -1));
        return m_aOwned.back().get();
    };
    const Win::COLORREF kBlue = Win::RGB(0, 0, 255), kBlack = Win::RGB(0, 0, 0), kGreen = Win::RGB(0, 136, 0),
                        kGrey = Win::RGB(128, 128, 128);
    m_pKeyword = make(L"SQL:SQL Keyword", L"SQL:Keyword", kBlue);
    m_pBase = make(L"SQL:SQL Base", L"SQL:Base", kBlack);
    m_pSeparator = make(L"SQL:SQL Base", L"SQL:Separator", kBlack);
    m_pStringOpen = make(L"SQL:SQL String", L"SQL:StringOpen", kGreen);
    m_pString = make(L"SQL:SQL String", L"SQL:String", kGreen);
    m_pStringClose = make(L"SQL:SQL String", L"SQL:StringClose", kGreen);
    m_pCommentOpen = make(L"SQL:SQL Comment", L"SQL:CommentOpen", kGrey);
    m_pCommentClose = make(L"SQL:SQL Comment", L"SQL:CommentClose", kGrey);
    m_pComment = make(L"SQL:SQL Comment", L"SQL:Comment", kGrey);
}

SSQLRegionSet::~SSQLRegionSet()
{
    m_nValid = 100;
}

std::vector<QM::SyntaxParser::ISynRegion*> SSQLRegionSet::All() const
{
    std::vector<QM::SyntaxParser::ISynRegion*> a;
    for (const auto& p : m_aOwned)
        a.push_back(p.get());
    return a;
}

CSQLRegionKeeper::CSQLRegionKeeper() : m_pRegionSet(std::make_unique<SSQLRegionSet>())
{
    m_aRegions = m_pRegionSet->All();
}

CSQLRegionKeeper::~CSQLRegionKeeper()
{
    m_nValid = 100;
}

} // namespace DbDesk
