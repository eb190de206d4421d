#include "Plugins/Strata/Components/StrataDocManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Plugins/Strata/Components/StrataPaths.h"
#include "Plugins/Strata/Parsers/StrataActionsParser.h"
#include "Plugins/Strata/Parsers/StrataAppSynx.h"
#include "Plugins/Strata/Parsers/StrataTasksSynx.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <atomic>

namespace
{

// One kind for the whole library: the navigation reads it too.
std::atomic<int> g_nProjectKind{-1};

std::shared_ptr<QM::SyntaxParser::IParserComponent> ParserOf(QM::SDK::IApplication* pApp)
{
    auto pParser = pApp ? std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"))
                        : nullptr;
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    return pParser;
}

} // namespace

void DetectStrataProjectKind(const std::wstring& sProjectFolder)
{
    // Through the layer: a folder whose name holds bytes that are not UTF-8 has no std::filesystem
    // spelling, and the project opening must not fail on it.
    const auto Exists = [&](const wchar_t* szBelow)
    { return !sProjectFolder.empty() && Win::FileExists(Win::Path::Join(sProjectFolder, szBelow)); };
    if (Exists(L"app/Resources/views") || Exists(L"app/StrataRequirements.php") || Exists(L"vendor/strata"))
        g_nProjectKind = 2;
    else if (Exists(L"strata"))
        g_nProjectKind = 1;
    else
        g_nProjectKind = -1;
}

int GetStrataProjectKind()
{
    return g_nProjectKind.load();
}

void ResetStrataProjectKind()
{
    g_nProjectKind = -1;
}

CStrataDocManager::CStrataDocManager() = default;

CStrataDocManager::~CStrataDocManager()
{
    Disconnect();
}

void CStrataDocManager::Init(QM::SDK::IApplication* pApp, CStrataTaskStore* pTasks, CStrataActionStore* pActions,
                             CStrataApplicationStore* pApplications, Win::HICON hIcon)
{
    // A start again in this process starts from nothing of the one before.
    Disconnect();
    m_pApp = pApp;
    m_pTasks = pTasks;
    m_pActions = pActions;
    m_pApplications = pApplications;
    m_hIcon = hIcon;
    m_nStrataProject = 0;
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = ParserOf(pApp);
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = pParser->GetSynxDocManager();
    if (!pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_aConnections.emplace_back(pDocuments->sigDocumentCreated.connect(
        [this](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument) { OnDocumentCreated(std::move(pDocument)); }));
    if (!m_pWorkerHook)
    {
        // The files of a project parse are told to the listeners only after their parse: their
        // parsers join on the worker, before it.
        m_pWorkerHook = std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
            [this](QM::SyntaxParser::ISynxDocument& document)
            {
                if (m_nStrataProject.load())
                    Wire(document, nullptr);
            },
            L"StrataWorkerDocumentsHook");
        pDocuments->AddFactory(m_pWorkerHook);
    }
    m_pWorkerHook->Enable();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    // In group 0: the project is known for a Strata project before the code model's own handler,
    // connected without a group, starts the run whose files the worker hook equips.
    m_aConnections.emplace_back(pProject->sigProjectOpened.connect(
        0, [this](QM::Projectory::IProjectory* p) { OnProjectOpened(p); }));
    m_aConnections.emplace_back(
        pProject->sigProjectClosed.connect([this](QM::Projectory::IProjectory* p) { OnProjectClosed(p); }));
    m_pRegions = ParserOf(pApp)->GetDefRegions();
    m_loader.Init(pApp);
}

void CStrataDocManager::Disconnect()
{
    for (boost::signals2::scoped_connection& connection : m_aConnections)
        connection.disconnect();
    m_aConnections.clear();
    m_loader.Disconnect();
    if (m_pWorkerHook)
        m_pWorkerHook->Disable();
    m_nStrataProject = 0;
    m_nProjectKind = -1;
}

bool CStrataDocManager::IsConnected() const
{
    for (const auto& connection : m_aConnections)
        if (connection.connected())
            return true;
    return m_loader.IsConnected();
}

void CStrataDocManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    m_nStrataProject = 0;
    DetectStrataProjectKind(pProject ? pProject->GetProjectFolder() : std::wstring());
    m_nProjectKind = GetStrataProjectKind();
    if (GetStrataProjectKind() > 0)
        m_nStrataProject = 1;
}

void CStrataDocManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    if (m_pTasks)
        m_pTasks->Clear();
    if (m_pActions)
        m_pActions->Clear();
    if (m_pApplications)
        m_pApplications->Clear();
    m_nStrataProject = 0;
    ResetStrataProjectKind();
    m_nProjectKind = -1;
}

void CStrataDocManager::OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument || !m_nStrataProject.load())
        return;
    Wire(*pDocument, pDocument);
}

bool WireStrataDocument(QM::SyntaxParser::ISynxDocument& document, const SStrataStores& stores,
                        QM::SyntaxParser::CDefRegions* pRegions, bool bEveryPath, const std::function<void()>& fnTemplate)
{
    // A project parse's document, told to the listeners after its parse, was wired on the worker.
    if (!document.GetComponents(L"CStrataTasksSynx").empty() || !document.GetComponents(L"CStrataActionsParser").empty() ||
        !document.GetComponents(L"CStrataAppsSynx").empty())
        return false;
    const std::wstring sPath = Strata::SlashedPath(document.GetPathName());
    bool bWired = false;
    const auto Add = [&](const std::shared_ptr<Strata::CStrataRegionParser>& pParser)
    {
        bWired = true;
        pParser->AttachTo(document);
        document.AddComponent(pParser);
    };
    const bool bTask = Strata::PathEndsWithNoCase(sPath, L"Task.class.php");
    if (bEveryPath || bTask)
        Add(std::make_shared<CStrataTasksSynx>(pRegions, stores.pTasks));
    if (bEveryPath || (!bTask && Strata::PathEndsWithNoCase(sPath, L"/actions.class.php")))
        Add(std::make_shared<CStrataActionsParser>(pRegions, stores.pActions));
    else if (fnTemplate && !bTask && Strata::PathContains(sPath, L"/templates/") && Strata::PathEndsWith(sPath, L"Success.php"))
        fnTemplate();
    if (bEveryPath || (Strata::PathContains(sPath, L"/web/") && Strata::PathLastEndsWith(sPath, L".php")))
        Add(std::make_shared<CStrataAppSynx>(pRegions, stores.pApplications));
    return bWired;
}

void CStrataDocManager::Wire(QM::SyntaxParser::ISynxDocument& document,
                             const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pShared)
{
    std::function<void()> fnTemplate;
    // Only a document in the editor has completion: a project parse's file, told to the
    // listeners after its parse, has none.
    if (pShared && pShared->GetDocument())
        fnTemplate = [&]
        {
            SStrataTemplateContext context;
            context.pApp = m_pApp;
            context.hIcon = m_hIcon;
            context.pActions = m_pActions;
            context.pDocument = pShared;
            context.pCompletion = dynamic_cast<QM::SyntaxParser::IACManager*>(document.GetComponent(L"IACManager").get());
            if (!context.pCompletion)
                throw QM::Base::CCriticalError(L"Can't find component IACManager", __LINE__, __FILE__);
            if (m_fnTemplate)
                m_fnTemplate(context);
        };
    if (WireStrataDocument(document, {m_pTasks, m_pActions, m_pApplications}, m_pRegions, m_bEveryPath.load(), fnTemplate))
        ++m_nWired;
}
