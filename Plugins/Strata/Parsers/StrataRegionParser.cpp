#include "Plugins/Strata/Parsers/StrataRegionParser.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/Trim.h"

namespace Strata
{

SStrataRegionKinds::SStrataRegionKinds(const QM::SyntaxParser::CDefRegions* pRegions)
{
    if (!pRegions || !pRegions->m_pPhp)
        return;
    const QM::SyntaxParser::SPhpRegions& php = *pRegions->m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    pClassName = php.m_pClass->m_pName;
    pFunctionName = php.m_pFunction->m_pName;
    pGlobalFunctionName = php.m_pGlobal->m_pFuncName;
    pCall = php.m_pFunction->m_pCall;
    pVarName = php.m_pVar->m_pName;
    pGlobalVarName = php.m_pGlobal->m_pVarName;
    pArrow = base.m_pArrow;
    pWord = base.m_pWord;
    pKeyword = base.m_pKeyword;
    pString = base.m_pString;
    pStringBegin = base.m_pStringBegin;
    pStream = base.m_pStream;
    pAssign = base.m_pAssign;
    pSemicolon = base.m_pSemicolon;
    pOpenBracket = base.m_pOpenBracket;
    pCloseBracket = base.m_pCloseBracket;
    pComma = base.m_pComma;
    pNew = base.m_pNew;
    pDot = base.m_pDot;
    pEqual = base.m_pEqual;
    pIdentical = base.m_pIdentical;
    pEqualMore = base.m_pEqualMore;
}

CStrataRegionParser::CStrataRegionParser(const QM::SyntaxParser::CDefRegions* pRegions) : m_kinds(pRegions) {}

CStrataRegionParser::~CStrataRegionParser()
{
    m_path.Stop();
    m_link.Leave(this);
    m_pReader.reset();
}

void CStrataRegionParser::AttachTo(QM::SyntaxParser::ISynxDocument& document)
{
    if (m_bAttached)
        return;
    m_bAttached = true;
    m_path.Follow(&document);
    std::shared_ptr<QM::SyntaxParser::IParser> pParser;
    try
    {
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
        pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
    }
    catch (const QM::Base::CException&)
    {
        // A document without a parser has no regions to hand over: the parser stays idle.
    }
    m_link.Join(pParser, this);
}

void CStrataRegionParser::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    if (pDocument)
        AttachTo(*pDocument);
}

void CStrataRegionParser::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
}

bool CStrataRegionParser::MayAccept(const QM::SyntaxParser::SChangedRange&)
{
    // Every pass, the one after an edit too: a background pass hands over the whole document's
    // regions from its start (the parsers ask for no narrower start), so what it collects is the
    // file as it now stands. Taking only the opening parse would leave what the user typed into an
    // actions or task file out of the stores until the file was opened again.
    return true;
}

std::wstring CStrataRegionParser::GetFilePath() const
{
    return m_path.Get();
}

bool CStrataRegionParser::BeginFull(const QM::SyntaxParser::SChangedRange& range,
                                    std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (!MayAccept(range))
        return false;
    if (pReader)
        m_pReader = std::move(pReader);
    return true;
}

std::wstring CStrataRegionParser::RawText(const QM::SyntaxParser::SStateRegion& region) const
{
    if (!m_pReader)
        return {};
    return m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
}

std::wstring CStrataRegionParser::Text(const QM::SyntaxParser::SStateRegion& region) const
{
    return QM::Base::TrimSpaces(RawText(region));
}

wchar_t CStrataRegionParser::LastChar(const QM::SyntaxParser::SStateRegion& region) const
{
    if (!m_pReader || !(region.m_ptStart < region.m_ptEnd))
        return 0;
    if (region.m_ptEnd.x > 0)
    {
        const std::wstring sLast =
            m_pReader->GetTextRange(region.m_ptEnd.x - 1, region.m_ptEnd.y, region.m_ptEnd.x, region.m_ptEnd.y);
        return sLast.empty() ? 0 : sLast.back();
    }
    // The region ends at a line's start: its last character is the line break before.
    const std::wstring sText = RawText(region);
    return sText.empty() ? 0 : sText.back();
}

bool CStrataRegionParser::TextIs(const QM::SyntaxParser::SStateRegion& region, std::wstring_view sWord) const
{
    if (region.m_ptStart.y == region.m_ptEnd.y &&
        region.m_ptEnd.x - region.m_ptStart.x < static_cast<int>(sWord.size()))
        return false;
    return Text(region) == sWord;
}

} // namespace Strata
