#include "Plugins/Raptorix/Components/Completion/VoltACHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/pluginkit/template/TemplateWordsProvider.h"

CVoltItemsProvider::CVoltItemsProvider(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument& document,
                                       const QM::PluginKit::CTemplateWordsProvider& words, Win::HICON hIcon)
    : m_pApp(pApp), m_pReader(std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"))),
      m_words(words), m_hIcon(hIcon)
{
    if (!m_pReader)
        throw QM::Base::CCriticalError(L"Can't find component IReader", __LINE__, __FILE__);
}

void CVoltItemsProvider::CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y)
{
    m_bFilterContext = x > 1 && QM::PluginKit::CTemplateWordsProvider::IsFilterContext(m_pReader->GetTextRange(0, y, x, y));
    // The storage raises "Can't find component" when the parser is missing.
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(m_pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::IACItemFactory* pFactory = pParser ? pParser->GetACItemFactory() : nullptr;
    if (!pFactory)
        return;
    m_words.CollectItems(aOut, *pFactory, m_hIcon, m_bFilterContext);
}

CVoltACHandler::CVoltACHandler(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument* pDocument,
                               const QM::PluginKit::CTemplateWordsProvider& words, Win::HICON hIcon)
    : m_pDocument(pDocument), m_provider(pApp, *pDocument, words, hIcon)
{
}

bool CVoltACHandler::IsInContext(int x, int y)
{
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    return pKeeper && pKeeper->GetLanguageAt(x, y) == L"Volt";
}
