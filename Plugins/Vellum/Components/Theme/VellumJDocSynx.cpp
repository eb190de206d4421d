#include "Plugins/Vellum/Components/Theme/VellumJDocSynx.h"

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/helpers/Trim.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"

#include <algorithm>

namespace Vellum
{

using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

namespace
{

enum EJDocState
{
    Outside = 0,
    InStatement = 1,
    AfterAttributeName = 2,
};

// (A view made once: every tag name of a template is compared with it.)
constexpr std::wstring_view kStatementTag = L"jdoc:include";

// The column before the region's end, not below 0, on its end line: where its one character is.
TPoint LastColumn(const SStateRegion& region)
{
    return TPoint(std::max(region.m_ptEnd.x - 1, 0), region.m_ptEnd.y);
}

} // namespace

CVellumJDocSynx::CVellumJDocSynx(SVellumKindsOf kinds, std::shared_ptr<CVellumJDocKeeper> pKeeper)
    : CVellumTemplateConsumer(std::move(kinds)), m_pKeeper(std::move(pKeeper))
{
    const SVellumRegions& k = m_kinds;
    // A PHP block inside a statement ends the attribute it stands in.
    m_aRead = {k.pTagOpen,  k.pTagClose,       k.pTagSelfClose,   k.pTagName, k.pAttrName,
               k.pAttrEq,   k.pOpenQuote,      k.pCloseQuote,     k.pValue,   k.pLinkValue,
               k.pPhpBegin, k.pStyleQuoteOpen, k.pStyleQuoteClose};
}

CVellumJDocSynx::~CVellumJDocSynx()
{
    Detach();
    if (m_pKeeper)
        WithPath([&](const std::wstring& sPath) { m_pKeeper->Remove(sPath, this); });
}

void CVellumJDocSynx::OnPathChanged(const std::wstring& sOld)
{
    if (m_pKeeper)
        m_pKeeper->Remove(sOld, this);
}

bool CVellumJDocSynx::OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    BeginPass(std::move(pReader));
    m_pass = SPass();
    return true;
}

bool CVellumJDocSynx::MayAccept(const SChangedRange& range)
{
    if (range.m_nMode == SChangedRange::Full || range.m_sText.size() > 1)
        return true;
    if (range.m_sText.empty() || range.m_sText.find_first_of(L"<>:\"'=/") != std::wstring::npos)
        return true;
    return m_pKeeper && m_pKeeper->HasItems(Path());
}

bool CVellumJDocSynx::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    return pRegion && std::find(m_aRead.begin(), m_aRead.end(), pRegion) != m_aRead.end();
}

bool CVellumJDocSynx::OnRegion(const SStateRegion& region)
{
    const SVellumRegions& k = m_kinds;
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    SPass& p = m_pass;
    switch (p.nState)
    {
    case Outside:
        if (pKind == k.pTagOpen)
            p.ptPendingOpen = LastColumn(region);
        else if (pKind == k.pTagName && TrimmedIsNoCase(region, kStatementTag))
        {
            p.statement = SJDocStatement();
            p.statement.m_start = p.ptPendingOpen;
            p.statement.m_nameEnd = region.m_ptEnd;
            p.nState = InStatement;
        }
        break;
    case InStatement:
        OnAttributesRegion(region);
        break;
    case AfterAttributeName:
        p.statement.m_end = region.m_ptStart;
        if (pKind == k.pOpenQuote)
            p.attribute.m_start = LastColumn(region);
        else if (pKind == k.pCloseQuote)
        {
            p.attribute.m_end = region.m_ptEnd;
            p.statement.m_attributes.emplace(p.attribute.m_name, p.attribute);
            p.nState = InStatement;
        }
        // A style attribute's value is style sheet text between quotes of their own.
        else if (pKind == k.pStyleQuoteOpen)
        {
            p.attribute.m_start = LastColumn(region);
            p.ptStyleValue = region.m_ptEnd;
        }
        else if (pKind == k.pStyleQuoteClose && p.attribute.m_start != TPoint(0, 0))
        {
            p.attribute.m_value = QM::Base::TrimSpaces(Text(p.ptStyleValue, LastColumn(region)));
            p.attribute.m_end = region.m_ptEnd;
            p.statement.m_attributes.emplace(p.attribute.m_name, p.attribute);
            p.nState = InStatement;
        }
        else if (pKind == k.pValue || pKind == k.pLinkValue)
        {
            p.attribute.m_value = Trimmed(region);
            p.attribute.m_name = p.sAttributeName;
            if (p.attribute.m_start == TPoint(0, 0))
            {
                // No opening quote: the value's own range.
                p.attribute.m_start = region.m_ptStart;
                p.attribute.m_end = region.m_ptEnd;
                p.statement.m_attributes.emplace(p.attribute.m_name, p.attribute);
                p.nState = InStatement;
            }
        }
        else if (pKind != k.pAttrEq)
        {
            // An attribute without a value ends without being kept.
            p.nState = InStatement;
            OnAttributesRegion(region);
        }
        break;
    default:
        break;
    }
    return false;
}

void CVellumJDocSynx::OnAttributesRegion(const SStateRegion& region)
{
    const SVellumRegions& k = m_kinds;
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    SPass& p = m_pass;
    p.statement.m_end = region.m_ptStart;
    if (pKind == k.pAttrName)
    {
        p.sAttributeName = Trimmed(region);
        p.attribute = SJDocAttribute();
        p.attribute.m_name = p.sAttributeName;
        p.nState = AfterAttributeName;
    }
    else if (pKind == k.pTagClose || pKind == k.pTagSelfClose)
    {
        p.statement.m_end = region.m_ptEnd;
        p.aStatements.push_back(std::move(p.statement));
        p.statement = SJDocStatement();
        p.nState = Outside;
    }
}

void CVellumJDocSynx::OnParseDone()
{
    if (m_pKeeper)
        WithPath([&](const std::wstring& sPath)
                 { m_pKeeper->SetStatements(sPath, std::exchange(m_pass.aStatements, {}), this); });
    m_pass = SPass();
}

} // namespace Vellum
