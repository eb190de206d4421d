#include "Lib/pluginkit/template/GuestPartsJoin.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

using namespace QM::SyntaxParser;

namespace QM::PluginKit
{

namespace
{

class CGuestPartsDispatcher final : public CRegionDispatcher
{
public:
    CGuestPartsDispatcher(const std::shared_ptr<IParser>& pParser, std::shared_ptr<IReader> pReader)
        : CRegionDispatcher(L"CGuestPartsDispatcher", "template part", pParser, std::move(pReader))
    {
    }
};

} // namespace

CGuestPartsJoin::CGuestPartsJoin(std::wstring sName, std::vector<std::wstring> aParts)
    : m_sName(std::move(sName)), m_aNames(std::move(aParts))
{
}

CGuestPartsJoin::~CGuestPartsJoin()
{
    // Out of the dispatcher (a pass using a part is waited for) before the parts may go.
    for (SPart& part : m_aParts)
        part.link.Leave(part.pPart.get());
}

void CGuestPartsJoin::InitComponent(ISynxDocument* pDocument)
{
    std::vector<std::shared_ptr<IStateRegionHandler>> aFound;
    for (const std::wstring& sName : m_aNames)
        for (const auto& pComponent : pDocument->GetComponents(sName))
            if (auto pPart = std::dynamic_pointer_cast<IStateRegionHandler>(pComponent))
                aFound.push_back(std::move(pPart));
    // One part alone gains nothing from a dispatcher.
    if (aFound.size() < 2)
        return;
    auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser"));
    if (!pParser)
        return;
    const std::shared_ptr<CRegionDispatcher> pDispatcher =
        CRegionDispatcher::Of<CGuestPartsDispatcher>(*pDocument, L"CGuestPartsDispatcher");
    m_aParts.reserve(aFound.size());
    for (auto& pPart : aFound)
    {
        pParser->RemoveBackgroundConsumer(pPart.get());
        SPart& part = m_aParts.emplace_back();
        part.pPart = std::move(pPart);
        part.link.Join(pDispatcher, part.pPart.get());
    }
}

std::vector<IStateRegionHandler*> CGuestPartsJoin::GetParts() const
{
    std::vector<IStateRegionHandler*> aParts;
    for (const SPart& part : m_aParts)
        aParts.push_back(part.pPart.get());
    return aParts;
}

} // namespace QM::PluginKit
