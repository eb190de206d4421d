#include "Plugins/Tortel/Components/Cache/TortelCSManager.h"

#include "Interface/Projectory/IProjectory.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Plugins/Tortel/TortelLookups.h"
#include "Win/CodePage.h"

namespace
{

constexpr const wchar_t* kElement = L"torteldata";

void AppendGroups(std::wstring& sOut, const TTortelGroups& groups, const wchar_t* szGroup, const wchar_t* szName)
{
    for (const auto& [sGroup, aNames] : groups)
    {
        sOut += L'<';
        sOut += szGroup;
        QM::PluginKit::AppendCacheAttribute(sOut, L"name", sGroup);
        sOut += L">\n";
        for (const std::wstring& sName : aNames)
        {
            sOut += L'<';
            sOut += szName;
            QM::PluginKit::AppendCacheAttribute(sOut, L"name", sName);
            sOut += L"/>\n";
        }
        sOut += L"</";
        sOut += szGroup;
        sOut += L">\n";
    }
}

} // namespace

CTortelCSManager::~CTortelCSManager()
{
    Disconnect();
}

void CTortelCSManager::Init(QM::SDK::IApplication* pApp, std::shared_ptr<CTortelNameStore> pBehaviours,
                            std::shared_ptr<CTortelHelperStore> pHelpers)
{
    Disconnect();
    m_pApp = pApp;
    Bind(std::move(pBehaviours), std::move(pHelpers));
    QM::SyntaxParser::ICodeStructure* pModel = TortelParserOf(pApp)->GetCodeStructure();
    if (!pModel)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    // In group 0: the element is taken before the code model's own handler, connected without a
    // group, starts the run that reads it.
    m_aConnections.emplace_back(TortelProjectOf(pApp)->sigProjectOpened.connect(
        0, [this](QM::Projectory::IProjectory* pProject) { OnProjectOpened(pProject); }));
    m_aConnections.emplace_back(TortelProjectOf(pApp)->sigProjectClosed.connect(
        0, [this](QM::Projectory::IProjectory*) { OnProjectClosing(); }));
    m_aConnections.emplace_back(pModel->sigProjectParseStarted.connect([this] { Load(); }));
    m_aConnections.emplace_back(pModel->sigProjectMembersDropped.connect([this] { Save(); }));
    m_aConnections.emplace_back(pModel->sigProjectParseAbandoned.connect([this] { Clear(); }));
    m_aConnections.emplace_back(
        pModel->MustReparse.connect([this](const std::wstring& sPath) { return IsRebuildNeeded(sPath) ? 1 : 0; }));
}

void CTortelCSManager::Bind(std::shared_ptr<CTortelNameStore> pBehaviours, std::shared_ptr<CTortelHelperStore> pHelpers)
{
    m_pBehaviours = std::move(pBehaviours);
    m_pHelpers = std::move(pHelpers);
}

void CTortelCSManager::Disconnect()
{
    m_aConnections.clear();
}

bool CTortelCSManager::IsConnected() const
{
    for (const auto& connection : m_aConnections)
        if (connection.connected())
            return true;
    return false;
}

void CTortelCSManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    std::string sMarkup = pProject ? pProject->ReadUtf8ProjectNode(kElement) : std::string();
    const bool bKeep = pProject && (!sMarkup.empty() || IsTortelFolder(pProject->GetProjectFolder()));
    std::lock_guard lock(m_mutex);
    m_sOpenedMarkup = std::move(sMarkup);
    m_bKeep = bKeep;
    m_bLoaded = false;
    m_bAbandoned = false;
    m_bClosing = false;
    m_bClosedLoaded = false;
    m_sClosingElement.clear();
}

void CTortelCSManager::Load()
{
    std::lock_guard lock(m_mutex);
    if (!m_bKeep)
    {
        m_nRebuild = 0;
        return;
    }
    // A run that reaches its start after the project began to close reads nothing: the stores
    // are being emptied for the close, and what the file holds stays as it is.
    if (m_bClosing)
        return;
    LoadLocked(m_sOpenedMarkup);
}

void CTortelCSManager::LoadMarkup(const std::wstring& sMarkup)
{
    LoadMarkup(Win::ToUtf8(sMarkup));
}

void CTortelCSManager::LoadMarkup(std::string_view sUtf8Markup)
{
    std::lock_guard lock(m_mutex);
    LoadLocked(sUtf8Markup);
}

void CTortelCSManager::LoadLocked(std::string_view sUtf8Markup)
{
    m_bLoaded = true;
    m_behaviours.clear();
    m_helpers.clear();
    m_aCurrent.clear();
    m_sBehaviourGroup.clear();
    m_sHelperGroup.clear();
    // An element that cannot be read whole is as good as none: the files say what is true.
    if (!QM::PluginKit::ReadUtf8ProjectCache(sUtf8Markup, this))
    {
        m_behaviours.clear();
        m_helpers.clear();
        m_aCurrent.clear();
        m_nRebuild = 1;
        return;
    }
    m_nRebuild = 0;
    if (m_pBehaviours)
        m_pBehaviours->ReplaceAll(m_behaviours);
    if (m_pHelpers)
        m_pHelpers->ReplaceAll(m_helpers);
}

std::wstring CTortelCSManager::FormatElement(const TTortelGroups& behaviours, const TTortelGroups& helpers)
{
    std::wstring sOut = L"<torteldata>\n";
    AppendGroups(sOut, behaviours, L"behaviors", L"behavior");
    AppendGroups(sOut, helpers, L"helpers", L"helper");
    sOut += L"</torteldata>\n";
    return sOut;
}

std::wstring CTortelCSManager::FormatElement()
{
    std::lock_guard lock(m_mutex);
    return FormatLocked();
}

std::wstring CTortelCSManager::FormatLocked()
{
    m_behaviours = m_pBehaviours ? m_pBehaviours->CopyAll() : TTortelGroups{};
    m_helpers = m_pHelpers ? m_pHelpers->CopyAll() : TTortelGroups{};
    return FormatElement(m_behaviours, m_helpers);
}

void CTortelCSManager::OnProjectClosing()
{
    std::lock_guard lock(m_mutex);
    // Marked whether or not the element was read yet: a read that comes later would fill the
    // stores after they were emptied for the close, and Save would then write what they hold
    // when it runs, nothing at all.
    m_bClosing = true;
    m_bClosedLoaded = m_bKeep && m_bLoaded;
    if (m_bClosedLoaded)
        m_sClosingElement = FormatLocked();
}

void CTortelCSManager::Save()
{
    QM::Projectory::IProjectory* pProject = TortelProjectOf(m_pApp);
    std::wstring sElement;
    {
        std::lock_guard lock(m_mutex);
        const bool bRead = m_bClosing ? m_bClosedLoaded : m_bLoaded;
        const bool bWhole = bRead && !(m_bAbandoned && m_nRebuild.load() != 0);
        if (m_bKeep && m_bClosing && !bRead && !m_sOpenedMarkup.empty() && pProject->IsOpened())
        {
            // Closed before this opening's run read the element: the file is written again at the
            // close, so the element goes back as the opening found it.
            sElement = Win::FromUtf8(m_sOpenedMarkup);
            m_sClosingElement.clear();
            m_bClosing = false;
        }
        else if (!m_bKeep || !bWhole || !pProject->IsOpened())
        {
            m_sClosingElement.clear();
            m_bClosing = false;
            m_bClosedLoaded = false;
            return;
        }
        else
        {
            sElement = m_bClosing ? std::move(m_sClosingElement) : FormatLocked();
            m_sClosingElement.clear();
            m_bClosing = false;
            m_bClosedLoaded = false;
            // What this run knows is what the next parse of the project reads.
            m_sOpenedMarkup = Win::ToUtf8(sElement);
        }
    }
    pProject->WriteProjectNode(sElement, kElement);
}

void CTortelCSManager::Clear()
{
    std::lock_guard lock(m_mutex);
    m_bAbandoned = true;
    m_behaviours.clear();
    m_helpers.clear();
    m_aCurrent.clear();
}

bool CTortelCSManager::IsRebuildNeeded(const std::wstring&) const
{
    return m_nRebuild.load() != 0;
}

QM::XML::IXmlElementHandler* CTortelCSManager::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sName = element.m_sName;
    if (sName == L"behaviors")
    {
        m_sBehaviourGroup = element.GetAttribute(L"name");
        m_aCurrent.clear();
    }
    else if (sName == L"helpers")
    {
        m_sHelperGroup = element.GetAttribute(L"name");
        m_aCurrent.clear();
    }
    else if (sName == L"behavior" || sName == L"helper")
        m_aCurrent.push_back(element.GetAttribute(L"name"));
    return this;
}

void CTortelCSManager::OnElementEnd(const QM::XML::SXmlElement& element)
{
    TTortelGroups* pMap = nullptr;
    const std::wstring* pGroup = nullptr;
    if (element.m_sName == L"behaviors")
    {
        pMap = &m_behaviours;
        pGroup = &m_sBehaviourGroup;
    }
    else if (element.m_sName == L"helpers")
    {
        pMap = &m_helpers;
        pGroup = &m_sHelperGroup;
    }
    if (!pMap)
        return;
    if (!m_aCurrent.empty())
        pMap->try_emplace(*pGroup, m_aCurrent);
    m_aCurrent.clear();
}
