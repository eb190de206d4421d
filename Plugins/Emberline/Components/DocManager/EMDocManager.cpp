#include "Plugins/Emberline/Components/DocManager/EMDocManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/RecycledShare.h"
#include "Plugins/Emberline/Components/Autoload/EMAutoloadsParser.h"
#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"
#include "Plugins/Emberline/Components/SemanticParser/EMSemanticParser.h"
#include "Plugins/Emberline/EMLookups.h"
#include "Win/File.h"

#include <boost/bind/bind.hpp>

CEMDocManager::CEMDocManager()
{
    m_slots.semanticParser = [](SEMDocContext& context) -> SEMDocSlots::ComponentPtr
    {
        auto pParser = QM::PluginKit::MakeRecycled<CEMSemanticParser>(EMParserOf(context.pApp)->GetDefRegions(), context.pPhpParser,
                                                           context.pManager->GetObjectProperties());
        pParser->Attach(*context.pDocument);
        return pParser;
    };
    m_slots.completionHandler = [](SEMDocContext& context)
    {
        CEMDocManager& manager = *context.pManager;
        auto pHandler = std::make_shared<CEMACHandler>(manager.GetObjectProperties(), &manager.m_resolver,
                                                       &manager.GetLoaderItems(), &manager.GetItemFactory());
        pHandler->Attach(context.pApp, context.pDocument.get());
        auto pCompletion =
            std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(context.pDocument->GetComponent(L"IACManager"));
        if (!pCompletion)
            throw QM::Base::CCriticalError(L"Can't find component IACManager", __LINE__, __FILE__);
        pCompletion->AddHandler(pHandler);
    };
    m_slots.autoloadsParser = [](SEMDocContext& context) -> SEMDocSlots::ComponentPtr
    { return std::make_shared<CEMAutoloadsParser>(context.pManager->GetObjectProperties()); };
    m_slots.scanAutoloadFile = [](CEMDocManager& manager, const std::wstring& sPath)
    { CEMAutoloadsParser(manager.GetObjectProperties()).ParseFile(sPath); };
}

CEMDocManager::~CEMDocManager()
{
    Disconnect();
}

void CEMDocManager::Init(QM::SDK::IApplication* pApp)
{
    // A host started again in this process starts from nothing of the one before.
    Disconnect();
    m_pApp = pApp;
    using boost::placeholders::_1;
    QM::Projectory::IProjectory* pProject = EMProjectOf(pApp);
    m_aConnections.emplace_back(pProject->sigProjectOpened.connect(boost::bind(&CEMDocManager::OnProjectOpened, this, _1)));
    m_aConnections.emplace_back(pProject->sigProjectClosed.connect(boost::bind(&CEMDocManager::OnProjectClosed, this, _1)));
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = EMParserOf(pApp)->GetSynxDocManager();
    if (!pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_aConnections.emplace_back(
        pDocuments->sigDocumentCreated.connect(boost::bind(&CEMDocManager::OnDocumentCreated, this, _1)));
    m_classCollector.Init(pApp, m_pClassProperties);
    m_resolver.Init(pApp);
    m_itemFactory.Init(pApp);
    m_loaderItems.Init(pApp, &m_itemFactory);
}

void CEMDocManager::Disconnect()
{
    m_aConnections.clear();
    m_classCollector.Disconnect();
    m_loaderItems.Disconnect();
}

bool CEMDocManager::IsConnected() const
{
    for (const auto& connection : m_aConnections)
        if (connection.connected())
            return true;
    return false;
}

void CEMDocManager::SetForcedEnabled(int nFlag)
{
    m_nForced = nFlag;
    if (nFlag == 0 && m_nSite == 0)
    {
        m_pObjectProperties->ResetToDefaults();
        m_pClassProperties->ResetToDefaults();
    }
}

void CEMDocManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    m_nSite = 0;
    if (!pProject)
        return;
    // The folder as the project manager gives it: a plain test of the path, files and folders.
    const std::wstring sCore = pProject->GetProjectFolder() + L"/system/core/Emberline.php";
    if (!Win::FileExists(sCore))
        return;
    ScanAutoloads(pProject);
    m_nSite = 1;
}

void CEMDocManager::ScanAutoloads(QM::Projectory::IProjectory* pProject)
{
    if (!pProject || !m_slots.scanAutoloadFile)
        return;
    std::vector<std::wstring> aFiles;
    pProject->GetFiles(aFiles);
    for (const std::wstring& sPath : aFiles)
        if (sPath.find(L"autoload.php") != std::wstring::npos)
            m_slots.scanAutoloadFile(*this, sPath);
}

void CEMDocManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    m_pObjectProperties->ResetToDefaults();
    m_pClassProperties->ResetToDefaults();
    m_nSite = 0;
}

void CEMDocManager::OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument || (m_nSite == 0 && m_nForced == 0))
        return;
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParserComponent = EMParserOf(m_pApp);
    for (const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase>& pSemantic : pDocument->GetSemanticParsers())
    {
        if (!pSemantic || pSemantic->GetLanguage() != L"PHP")
            continue;
        SEMDocContext context;
        context.pApp = m_pApp;
        context.pManager = this;
        context.pDocument = pDocument;
        context.pPhpParser = pSemantic;
        SEMDocContext::ComponentPtr pLoaderParser = m_slots.semanticParser ? m_slots.semanticParser(context) : nullptr;
        if (m_slots.completionHandler)
            m_slots.completionHandler(context);
        auto pLoadClass =
            QM::PluginKit::MakeRecycled<CEMLoadClassSP>(pParserComponent->GetDefRegions(), pSemantic.get(), m_pClassProperties);
        pLoadClass->Attach(*pDocument);
        if (pLoaderParser)
            pDocument->AddComponent(pLoaderParser);
        pDocument->AddComponent(pLoadClass);
        if (pDocument->GetPathName().find(L"autoload.php") != std::wstring::npos && m_slots.autoloadsParser)
            if (SEMDocContext::ComponentPtr pAutoloads = m_slots.autoloadsParser(context))
                pDocument->AddComponent(pAutoloads);
    }
}
