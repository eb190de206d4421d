#include "Plugins/Drupal/Components/DrupalRegionConsumer.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

#include <cwctype>

namespace Drupal
{

using QM::SyntaxParser::SStateRegion;

CDrupalRegionConsumer::~CDrupalRegionConsumer()
{
    if (m_pParser)
        m_pParser->RemoveEndConsumer(this);
}

void CDrupalRegionConsumer::JoinParser(std::shared_ptr<QM::SyntaxParser::IReader> pReader,
                                       std::shared_ptr<QM::SyntaxParser::IParser> pParser)
{
    m_pReader = std::move(pReader);
    if (m_pParser)
        m_pParser->RemoveEndConsumer(this);
    m_pParser = std::move(pParser);
    if (m_pParser)
        m_pParser->AddEndConsumer(this);
}

std::wstring CDrupalRegionConsumer::Text(const SStateRegion& region) const
{
    if (!m_pReader)
        return {};
    return m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y);
}

bool CDrupalRegionConsumer::EndsWith(const SStateRegion& region, wchar_t c) const
{
    // The last character alone: a bracket's region holds the blanks before it. A region that
    // ends at a line's start ends with the line feed before it.
    if (region.m_ptEnd.x < 1)
        return c == L'\n' && region.m_ptEnd.y > region.m_ptStart.y;
    if (!m_pReader)
        return false;
    const std::wstring sLast =
        m_pReader->GetTextRange(region.m_ptEnd.x - 1, region.m_ptEnd.y, region.m_ptEnd.x, region.m_ptEnd.y);
    return sLast.size() == 1 && sLast[0] == c;
}

bool CDrupalRegionConsumer::TextIs(const SStateRegion& region, std::wstring_view sLower) const
{
    // Most names differ in length: the text is read only for those of the right one.
    if (region.m_ptStart.y != region.m_ptEnd.y || region.m_ptEnd.x - region.m_ptStart.x < static_cast<int>(sLower.size()))
        return false;
    std::wstring sText = Text(region);
    const std::size_t nStart = sText.find_first_not_of(L" \t$");
    if (nStart == std::wstring::npos || sText.size() - nStart != sLower.size())
        return false;
    for (std::size_t i = 0; i < sLower.size(); ++i)
        if (static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(sText[nStart + i]))) != sLower[i])
            return false;
    return true;
}

void AttachToDocument(QM::SyntaxParser::ISynxDocument& document, const std::shared_ptr<CDrupalRegionConsumer>& pConsumer)
{
    auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
    pConsumer->JoinParser(std::move(pReader), std::move(pParser));
    document.AddComponent(pConsumer);
}

} // namespace Drupal
