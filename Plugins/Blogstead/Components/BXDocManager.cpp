#include "Plugins/Blogstead/Components/BXDocManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Blogstead/Components/Theme/BXThemePreviewBuilder.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

namespace Blogstead
{

bool IsBlogsteadSiteFolder(const std::wstring& sFolder)
{
    return !sFolder.empty() && Win::FileExists(Win::Path::Join(sFolder, L"wp-content"));
}

CBXDocManager::CBXDocManager(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    using boost::placeholders::_1;
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = pParser ? pParser->GetSynxDocManager() : nullptr;
    if (!pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    m_pPreviewBuilder = std::make_unique<CBXThemePreviewBuilder>(pApp, m_pBlocks, [this] { return m_sSiteFolder; });
    m_aConnections.emplace_back(pDocuments->sigDocumentCreated.connect(boost::bind(&CBXDocManager::OnDocument, this, _1)));
    m_aConnections.emplace_back(pProject->sigProjectOpened.connect(boost::bind(&CBXDocManager::OnProjectOpened, this, _1)));
    m_aConnections.emplace_back(pProject->sigProjectClosed.connect(boost::bind(&CBXDocManager::OnProjectClosed, this, _1)));
}

CBXDocManager::~CBXDocManager()
{
    Disconnect();
}

void CBXDocManager::Disconnect()
{
    m_aConnections.clear();
}

void CBXDocManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    m_bSiteOpen = pProject && IsBlogsteadSiteFolder(pProject->GetProjectFolder());
    m_sSiteFolder = m_bSiteOpen ? pProject->GetProjectFolder() : std::wstring();
    if (!m_bSiteOpen)
        return;
    // The site's own files among the documents made before it; a file elsewhere keeps what it
    // got when it was made.
    for (const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument : m_passedOver.TakeInside(m_sSiteFolder))
    {
        // Set up already: the parsers added now are initialised here.
        for (const SBXDocSlots::ComponentPtr& pPart : AddParsers(pDocument))
            pPart->InitComponent(pDocument.get());
        pDocument->Parse(true);
    }
}

void CBXDocManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    m_bSiteOpen = false;
    m_sSiteFolder.clear();
}

void CBXDocManager::OnDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument)
        return;
    if (!m_bSiteOpen && !m_bCompletion)
    {
        m_passedOver.Add(pDocument);
        return;
    }
    m_passedOver.Forget(pDocument);
    AddParsers(pDocument);
}

std::vector<SBXDocSlots::ComponentPtr> CBXDocManager::AddParsers(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
{
    std::vector<SBXDocSlots::ComponentPtr> aAdded;
    const std::wstring sPath = pDocument->GetPathName();
    if (!sPath.ends_with(L"php"))
        return aAdded;
    if (m_slots.eraseBlocks)
        m_slots.eraseBlocks(*this, sPath);
    SBXDocContext context;
    context.pApp = m_pApp;
    context.pManager = this;
    context.pDocument = pDocument;
    const SBXDocSlots::ComponentPtr pArguments = m_slots.argumentsParser ? m_slots.argumentsParser(context) : nullptr;
    if (pArguments)
    {
        pDocument->AddComponent(pArguments);
        aAdded.push_back(pArguments);
    }
    if (m_slots.argumentsCompletion)
        m_slots.argumentsCompletion(context, pArguments);
    if (const SBXDocSlots::ComponentPtr pTheme = m_slots.themeParser ? m_slots.themeParser(context) : nullptr)
    {
        pDocument->AddComponent(pTheme);
        aAdded.push_back(pTheme);
    }
    return aAdded;
}

CBlogsteadCSManager::CBlogsteadCSManager() : CSiteReparseRule(&IsBlogsteadSiteFolder, L"/wp-content/themes/")
{
}

} // namespace Blogstead
