#include "Plugins/Brisk/Components/BriskDocManager.h"

#include "Interface/Base/Exception.h"
#include "Plugins/Brisk/Components/BriskLookups.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Plugins/Brisk/Components/BriskPathACHandler.h"
#include "Plugins/Brisk/Semantic/BriskSemanticParser.h"
#include "Win/CodePage.h"

namespace Brisk
{

namespace
{

std::shared_ptr<QM::SyntaxParser::IACManager> CompletionOf(QM::SyntaxParser::ISynxDocument& document)
{
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(document.GetComponent(L"IACManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(L"Can't find component IACManager", __LINE__, __FILE__);
    return pManager;
}

void Run(const SBriskDocParts::Step& fnStep, CBriskDocManager& manager)
{
    if (fnStep)
        fnStep(manager);
}

} // namespace

CBriskDocManager::CBriskDocManager() : m_parts(StandardParts()) {}

CBriskDocManager::~CBriskDocManager()
{
    Disconnect();
}

SBriskDocParts CBriskDocManager::StandardParts()
{
    SBriskDocParts parts;
    parts.fnInitNavigator = [](CBriskDocManager& m)
    {
        m.m_correspondingFile.Init(m.m_pApp, &m.m_views,
                                   [&m] { return m.IsBriskProject() || m.IsCompletionEnabled(); });
    };
    parts.fnInitDataLoader = [](CBriskDocManager& m)
    { m.m_loader.Init(m.m_pApp, &m.m_behaviors, &m.m_views, &m.m_aliases, &m); };
    parts.fnInitThisInView = [](CBriskDocManager& m) { m.m_thisInView.Init(m.m_pApp, &m); };
    parts.fnCreateSemanticParser = [](CBriskDocManager& m, QM::SyntaxParser::CDefRegions* pRegions)
        -> std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>>
    { return std::make_shared<CBriskSemanticParser>(pRegions, &m.m_behaviors, &m.m_views); };
    return parts;
}

void CBriskDocManager::Init(QM::SDK::IApplication* pApp, Win::HICON hIcon, CBriskSettings* pSettings)
{
    // A start again in this process starts from nothing of the one before.
    Disconnect();
    m_pApp = pApp;
    m_hIcon = hIcon;
    m_pSettings = pSettings;
    m_bBriskProject = false;
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = BriskParserOf(pApp)->GetSynxDocManager();
    if (!pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_aConnections.emplace_back(pDocuments->sigDocumentCreated.connect(
        [this](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
        {
            // The document manager goes on with the document whatever a listener meets: what
            // failed leaves the document without the parts not added yet.
            try
            {
                OnDocumentCreated(std::move(pDocument));
            }
            catch (const QM::Base::CException& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__, L"Brisk Plugin: " + e.GetMessage());
            }
            catch (const std::exception& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__, L"Brisk Plugin: " + Win::FromUtf8(e.what()));
            }
        }));
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    // Ahead of the code model's own listener: the project is known as a Brisk project before the
    // parse that the opening starts asks.
    m_aConnections.emplace_back(pProject->sigProjectOpened.connect(
        [this](QM::Projectory::IProjectory* p) { OnProjectOpened(p); }, boost::signals2::at_front));
    m_pDefRegions = BriskParserOf(pApp)->GetDefRegions();
    if (!m_pWorkerHook)
    {
        // The files of a project parse are told to the listeners only after their parse: their
        // semantic parsers join on the worker, before it, so that the parse fills the keepers.
        m_pWorkerHook = std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
            [this](QM::SyntaxParser::ISynxDocument& document) { EquipWorkerDocument(document); },
            L"BriskWorkerDocumentsHook");
        pDocuments->AddFactory(m_pWorkerHook);
    }
    m_pWorkerHook->Enable();
    m_aConnections.emplace_back(
        pProject->sigProjectClosed.connect([this](QM::Projectory::IProjectory* p) { OnProjectClosed(p); }));
    Run(m_parts.fnInitNavigator, *this);
    m_aliases.Init(pApp, pSettings);
    m_classCollector.Init(pApp, &m_behaviors, hIcon);
    Run(m_parts.fnInitDataLoader, *this);
    Run(m_parts.fnInitThisInView, *this);
}

void CBriskDocManager::Disconnect()
{
    for (boost::signals2::scoped_connection& connection : m_aConnections)
        connection.disconnect();
    m_aConnections.clear();
    m_aliases.Disconnect();
    m_classCollector.Disconnect();
    m_loader.Disconnect();
    m_thisInView.Disconnect();
    m_correspondingFile.Disconnect();
    if (m_pWorkerHook)
        m_pWorkerHook->Disable();
    m_bBriskProject = false;
}

bool CBriskDocManager::IsConnected() const
{
    for (const auto& connection : m_aConnections)
        if (connection.connected())
            return true;
    return m_aliases.IsConnected() || m_classCollector.IsListening() || m_loader.IsConnected() ||
           m_thisInView.IsConnected();
}

void CBriskDocManager::OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument || (!m_bBriskProject.load() && !m_bCompletionEnabled.load()))
        return;
    if (pDocument->GetFactoryName() != L"PHPSynxDocFactory")
        return;
    Equip(pDocument);
}

void CBriskDocManager::Equip(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
{
    QM::SyntaxParser::ISynxDocument& document = *pDocument;
    auto pPaths = std::make_shared<CBriskPathACHandler>(&m_aliases, &document, m_pApp, m_hIcon);
    CompletionOf(document)->AddHandler(pPaths);
    std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>> pSemantic;
    QM::SyntaxParser::CDefRegions* pRegions = BriskParserOf(m_pApp)->GetDefRegions();
    if (m_parts.fnCreateSemanticParser)
        pSemantic = m_parts.fnCreateSemanticParser(*this, pRegions);
    auto pBehaviors = std::make_shared<CBriskBehaviorsAC>(&m_behaviors, &document, m_pApp, m_hIcon);
    CompletionOf(document)->AddHandler(pBehaviors);
    if (pSemantic)
        document.AddComponent(pSemantic);
}

void CBriskDocManager::EquipWorkerDocument(QM::SyntaxParser::ISynxDocument& document)
{
    if ((!m_bBriskProject.load() && !m_bCompletionEnabled.load()) || !m_parts.fnCreateSemanticParser)
        return;
    if (!document.GetComponents(L"CBriskSemanticParser").empty())
        return;
    // Only a document with a PHP semantic parser reads PHP regions (the look-up raises otherwise,
    // and the hook passes the file over).
    document.GetSemanticParser(L"PHP");
    if (auto pSemantic = m_parts.fnCreateSemanticParser(*this, m_pDefRegions))
        document.AddComponent(pSemantic);
}

void CBriskDocManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    bool bFound = false;
    if (QM::Projectory::CProjectTree* pTree = pProject ? pProject->GetProjectTree() : nullptr)
    {
        // Pre-order, stopping at the first file entry whose path names the framework's console
        // entry anywhere.
        for (QM::Projectory::CProjectTree::SNode* pNode = pTree->begin().node(); pNode && !bFound;)
        {
            if (pNode->data.kind == QM::Projectory::kProjectFileNode &&
                pNode->data.path.find(L"briskc.php") != std::wstring::npos)
                bFound = true;
            else if (pNode->first)
                pNode = pNode->first;
            else
            {
                QM::Projectory::CProjectTree::SNode* const pHead = pTree->head().node();
                while (pNode && !pNode->next)
                    pNode = pNode->parent == pHead ? nullptr : pNode->parent;
                if (pNode)
                    pNode = pNode->next;
            }
        }
    }
    m_bBriskProject = bFound;
}

void CBriskDocManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    m_bBriskProject = false;
}

} // namespace Brisk
