#include "Plugins/Vellum/Components/VellumDocManager.h"

#include "Interface/Projectory/IProjectory.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/FrameworkDetect.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocElementsGetter.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePreviewBuilder.h"
#include "Plugins/Vellum/Components/VellumLookups.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <mutex>
#include <regex>
#include <utility>

namespace Vellum
{

namespace
{

std::wstring Joined(const std::wstring& sFolder, const std::wstring& sRelative)
{
    if (sFolder.empty() || sFolder.back() == L'/' || sFolder.back() == L'\\')
        return sFolder + sRelative;
    return sFolder + L'/' + sRelative;
}

std::mutex g_versionLock;
std::wstring g_sVersion;

// The first group of the first line holding a match of rx, group nGroup; empty for none. A line
// must hold sNeedle to be searched at all, and an overlong one is no release line.
std::wstring FirstMatch(const std::wstring& sPath, const std::wstring& sNeedle, const std::wregex& rx, int nGroup)
{
    constexpr std::size_t kLongestLine = 4096;
    std::vector<std::wstring> aLines;
    if (!Win::IsFile(sPath) || !QM::PluginKit::ReadTextLines(sPath, aLines))
        return {};
    std::wsmatch match;
    for (const std::wstring& sLine : aLines)
        if (sLine.size() <= kLongestLine && sLine.find(sNeedle) != std::wstring::npos &&
            std::regex_search(sLine, match, rx))
            return match[nGroup].str();
    return {};
}

} // namespace

bool IsVellumSiteFolder(const std::wstring& sFolder)
{
    if (sFolder.empty())
        return false;
    return Win::FileExists(Joined(sFolder, L"libraries/vellum")) || Win::FileExists(Joined(sFolder, L"vellum.xml"));
}

std::wstring DetectVellumVersion(const std::wstring& sFolder)
{
    std::wstring sVersion;
    const std::wstring sVersionFile = Joined(sFolder, L"libraries/vellum/version.php");
    if (Win::FileExists(sVersionFile))
    {
        static const std::wregex rxRelease(LR"(\$RELEASE\s*=\s*('|")([^']*)('|");)");
        sVersion = FirstMatch(sVersionFile, L"$RELEASE", rxRelease, 2);
    }
    else
    {
        static const std::wregex rxVersion(L"<version>([^<]*)</version>");
        sVersion = FirstMatch(Joined(sFolder, L"vellum.xml"), L"<version>", rxVersion, 1);
    }
    std::lock_guard lock(g_versionLock);
    g_sVersion = sVersion;
    return sVersion;
}

std::wstring GetVellumVersion()
{
    std::lock_guard lock(g_versionLock);
    return g_sVersion;
}

CVellumDocManager::CVellumDocManager(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    using boost::placeholders::_1;
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = ParserOf(pApp)->GetSynxDocManager();
    if (!pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_aConnections.emplace_back(
        pDocuments->sigDocumentCreated.connect(boost::bind(&CVellumDocManager::OnDocumentCreated, this, _1)));
    // The table is read at the plug-in's first use of its tables, not at the start.
    m_pFuncTypes->SetSource(QM::PluginKit::DataFile(pApp, L"VellumData/vellum_ac.xml"));
    QM::Projectory::IProjectory* pProject = ProjectOf(pApp);
    m_aConnections.emplace_back(
        pProject->sigProjectOpened.connect(boost::bind(&CVellumDocManager::OnProjectOpened, this, _1)));
    m_aConnections.emplace_back(
        pProject->sigProjectClosed.connect(boost::bind(&CVellumDocManager::OnProjectClosed, this, _1)));
    m_pJDocKeeper = std::make_shared<CVellumJDocKeeper>();
    m_pBlocksKeeper = std::make_shared<CVellumPhpBlocksKeeper>();
    m_pElements = std::make_unique<CVellumJDocElementsGetter>(pApp);
    m_pPreviewBuilder = std::make_unique<CVellumThemePreviewBuilder>(pApp, m_pBlocksKeeper, m_pJDocKeeper);
    InstallTemplateSlots(*this);
}

CVellumDocManager::~CVellumDocManager()
{
    Disconnect();
}

void CVellumDocManager::Disconnect()
{
    m_aConnections.clear();
    if (m_pElements)
        m_pElements->Disconnect();
}

void CVellumDocManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    m_bSite = pProject && IsVellumSiteFolder(pProject->GetProjectFolder());
    m_sSiteFolder = m_bSite ? pProject->GetProjectFolder() : std::wstring();
    if (!m_bSite)
        return;
    // The site's own files among the documents made before it; a file elsewhere keeps what it
    // got when it was made.
    for (const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument : m_passedOver.TakeInside(m_sSiteFolder))
    {
        // Set up already: the parsers added now are initialised here.
        for (const SVellumDocSlots::ComponentPtr& pPart : AddParsers(pDocument))
            pPart->InitComponent(pDocument.get());
        pDocument->Parse(true);
    }
}

void CVellumDocManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    m_bSite = false;
    m_sSiteFolder.clear();
}

void CVellumDocManager::OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument)
        return;
    if (!m_bSite && !m_bVellum3)
    {
        m_passedOver.Add(pDocument);
        return;
    }
    m_passedOver.Forget(pDocument);
    AddParsers(pDocument);
}

std::vector<SVellumDocSlots::ComponentPtr>
CVellumDocManager::AddParsers(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
{
    std::vector<SVellumDocSlots::ComponentPtr> aAdded;
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhp;
    for (const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase>& pSemantic : pDocument->GetSemanticParsers())
        if (pSemantic && pSemantic->GetLanguage() == L"PHP")
        {
            pPhp = pSemantic;
            break;
        }
    if (!pPhp)
        return aAdded;
    if (m_slots.removeBlocks)
        m_slots.removeBlocks(*this, pDocument->GetPathName());
    SVellumDocContext context;
    context.pApp = m_pApp;
    context.pManager = this;
    context.pDocument = pDocument;
    context.pPhpParser = pPhp;
    const SVellumDocSlots::ComponentPtr pSemantic = m_slots.semanticParser ? m_slots.semanticParser(context) : nullptr;
    const SVellumDocSlots::ComponentPtr pBlocks = m_slots.themePhpParser ? m_slots.themePhpParser(context) : nullptr;
    const SVellumDocSlots::ComponentPtr pJDoc = m_slots.jdocParser ? m_slots.jdocParser(context) : nullptr;
    if (m_slots.completionHandler)
        m_slots.completionHandler(context);
    for (const SVellumDocSlots::ComponentPtr& pPart : {pSemantic, pBlocks, pJDoc})
        if (pPart)
        {
            pDocument->AddComponent(pPart);
            aAdded.push_back(pPart);
        }
    return aAdded;
}

CVellumCSManager::CVellumCSManager()
    : CSiteReparseRule(
          [](const std::wstring& sFolder)
          { return Win::FileExists(Joined(sFolder, L"configuration.php")) && Win::FileExists(Joined(sFolder, L"templates")); },
          L"/templates/")
{
}

} // namespace Vellum
