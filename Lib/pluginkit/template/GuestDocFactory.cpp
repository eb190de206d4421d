#include "Lib/pluginkit/template/GuestDocFactory.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/template/GuestStatesSystem.h"
#include "Logger/Logger.h"

#include <exception>

using namespace QM::SyntaxParser;

namespace QM::PluginKit
{

CGuestDocFactory::CGuestDocFactory(QM::SDK::IApplication* pApp, std::wstring sName, std::wstring sLanguage)
    : m_pApp(pApp), m_sName(std::move(sName)), m_sLanguage(std::move(sLanguage))
{
}

std::shared_ptr<ISynxDocumentFactory> CGuestDocFactory::HtmlFactory() const
{
    // The storage raises "Can't find component" when the parser component is missing.
    auto pParser = std::dynamic_pointer_cast<IParserComponent>(m_pApp->GetComponent(L"IParserComponent"));
    ISynxDocumentManager* pManager = pParser ? pParser->GetSynxDocManager() : nullptr;
    std::shared_ptr<ISynxDocumentFactory> pHtml = pManager ? pManager->FindFactory(L"HTMLSynxDocFactory") : nullptr;
    if (!pHtml)
        throw QM::Base::CCriticalError(L"Can't find factory HTMLSynxDocFactory", __LINE__, __FILE__);
    return pHtml;
}

void CGuestDocFactory::EmbedStates(ISynxDocument& document)
{
    auto pParser = std::dynamic_pointer_cast<IParser>(document.GetComponent(L"IParser"));
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParser", __LINE__, __FILE__);
    std::unique_ptr<CGuestStatesSystem> pSystem = CreateStatesSystem();
    // Builds the language's rules over the document's region maker.
    pSystem->SetRegionMaker(pParser->GetRegionMaker());
    // The parser owns the system once it took it.
    pParser->AddStatesSystem(pSystem.get());
    pSystem.release();
}

bool CGuestDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                                     bool bForced)
{
    if (!bForced)
        return false;
    HtmlFactory()->SetupDocument(pDocument, pHost, true);
    EmbedGuest(pDocument);
    return true;
}

void CGuestDocFactory::OnDocumentOpened(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost)
{
    if (pHost && IsGuestHost(pHost))
        EmbedGuest(pDocument);
}

bool CGuestDocFactory::EmbedGuest(const std::shared_ptr<ISynxDocument>& pDocument)
{
    try
    {
        EmbedStates(*pDocument);
        AddGuestComponents(pDocument);
        pDocument->SetFactoryName(m_sName);
        return true;
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                m_sName + L": the page stays plain HTML: " + e.GetMessage());
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("a template page stays plain HTML: ") + e.what());
    }
    return false;
}

bool CGuestDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                             std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != m_sLanguage || !HtmlFactory()->SetupLanguageDocument(pDocument, pReader, L"HTML"))
        return false;
    EmbedStates(*pDocument);
    AddLanguageComponents(pDocument);
    pDocument->SetFactoryName(m_sName);
    return true;
}

} // namespace QM::PluginKit
