#include "Plugins/Drupal/Components/DrupalCSLoaderManager.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Plugins/Drupal/Components/DrupalExeption.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"

namespace Drupal
{

CDrupalCSLoaderManager::~CDrupalCSLoaderManager()
{
    Disconnect();
}

void CDrupalCSLoaderManager::Init(QM::SDK::IApplication* pApp)
{
    Disconnect();
    m_pState->pApp = pApp;
    QM::SyntaxParser::ICodeStructure* pModel = ParserOf(pApp)->GetCodeStructure();
    if (!pModel)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    const std::shared_ptr<const SState> pState = m_pState;
    // In group 0, so that the loaders have taken what they need before the code model's own
    // handler, connected without a group, starts the run that reads it.
    m_aConnections.emplace_back(ProjectOf(pApp)->sigProjectOpened.connect(
        0, [pState](QM::Projectory::IProjectory* pProject) { pState->Opened(pProject); }));
    m_aConnections.emplace_back(pModel->sigProjectParseStarted.connect([pState] { pState->Loaded(); }));
    m_aConnections.emplace_back(pModel->sigProjectMembersDropped.connect([pState] { pState->Cleared(); }));
    m_aConnections.emplace_back(pModel->sigProjectParseAbandoned.connect([pState] { pState->Saving(); }));
    m_aConnections.emplace_back(
        pModel->MustReparse.connect([pState](const std::wstring& sPath) { return pState->NeedsReparse(sPath) ? 1 : 0; }));
}

void CDrupalCSLoaderManager::AddLoader(std::shared_ptr<IDrupalCSLoaderHandler> pLoader)
{
    if (m_pState->bSealed)
        throw CDrupalExeption(L"A code-structure loader added after the plug-in's start", __LINE__, __FILE__);
    if (pLoader)
        m_pState->aLoaders.push_back(std::move(pLoader));
}

void CDrupalCSLoaderManager::Seal()
{
    m_pState->bSealed = true;
}

void CDrupalCSLoaderManager::Disconnect()
{
    m_aConnections.clear();
}

void CDrupalCSLoaderManager::OnProjectOpened(QM::Projectory::IProjectory* pProject) const
{
    m_pState->Opened(pProject);
}

void CDrupalCSLoaderManager::OnProjectDataLoaded() const
{
    m_pState->Loaded();
}

void CDrupalCSLoaderManager::OnProjectDataCleared() const
{
    m_pState->Cleared();
}

void CDrupalCSLoaderManager::OnProjectDataSaving() const
{
    m_pState->Saving();
}

bool CDrupalCSLoaderManager::NeedsReparse(const std::wstring& sPath) const
{
    return m_pState->NeedsReparse(sPath);
}

QM::Projectory::IProjectory* CDrupalCSLoaderManager::SState::Project() const
{
    // Looked up at each firing, as the project manager the loaders write through is the one
    // that holds the project now.
    return ProjectOf(pApp);
}

void CDrupalCSLoaderManager::SState::Opened(QM::Projectory::IProjectory* pProject) const
{
    for (const auto& pLoader : aLoaders)
        pLoader->OnProjectOpened(pProject);
}

void CDrupalCSLoaderManager::SState::Loaded() const
{
    for (const auto& pLoader : aLoaders)
        pLoader->OnProjectDataLoaded();
}

void CDrupalCSLoaderManager::SState::Cleared() const
{
    if (aLoaders.empty())
        return;
    QM::Projectory::IProjectory* pProject = Project();
    for (const auto& pLoader : aLoaders)
        pLoader->OnProjectDataCleared(pProject);
}

void CDrupalCSLoaderManager::SState::Saving() const
{
    for (const auto& pLoader : aLoaders)
        pLoader->OnProjectDataSaving();
}

bool CDrupalCSLoaderManager::SState::NeedsReparse(const std::wstring& sPath) const
{
    for (const auto& pLoader : aLoaders)
        if (pLoader->NeedsReparse(sPath))
            return true;
    return false;
}

} // namespace Drupal
