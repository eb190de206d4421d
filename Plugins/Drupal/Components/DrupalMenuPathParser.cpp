#include "Plugins/Drupal/Components/DrupalMenuPathParser.h"

#include "Interface/SyntaxParser/ISynxDocument.h"

#include <cwctype>

namespace Drupal
{

using namespace std::string_view_literals;

CDrupalMenuPathParser::CDrupalMenuPathParser(CDrupalMenuDataKeeper* pStore, const QM::SyntaxParser::CDefRegions* pRegions)
    : CDrupalRegionConsumer(pRegions), m_pStore(pStore)
{
}

TKinds CDrupalMenuPathParser::Wants() const
{
    // Outside a menu hook only a function's name matters; inside, the item's arrows, quotes and
    // base text move none of its states.
    if (!m_bInMenuFunction)
        return KindBit(EPhpRegion::FunctionName);
    return kNamedKinds & ~Kinds(EPhpRegion::Arrow, EPhpRegion::StringBegin, EPhpRegion::StringEnd, EPhpRegion::Base);
}

bool CDrupalMenuPathParser::OnParseBegin(const QM::SyntaxParser::SChangedRange& change,
                                         std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    // An edit's parse would hand over only the regions it made again: the found paths stay as
    // the last whole-text parse left them, their places unmoved.
    if (change.m_nMode != QM::SyntaxParser::SChangedRange::Full)
        return false;
    KeepReader(std::move(pReader));
    // The name the document has now: a document saved under another name records that one.
    m_sFile = Document() ? Document()->GetPathName() : std::wstring();
    m_found.clear();
    m_bInMenuFunction = false;
    m_nState = 0;
    m_nBraceDepth = 0;
    return true;
}

void CDrupalMenuPathParser::OnParseEnd()
{
    if (m_pStore && !m_found.empty())
        m_pStore->Merge(m_found);
}

bool CDrupalMenuPathParser::OnKindRegion(const QM::SyntaxParser::SStateRegion& region, EPhpRegion eKind)
{
    if (!m_bInMenuFunction)
    {
        if (eKind == EPhpRegion::FunctionName && TextEndsWith(TextView(region), L"_menu"sv))
        {
            m_bInMenuFunction = true;
            m_nState = 0;
            m_nBraceDepth = 0;
        }
        return false;
    }
    // The function's body: its braces counted, ended where they balance again.
    if (eKind == EPhpRegion::OpenBracket)
    {
        if (TextEndsWith(TextView(region), L"{"sv))
            ++m_nBraceDepth;
        return false;
    }
    if (eKind == EPhpRegion::CloseBracket)
    {
        if (TextEndsWith(TextView(region), L"}"sv) && --m_nBraceDepth < 1)
            m_bInMenuFunction = false;
        return false;
    }
    if (eKind == EPhpRegion::Semicolon)
    {
        if (m_nState == 1)
            m_nState = 0;
        else if (m_nState >= 3)
            Commit();
        else if (m_nState == 2)
            m_nState = 0;
        return false;
    }
    const bool bString = eKind == EPhpRegion::String;
    switch (m_nState)
    {
    case 0:
        if (eKind == EPhpRegion::VarName)
        {
            if (TextIs(region, L"items"sv))
            {
                // $items[] names no path of its own: the one of an earlier statement is not it.
                m_sIndexPath.clear();
                m_nState = 1;
            }
        }
        break;
    case 1:
        if (bString)
        {
            m_sIndexPath = Text(region);
            m_indexPathRange = region;
        }
        else if (eKind == EPhpRegion::Assign)
            m_nState = 2;
        break;
    case 2:
        if (eKind == EPhpRegion::Keyword && IsArrayKeyword(TextView(region)))
        {
            m_sPathValue.clear();
            m_sPageCallback.clear();
            m_sPageArgument.clear();
            m_sCallback.clear();
            m_sCallbackArgument.clear();
            m_nState = 3;
        }
        else
            m_nState = 0;
        break;
    case 3:
        if (bString)
        {
            const std::wstring sKey = Text(region);
            if (sKey == L"path")
                m_nState = 4;
            else if (sKey == L"page callback")
                m_nState = 5;
            else if (sKey == L"page arguments")
                m_nState = 6;
            else if (sKey == L"callback arguments")
                m_nState = 9;
        }
        break;
    case 4:
        if (bString)
        {
            m_sPathValue = Text(region);
            m_pathValueRange = region;
            m_nState = 7;
        }
        break;
    case 5:
        if (bString)
        {
            m_sPageCallback = Text(region);
            m_nState = 3;
        }
        break;
    case 6:
    case 9:
        if (bString)
        {
            (m_nState == 6 ? m_sPageArgument : m_sCallbackArgument) = Text(region);
            m_nState = 3;
        }
        else if (eKind == EPhpRegion::Comma)
            m_nState = 3;
        break;
    case 7:
        if (bString && TextView(region) == L"callback"sv)
            m_nState = 8;
        break;
    case 8:
        if (bString)
        {
            m_sCallback = Text(region);
            m_nState = 3;
        }
        break;
    default:
        break;
    }
    return false;
}

void CDrupalMenuPathParser::Commit()
{
    // drupal_get_form serves the form its first page argument builds.
    const auto Served = [](const std::wstring& sCallback, const std::wstring& sArgument)
    { return sCallback == L"drupal_get_form" && !sArgument.empty() ? sArgument : sCallback; };
    if (!m_sPageCallback.empty() && !m_sIndexPath.empty())
        Record(m_sIndexPath, Served(m_sPageCallback, m_sPageArgument), m_indexPathRange);
    if (!m_sCallback.empty() && !m_sPathValue.empty())
        Record(m_sPathValue, Served(m_sCallback, m_sCallbackArgument), m_pathValueRange);
    m_nState = 0;
}

void CDrupalMenuPathParser::Record(const std::wstring& sPath, const std::wstring& sFunction,
                                   const QM::SyntaxParser::SStateRegion& range)
{
    SMenuPathRecord record;
    record.sFile = m_sFile;
    record.sFunction = sFunction;
    record.x1 = range.m_ptStart.x;
    record.y1 = range.m_ptStart.y;
    record.x2 = range.m_ptEnd.x;
    record.y2 = range.m_ptEnd.y;
    m_found.insert_or_assign(sPath, std::move(record));
}

} // namespace Drupal
