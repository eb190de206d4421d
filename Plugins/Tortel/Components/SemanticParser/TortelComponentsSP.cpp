#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsSP.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/Trim.h"

using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

CTortelComponentsSP::CTortelComponentsSP(const QM::SyntaxParser::CDefRegions* pRegions,
                                         std::shared_ptr<CTortelNameStore> pBehaviours,
                                         std::shared_ptr<CTortelHelperStore> pHelpers)
    : m_pBehaviours(std::move(pBehaviours)), m_pHelpers(std::move(pHelpers))
{
    if (!pRegions || !pRegions->m_pPhp)
        return;
    const QM::SyntaxParser::SPhpRegions& php = *pRegions->m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    SKinds& k = m_kinds;
    k.pVarName = php.m_pVar->m_pName;
    k.pGlobalVarName = php.m_pGlobal->m_pVarName;
    k.pClassName = php.m_pClass->m_pName;
    k.pAssign = base.m_pAssign;
    k.pKeyword = base.m_pKeyword;
    k.pOpenBracket = base.m_pOpenBracket;
    k.pCloseBracket = base.m_pCloseBracket;
    k.pString = base.m_pString;
    k.pStringBegin = base.m_pStringBegin;
    k.pStringEnd = base.m_pStringEnd;
    k.pComma = base.m_pComma;
    k.pSemicolon = base.m_pSemicolon;
    k.pArrow = base.m_pArrow;
    k.pEqualMore = base.m_pEqualMore;
    k.pEqual = base.m_pEqual;
    k.pIdentical = base.m_pIdentical;
    k.pDot = base.m_pDot;
    k.pNumber = base.m_pNumber;
    k.pWord = base.m_pWord;
    k.pCall = php.m_pFunction->m_pCall;
}

CTortelComponentsSP::~CTortelComponentsSP()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveBackgroundConsumer(this);
    m_pReader.reset();
    m_sClass.clear();
}

void CTortelComponentsSP::Attach(std::shared_ptr<QM::SyntaxParser::IParser> pParser,
                                 std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
    if (auto pOld = m_pParser.lock())
        pOld->RemoveBackgroundConsumer(this);
    m_pParser = pParser;
    if (pParser)
        pParser->AddBackgroundConsumer(this);
}

void CTortelComponentsSP::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
}

void CTortelComponentsSP::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    if (!pDocument || m_pReader)
        return;
    m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
}

bool CTortelComponentsSP::MayAccept(const SChangedRange& range)
{
    return range.m_nMode == SChangedRange::Full;
}

bool CTortelComponentsSP::OnParseBegin(const SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (!MayAccept(range))
        return false;
    if (pReader)
        m_pReader = std::move(pReader);
    m_sClass.clear();
    m_pass = SMaps{};
    m_nState = Idle;
    m_nDepth = 0;
    return true;
}

bool CTortelComponentsSP::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    if (!pRegion)
        return false;
    const SKinds& k = m_kinds;
    for (const QM::SyntaxParser::ISynRegion* pKind :
         {k.pVarName, k.pGlobalVarName, k.pClassName, k.pAssign, k.pKeyword, k.pOpenBracket, k.pCloseBracket, k.pString,
          k.pStringBegin, k.pStringEnd, k.pComma, k.pSemicolon, k.pArrow, k.pEqualMore, k.pEqual, k.pIdentical, k.pDot,
          k.pNumber, k.pWord, k.pCall})
        if (pKind == pRegion)
            return true;
    return false;
}

std::wstring CTortelComponentsSP::Text(const SStateRegion& region) const
{
    if (!m_pReader)
        return {};
    return QM::Base::TrimSpaces(
        m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y));
}

void CTortelComponentsSP::Skip(const SStateRegion& region)
{
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    if (pKind == m_kinds.pComma && m_nDepth == 0)
        m_nState = InList;
    else if (pKind == m_kinds.pOpenBracket && Text(region) == L"(")
        ++m_nDepth;
    else if (pKind == m_kinds.pCloseBracket && Text(region) == L")" && --m_nDepth < 0)
        m_nState = Idle;
}

bool CTortelComponentsSP::OnRegion(const SStateRegion& region)
{
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    const SKinds& k = m_kinds;
    switch (m_nState)
    {
    case Idle:
        if (pKind && (pKind == k.pVarName || pKind == k.pGlobalVarName))
        {
            const std::wstring sName = Text(region);
            // The region may hold the dollar sign or not, as the lexer's sets differ.
            const std::wstring_view sBare = !sName.empty() && sName.front() == L'$' ? std::wstring_view(sName).substr(1)
                                                                                    : std::wstring_view(sName);
            m_nState = AfterName;
            if (sBare == L"uses")
                m_nKind = Uses;
            else if (sBare == L"components")
                m_nKind = Components;
            else if (sBare == L"helpers")
                m_nKind = Helpers;
            else if (sBare == L"actsAs")
                m_nKind = Behaviours;
            else
                m_nState = Idle;
        }
        else if (pKind && pKind == k.pClassName)
            m_sClass = Text(region);
        break;
    case AfterName:
        m_nState = pKind == k.pAssign ? AfterAssign : Idle;
        break;
    case AfterAssign:
        m_nState = pKind == k.pKeyword && Text(region) == L"array" ? AfterArray : Idle;
        break;
    case AfterArray:
        if (pKind == k.pOpenBracket && Text(region) == L"(")
        {
            m_nDepth = 0;
            m_nState = InList;
        }
        else
            m_nState = Idle;
        break;
    case InList:
        if (pKind == k.pString)
        {
            if (!m_sClass.empty())
                m_pass.aMaps[m_nKind][m_sClass].push_back(Text(region));
        }
        else if (pKind != k.pComma && pKind != k.pStringBegin && pKind != k.pStringEnd)
        {
            m_nState = Skipping;
            Skip(region);
        }
        break;
    case Skipping:
        Skip(region);
        break;
    default:
        m_nState = Idle;
        break;
    }
    return false;
}

void CTortelComponentsSP::OnParseEnd()
{
    {
        std::lock_guard lock(m_publishedLock);
        m_published = m_pass;
    }
    if (m_pBehaviours)
        m_pBehaviours->Merge(m_pass.aMaps[Behaviours]);
    if (m_pHelpers)
        m_pHelpers->Merge(m_pass.aMaps[Helpers]);
}

std::map<std::wstring, int> CTortelComponentsSP::GetDeclaredNames(const std::wstring& sClass) const
{
    std::map<std::wstring, int> names;
    std::lock_guard lock(m_publishedLock);
    for (const int nKind : {Uses, Components, Helpers})
    {
        const TTortelGroups& groups = m_published.aMaps[nKind];
        if (const auto it = groups.find(sClass); it != groups.end())
            for (const std::wstring& sName : it->second)
                names.emplace(sName, nKind);
    }
    return names;
}

TTortelGroups CTortelComponentsSP::GetMap(EKind nKind) const
{
    std::lock_guard lock(m_publishedLock);
    return m_published.aMaps[nKind];
}
