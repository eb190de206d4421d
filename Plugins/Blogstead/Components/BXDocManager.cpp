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
}

void CBXDocManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    m_bSiteOpen = false;
    m_sSiteFolder.clear();
}

void CBXDocManager::OnDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument || (!m_bSiteOpen && !m_bCompletion))
        return;
    const std::wstring sPath = pDocument->GetPathName();
    if (!sPath.ends_with(L"php"))
        return;
    if (m_slots.eraseBlocks)
        m_slots.eraseBlocks(*this, sPath);
    SBXDocContext context;
    context.pApp = m_pApp;
    context.pManager = this;
    context.pDocument = pDocument;
    const SBXDocSlots::ComponentPtr pArguments = m_slots.argumentsParser ? m_slots.argumentsParser(context) : nullptr;
    if (pArguments)
        pDocument->AddComponent(pArguments);
    if (m_slots.argumentsCompletion)
        m_slots.argumentsCompletion(context, pArguments);
    if (const SBXDocSlots::ComponentPtr pTheme = m_slots.themeParser ? m_slots.themeParser(context) : nullptr)
        pDocument->AddComponent(pTheme);
}

CBlogsteadCSManager::CBlogsteadCSManager() : CSiteReparseRule(&IsBlogsteadSiteFolder, L"/wp-content/themes/")
{
}

} // namespace Blogstead
