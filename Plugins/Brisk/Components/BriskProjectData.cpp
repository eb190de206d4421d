#include "Plugins/Brisk/Components/BriskProjectData.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/pluginkit/ProjectCache.h"
#include "Plugins/Brisk/Components/BriskDocManager.h"
#include "Plugins/Brisk/Components/BriskLookups.h"
#include "Plugins/Brisk/Components/BriskPathAliasResolver.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"

#include <utility>

namespace Brisk
{

namespace
{

constexpr const wchar_t* kElement = L"briskdata";

// The attribute's value (empty when missing), as the reader hands it over in UTF-8.
std::wstring Attribute(const QM::XML::SXmlElement& element, std::wstring_view sName)
{
    std::wstring sValue;
    QM::XML::AppendAttributeValue(element.GetUtf8Attribute(sName), sValue);
    return sValue;
}

} // namespace

// ---- CBriskViewsKeeper ----------------------------------------------------------------------

void CBriskViewsKeeper::SetFileClasses(const std::vector<std::wstring>& aClasses, const TBriskLayouts& layouts)
{
    std::lock_guard lock(m_lock);
    for (const std::wstring& sClass : aClasses)
        m_layouts.erase(sClass);
    for (const auto& [sClass, sLayout] : layouts)
        m_layouts.insert_or_assign(sClass, sLayout);
}

void CBriskViewsKeeper::SetFileRenderName(const std::wstring& sPath, const std::wstring& sName)
{
    std::lock_guard lock(m_lock);
    m_filesByName.insert_or_assign(Win::ToLowerCase(sName), sPath);
    m_namesByFile.insert_or_assign(Win::ToLowerCase(sPath), sName);
}

std::wstring CBriskViewsKeeper::GetFileByName(const std::wstring& sKey)
{
    std::lock_guard lock(m_lock);
    const auto it = m_filesByName.find(sKey);
    return it == m_filesByName.end() ? std::wstring() : it->second;
}

std::wstring CBriskViewsKeeper::GetClassLayout(const std::wstring& sClass)
{
    std::lock_guard lock(m_lock);
    const auto it = m_layouts.find(sClass);
    return it == m_layouts.end() ? std::wstring() : it->second;
}

std::wstring CBriskViewsKeeper::GetNameByFile(const std::wstring& sKey)
{
    std::lock_guard lock(m_lock);
    const auto it = m_namesByFile.find(sKey);
    return it == m_namesByFile.end() ? std::wstring() : it->second;
}

void CBriskViewsKeeper::Clear()
{
    std::lock_guard lock(m_lock);
    m_filesByName.clear();
    m_namesByFile.clear();
    m_layouts.clear();
}

// ---- CBriskProjectDataLoader ----------------------------------------------------------------

CBriskProjectDataLoader::~CBriskProjectDataLoader()
{
    Disconnect();
}

void CBriskProjectDataLoader::Init(QM::SDK::IApplication* pApp, CBriskBehaviorsKeeper* pBehaviors,
                                   CBriskViewsKeeper* pViews, CBriskPathAliasResolver* pAliases,
                                   CBriskDocManager* pManager)
{
    Disconnect();
    m_pApp = pApp;
    Bind(pBehaviors, pViews, pAliases);
    m_pManager = pManager;
    QM::SyntaxParser::ICodeStructure* pModel = BriskParserOf(pApp)->GetCodeStructure();
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
    if (!pModel)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    // In group 0: after the wiring (at the front) has marked the project, and before the code
    // model's own listener (without a group) starts the parse that reads the element.
    m_aConnections.emplace_back(
        pProject->sigProjectOpened.connect(0, [this](QM::Projectory::IProjectory* p) { OnProjectOpened(p); }));
    m_aConnections.emplace_back(pModel->sigProjectParseStarted.connect([this] { OnProjectParseStart(); }));
    m_aConnections.emplace_back(pModel->sigProjectMembersDropped.connect([this] { OnProjectDataCleared(); }));
    m_aConnections.emplace_back(pModel->sigProjectParseAbandoned.connect([this] { OnProjectParseAbandoned(); }));
    m_aConnections.emplace_back(
        pModel->MustReparse.connect([this](const std::wstring& sPath) { return IsDataMissing(sPath); }));
}

void CBriskProjectDataLoader::Bind(CBriskBehaviorsKeeper* pBehaviors, CBriskViewsKeeper* pViews,
                                   CBriskPathAliasResolver* pAliases)
{
    m_pBehaviors = pBehaviors;
    m_pViews = pViews;
    m_pAliases = pAliases;
}

void CBriskProjectDataLoader::Disconnect()
{
    m_aConnections.clear();
}

bool CBriskProjectDataLoader::IsConnected() const
{
    for (const auto& connection : m_aConnections)
        if (connection.connected())
            return true;
    return false;
}

void CBriskProjectDataLoader::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    std::string sMarkup = pProject ? pProject->ReadUtf8ProjectNode(kElement) : std::string();
    std::lock_guard lock(m_mutex);
    m_bHadElement = !sMarkup.empty();
    m_sOpenedMarkup = std::move(sMarkup);
    m_bRestored = false;
    m_bAbandoned = false;
    m_bBriskAtStart = false;
}

void CBriskProjectDataLoader::OnProjectParseStart()
{
    m_nDataMissing = 0;
    const bool bBrisk = m_pManager && m_pManager->IsBriskProject();
    std::string sMarkup;
    {
        std::lock_guard lock(m_mutex);
        m_bBriskAtStart = bBrisk;
        if (!bBrisk)
            return;
        m_bRestored = true;
        sMarkup = m_sOpenedMarkup;
    }
    try
    {
        if (!LoadMarkup(sMarkup))
            m_nDataMissing = 1;
    }
    catch (...)
    {
        // Whatever was stored before the fault stays; the files say the rest.
        m_nDataMissing = 1;
    }
}

bool CBriskProjectDataLoader::LoadMarkup(const std::wstring& sMarkup)
{
    return LoadMarkup(Win::ToUtf8(sMarkup));
}

bool CBriskProjectDataLoader::LoadMarkup(std::string_view sUtf8Markup)
{
    ClearStores();
    m_loadedAliases.clear();
    m_loadedClasses.clear();
    m_pCurrentClass = nullptr;
    if (!QM::PluginKit::ReadUtf8ProjectCache(sUtf8Markup, this))
    {
        m_loadedAliases.clear();
        m_loadedClasses.clear();
        m_pCurrentClass = nullptr;
        return false;
    }
    if (m_pAliases)
        m_pAliases->SetAliases(m_loadedAliases);
    m_pCurrentClass = nullptr;
    if (m_pBehaviors)
        m_pBehaviors->SetClassBehaviors(std::exchange(m_loadedClasses, {}));
    return true;
}

void CBriskProjectDataLoader::ClearStores()
{
    if (m_pBehaviors)
        m_pBehaviors->Clear();
    if (m_pViews)
        m_pViews->Clear();
    if (m_pAliases)
        m_pAliases->ClearAliases();
}

QM::XML::IXmlElementHandler* CBriskProjectDataLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sName = element.m_sName;
    if (sName == L"briskclass")
        // A class named twice keeps its first entry, which takes the behaviours of both.
        // The element lists them in the order of their names: each goes in at the end, unsearched.
        m_pCurrentClass = &m_loadedClasses.try_emplace(m_loadedClasses.end(), Attribute(element, L"name"))->second;
    else if (sName == L"behavior")
    {
        // One before any class has no class to join.
        if (m_pCurrentClass)
            m_pCurrentClass->push_back(SBriskBehavior{Attribute(element, L"name"), Attribute(element, L"class")});
    }
    else if (sName == L"briskpath")
        m_loadedAliases.insert_or_assign(Attribute(element, L"aliace"), Attribute(element, L"path"));
    return this;
}

std::wstring CBriskProjectDataLoader::FormatElement(const TBriskBehaviorMap& byClass,
                                                    const std::map<std::wstring, std::wstring>& aliases)
{
    std::wstring sOut = L"<briskdata>\n";
    for (const auto& [sClass, aBehaviors] : byClass)
    {
        sOut += L"\t<briskclass";
        QM::PluginKit::AppendCacheAttribute(sOut, L"name", sClass);
        sOut += L">\n";
        for (const SBriskBehavior& behavior : aBehaviors)
        {
            sOut += L"\t\t<behavior";
            QM::PluginKit::AppendCacheAttribute(sOut, L"name", behavior.sName);
            QM::PluginKit::AppendCacheAttribute(sOut, L"class", behavior.sClass);
            sOut += L"/>\n";
        }
        sOut += L"\t</briskclass>\n";
    }
    for (const auto& [sAlias, sPath] : aliases)
    {
        sOut += L"\t<briskpath";
        QM::PluginKit::AppendCacheAttribute(sOut, L"aliace", sAlias);
        QM::PluginKit::AppendCacheAttribute(sOut, L"path", sPath);
        sOut += L"/>\n";
    }
    sOut += L"\t</briskdata>\n";
    return sOut;
}

void CBriskProjectDataLoader::OnProjectDataCleared()
{
    bool bWrite = false;
    {
        std::lock_guard lock(m_mutex);
        // Stores that never heard of the element, or a first fill that did not end, are not
        // what the project holds: writing them would lose what its file has.
        const bool bWhole = m_bRestored && !(m_bAbandoned && m_nDataMissing.load() != 0);
        bWrite = (m_bBriskAtStart || m_bHadElement) && bWhole;
        m_bRestored = false;
    }
    if (bWrite)
    {
        TBriskBehaviorMap byClass;
        if (m_pBehaviors)
            m_pBehaviors->GetClassBehaviors(byClass);
        std::map<std::wstring, std::wstring> aliases;
        if (m_pAliases)
            m_pAliases->CopyAliases(aliases);
        std::wstring sElement = FormatElement(byClass, aliases);
        if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp))
            pProject->WriteProjectNode(sElement, kElement);
        std::lock_guard lock(m_mutex);
        // What this run knows is what a next parse of the project reads.
        m_sOpenedMarkup = Win::ToUtf8(sElement);
        m_bHadElement = true;
    }
    ClearStores();
}

void CBriskProjectDataLoader::OnProjectParseAbandoned()
{
    std::lock_guard lock(m_mutex);
    m_bAbandoned = true;
}

int CBriskProjectDataLoader::IsDataMissing(const std::wstring&) const
{
    return m_nDataMissing.load();
}

} // namespace Brisk
