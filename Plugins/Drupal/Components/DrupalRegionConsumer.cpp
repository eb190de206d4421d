#include "Plugins/Drupal/Components/DrupalRegionConsumer.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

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
    const std::wstring sText = Text(region);
    return !sText.empty() && sText.back() == c;
}

void AttachToDocument(QM::SyntaxParser::ISynxDocument& document, const std::shared_ptr<CDrupalRegionConsumer>& pConsumer)
{
    auto pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
    pConsumer->JoinParser(std::move(pReader), std::move(pParser));
    document.AddComponent(pConsumer);
}

} // namespace Drupal
