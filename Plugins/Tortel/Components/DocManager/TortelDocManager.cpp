#include "Plugins/Tortel/Components/DocManager/TortelDocManager.h"

#include "Interface/Projectory/IProjectory.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsACHandler.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelViewHelpersACHandler.h"
#include "Plugins/Tortel/TortelLookups.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"

#include <boost/bind/bind.hpp>


namespace
{

// The document's completion manager; a project run's file, which no editor shows, has none.
std::shared_ptr<QM::SyntaxParser::IACManager> CompletionOf(QM::SyntaxParser::ISynxDocument& document)
{
    const auto aManagers = document.GetComponents(L"IACManager");
    return aManagers.empty() ? nullptr : std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(aManagers.front());
}

} // namespace

CTortelDocManager::CTortelDocManager()
{
    m_slots.componentsHandler = [](STortelDocContext& context)
    {
        CTortelDocManager& manager = *context.pManager;
        if (const auto pCompletion = CompletionOf(*context.pDocument))
            pCompletion->AddHandler(std::make_shared<CTortelComponentsACHandler>(
                context.pComponents, &manager.m_itemFactory, manager.m_pBehaviours.get(), context.pDocument.get(),
                TortelParserOf(context.pApp)->GetDefRegions(), context.pApp));
    };
    m_slots.viewHelpersHandler = [](STortelDocContext& context)
    {
        CTortelDocManager& manager = *context.pManager;
        if (const auto pCompletion = CompletionOf(*context.pDocument))
            pCompletion->AddHandler(std::make_shared<CTortelViewHelpersACHandler>(
                &manager.m_itemFactory, manager.m_pHelpers.get(), context.pDocument.get(), context.pApp));
    };
}

CTortelDocManager::~CTortelDocManager()
{
    Disconnect();
}

void CTortelDocManager::Init(QM::SDK::IApplication* pApp)
{
    // A host started again in this process starts from nothing of the one before.
    Disconnect();
    m_pApp = pApp;
    using boost::placeholders::_1;
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = TortelParserOf(pApp);
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = pParser->GetSynxDocManager();
    if (!pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_aConnections.emplace_back(
        pDocuments->sigDocumentCreated.connect(boost::bind(&CTortelDocManager::OnDocumentCreated, this, _1)));
    if (!m_pWorkerHook)
    {
        // The project parse's files: their parsers fill the stores the project cache keeps.
        m_pWorkerHook = std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
            [this](QM::SyntaxParser::ISynxDocument& document)
            {
                if (IsActive() && document.GetComponents(L"CTortelComponentsSP").empty())
                    document.AddComponent(AttachParser(document));
            },
            L"TortelWorkerDocumentsHook");
        pDocuments->AddFactory(m_pWorkerHook);
    }
    m_pWorkerHook->Enable();
    QM::Projectory::IProjectory* pProject = TortelProjectOf(pApp);
    // In group 0: the project is known for a Tortel project before the code model's own handler,
    // connected without a group, starts the run whose files the worker hook equips.
    m_aConnections.emplace_back(
        pProject->sigProjectOpened.connect(0, boost::bind(&CTortelDocManager::OnProjectOpened, this, _1)));
    m_aConnections.emplace_back(pProject->sigProjectClosed.connect(boost::bind(&CTortelDocManager::OnProjectClosed, this, _1)));
    m_cache.Init(pApp, m_pBehaviours, m_pHelpers);
    m_itemFactory.Init(pApp);
}

void CTortelDocManager::Disconnect()
{
    m_aConnections.clear();
    m_cache.Disconnect();
    if (m_pWorkerHook)
        m_pWorkerHook->Disable();
}

bool CTortelDocManager::IsConnected() const
{
    for (const auto& connection : m_aConnections)
        if (connection.connected())
            return true;
    return m_cache.IsConnected();
}

void CTortelDocManager::SetEnabled(int nOn)
{
    m_nEnabled = nOn;
    if (nOn == 0 && m_nFramework == 0)
    {
        m_pBehaviours->Clear();
        m_pHelpers->Clear();
    }
}

void CTortelDocManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    m_nFramework = 0;
    if (pProject && IsTortelFolder(pProject->GetProjectFolder()))
        m_nFramework = 1;
}

void CTortelDocManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    m_pBehaviours->Clear();
    m_pHelpers->Clear();
    m_nFramework = 0;
}

std::shared_ptr<CTortelComponentsSP> CTortelDocManager::AttachParser(QM::SyntaxParser::ISynxDocument& document)
{
    auto pComponents =
        std::make_shared<CTortelComponentsSP>(TortelParserOf(m_pApp)->GetDefRegions(), m_pBehaviours, m_pHelpers);
    pComponents->Attach(std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser")),
                        std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader")));
    return pComponents;
}

void CTortelDocManager::OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument || !IsActive())
        return;
    // A project run's document, announced after its parse, has its parser from the run.
    const auto aHeld = pDocument->GetComponents(L"CTortelComponentsSP");
    const bool bHeld = !aHeld.empty();
    for (const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase>& pSemantic : pDocument->GetSemanticParsers())
    {
        if (!pSemantic || pSemantic->GetLanguage() != L"PHP")
            continue;
        STortelDocContext context;
        context.pApp = m_pApp;
        context.pManager = this;
        context.pDocument = pDocument;
        context.pPhpParser = pSemantic;
        context.pComponents =
            bHeld ? std::dynamic_pointer_cast<CTortelComponentsSP>(aHeld.front()) : AttachParser(*pDocument);
        if (!context.pComponents)
            continue;
        if (m_slots.componentsHandler)
            m_slots.componentsHandler(context);
        if (!bHeld)
            pDocument->AddComponent(context.pComponents);
        if (pDocument->GetPathName().find(L".ctp") != std::wstring::npos && m_slots.viewHelpersHandler)
            m_slots.viewHelpersHandler(context);
    }
}
