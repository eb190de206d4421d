// The template consumers and the statement completion, as the document manager gives them to each
// new PHP document of a Vellum site.

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocCompletion.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocSynx.h"
#include "Plugins/Vellum/Components/Theme/VellumSemanticParser.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateParts.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePhpParser.h"
#include "Plugins/Vellum/Components/VellumDocManager.h"
#include "Plugins/Vellum/Components/VellumLookups.h"

namespace Vellum
{

namespace
{

template <class T> std::shared_ptr<T> Part(QM::SyntaxParser::ISynxDocument& document, const std::wstring& sName)
{
    auto pPart = std::dynamic_pointer_cast<T>(document.GetComponent(sName));
    if (!pPart)
        throw QM::Base::CCriticalError(L"Can't find component " + sName, __LINE__, __FILE__);
    return pPart;
}

// The names looked up for each new document (made once: a project's run attaches the consumers
// to each of thousands of files, and each name made anew is a block of the heap).
const std::wstring& ParserName()
{
    static const std::wstring sName = L"IParser";
    return sName;
}
const std::wstring& ReaderName()
{
    static const std::wstring sName = L"IReader";
    return sName;
}

// The document's one dispatcher of the template consumers' regions: each pass hands every
// region to it once, and it calls each consumer only for the kinds that consumer reads. Joined to
// the parser at the first consumer, after the PHP semantic parser already there.
class CVellumRegionDispatcher final : public QM::PluginKit::CRegionDispatcher
{
public:
    CVellumRegionDispatcher(const std::shared_ptr<QM::SyntaxParser::IParser>& pParser,
                            std::shared_ptr<QM::SyntaxParser::IReader> pReader)
        : CRegionDispatcher(L"CVellumRegionDispatcher", "Vellum template consumer", pParser, std::move(pReader))
    {
    }
};

std::shared_ptr<QM::PluginKit::CRegionDispatcher> DispatcherOf(QM::SyntaxParser::ISynxDocument& document)
{
    Part<QM::SyntaxParser::IParser>(document, ParserName());
    static const std::wstring sName = L"CVellumRegionDispatcher";
    return QM::PluginKit::CRegionDispatcher::Of<CVellumRegionDispatcher>(document, sName);
}

template <class T> SVellumDocSlots::ComponentPtr JoinedToParser(SVellumDocContext& context, std::shared_ptr<T> pConsumer)
{
    QM::SyntaxParser::ISynxDocument& document = *context.pDocument;
    pConsumer->Join(DispatcherOf(document), Part<QM::SyntaxParser::IReader>(document, ReaderName()));
    return pConsumer;
}

} // namespace

STemplateConsumers AttachTemplateConsumers(QM::SyntaxParser::ISynxDocument& document, const QM::SyntaxParser::CDefRegions* pRegions,
                                           std::shared_ptr<CVellumFuncTypesLoader> pTypes,
                                           std::shared_ptr<CVellumPhpBlocksKeeper> pBlocks,
                                           std::shared_ptr<CVellumJDocKeeper> pStatements, std::wstring sSiteFolder)
{
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhp;
    for (const auto& pSemantic : document.GetSemanticParsers())
        if (pSemantic && pSemantic->GetLanguage() == L"PHP")
        {
            pPhp = pSemantic;
            break;
        }
    if (!pPhp)
        return {};
    const auto pDispatcher = DispatcherOf(document);
    const auto pReader = Part<QM::SyntaxParser::IReader>(document, ReaderName());
    STemplateConsumers consumers{std::make_shared<CVellumSemanticParser>(pRegions, std::move(pTypes), pPhp),
                                 std::make_shared<CVellumThemePhpParser>(pRegions, std::move(pBlocks), std::move(sSiteFolder)),
                                 std::make_shared<CVellumJDocSynx>(pRegions, std::move(pStatements))};
    for (const std::shared_ptr<CVellumTemplateConsumer>& pConsumer :
         {std::shared_ptr<CVellumTemplateConsumer>(consumers.pTypes), std::shared_ptr<CVellumTemplateConsumer>(consumers.pBlocks),
          std::shared_ptr<CVellumTemplateConsumer>(consumers.pStatements)})
    {
        pConsumer->Join(pDispatcher, pReader);
        document.AddComponent(pConsumer);
    }
    return consumers;
}

void InstallTemplateSlots(CVellumDocManager& manager)
{
    SVellumDocSlots& slots = manager.Slots();
    // A document set up again at a path starts without what an earlier one there left.
    slots.removeBlocks = [](CVellumDocManager& docs, const std::wstring& sPath)
    {
        docs.GetBlocksKeeper()->RemoveBlocks(sPath);
        docs.GetJDocKeeper()->Remove(sPath);
    };
    slots.semanticParser = [](SVellumDocContext& context)
    {
        return JoinedToParser(context, std::make_shared<CVellumSemanticParser>(ParserOf(context.pApp)->GetDefRegions(),
                                                                       context.pManager->GetFuncTypes(), context.pPhpParser));
    };
    slots.themePhpParser = [](SVellumDocContext& context)
    {
        return JoinedToParser(context, std::make_shared<CVellumThemePhpParser>(ParserOf(context.pApp)->GetDefRegions(),
                                                                       context.pManager->GetBlocksKeeper(),
                                                                       context.pManager->GetSiteFolder()));
    };
    slots.jdocParser = [](SVellumDocContext& context)
    {
        return JoinedToParser(context, std::make_shared<CVellumJDocSynx>(ParserOf(context.pApp)->GetDefRegions(),
                                                                 context.pManager->GetJDocKeeper()));
    };
    slots.completionHandler = [](SVellumDocContext& context)
    {
        CVellumDocManager& docs = *context.pManager;
        Part<QM::SyntaxParser::IACManager>(*context.pDocument, std::wstring(L"IACManager"))
            ->AddHandler(std::make_shared<CVellumJDocACHandler>(context.pDocument.get(), docs.GetJDocKeeper(),
                                                                &docs.GetElementsGetter(), docs.GetItemImage()));
    };
}

} // namespace Vellum
