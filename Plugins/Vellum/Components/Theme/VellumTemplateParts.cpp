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
#include "Lib/pluginkit/RecycledShare.h"

namespace Vellum
{

namespace
{

using QM::PluginKit::MakeRecycled;

template <class T> std::shared_ptr<T> Part(QM::SyntaxParser::ISynxDocument& document, const std::wstring& sName)
{
    auto pPart = std::dynamic_pointer_cast<T>(document.GetComponent(sName));
    if (!pPart)
        throw QM::Base::CCriticalError(L"Can't find component " + sName, __LINE__, __FILE__);
    return pPart;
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

// Made at the first consumer with the document's parser and reader; a document without either
// fails there, naming the component it lacks.
std::shared_ptr<QM::PluginKit::CRegionDispatcher> DispatcherOf(QM::SyntaxParser::ISynxDocument& document)
{
    // (The name made once: a project's run attaches the consumers to each of thousands of files,
    // and each name made anew is a block of the heap.)
    static const std::wstring sName = L"CVellumRegionDispatcher";
    auto pDispatcher = QM::PluginKit::CRegionDispatcher::Of<CVellumRegionDispatcher>(document, sName);
    if (!pDispatcher || !pDispatcher->GetReader())
        throw QM::Base::CCriticalError(L"Can't find component IReader", __LINE__, __FILE__);
    return pDispatcher;
}

// Joined to the document's dispatcher, reading through the document's reader, which the
// dispatcher was made with (not looked up again for each consumer of each file).
void JoinDispatcher(CVellumTemplateConsumer& consumer, const std::shared_ptr<QM::PluginKit::CRegionDispatcher>& pDispatcher)
{
    consumer.Join(pDispatcher, pDispatcher->GetReader());
}

template <class T> SVellumDocSlots::ComponentPtr JoinedToParser(SVellumDocContext& context, std::shared_ptr<T> pConsumer)
{
    JoinDispatcher(*pConsumer, DispatcherOf(*context.pDocument));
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
    // (Each in the block its thread kept from the last one of its kind it freed: a project's run
    // makes and frees the three for each of its files, blocks of a kilobyte or more. The kinds
    // looked up once for the three.)
    const std::shared_ptr<const SVellumRegions> pKinds = SVellumRegions::Of(pRegions);
    STemplateConsumers consumers{MakeRecycled<CVellumSemanticParser>(pKinds, std::move(pTypes), pPhp),
                                 MakeRecycled<CVellumThemePhpParser>(pKinds, std::move(pBlocks), std::move(sSiteFolder)),
                                 MakeRecycled<CVellumJDocSynx>(pKinds, std::move(pStatements))};
    for (const std::shared_ptr<CVellumTemplateConsumer>& pConsumer :
         {std::shared_ptr<CVellumTemplateConsumer>(consumers.pTypes), std::shared_ptr<CVellumTemplateConsumer>(consumers.pBlocks),
          std::shared_ptr<CVellumTemplateConsumer>(consumers.pStatements)})
    {
        JoinDispatcher(*pConsumer, pDispatcher);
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
        return JoinedToParser(context, MakeRecycled<CVellumSemanticParser>(ParserOf(context.pApp)->GetDefRegions(),
                                                                       context.pManager->GetFuncTypes(), context.pPhpParser));
    };
    slots.themePhpParser = [](SVellumDocContext& context)
    {
        return JoinedToParser(context, MakeRecycled<CVellumThemePhpParser>(ParserOf(context.pApp)->GetDefRegions(),
                                                                       context.pManager->GetBlocksKeeper(),
                                                                       context.pManager->GetSiteFolder()));
    };
    slots.jdocParser = [](SVellumDocContext& context)
    {
        return JoinedToParser(context, MakeRecycled<CVellumJDocSynx>(ParserOf(context.pApp)->GetDefRegions(),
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
