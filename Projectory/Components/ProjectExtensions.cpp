#include "Projectory/Components/ProjectExtensions.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Projectory/Components/Projectory.h"
#include "Win/CharType.h"

namespace QM::Projectory
{

namespace
{

const wchar_t* const kExtensionsKey = L"project_extensions";
const wchar_t* const kIgnoreFoldersKey = L"project_ignore_folders";
const wchar_t* const kPagePath = L"IDE/Project";

} // namespace

void CProjectExstensionsManager::Initialise(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    QM::SDK::IMainFrame* pFrame = CProjectory::FrameOf(pApp);
    if (!pFrame)
    {
        // A host without a frame (a tool): the variables are declared now.
        DeclareVariables();
        return;
    }
    // Declared once the file types are registered, so the default lists them all.
    m_frameCreated = pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame*) { DeclareVariables(); });
}

std::wstring CProjectExstensionsManager::DefaultExtensions() const
{
    std::wstring sList;
    if (QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr)
        for (QM::SDK::IFileType* pType : pManager->GetFileTypes())
            if (const std::vector<std::wstring>* pExtensions = pType ? pType->GetExtensions() : nullptr)
                for (const std::wstring& sExtension : *pExtensions)
                    sList += L"*." + sExtension + L";";
    return sList + L"*.htaccess;*.engine;*.profile;";
}

void CProjectExstensionsManager::DeclareVariables()
{
    QM::SDK::IASManager* pPrefs = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!pPrefs || m_pExtensions)
        return;
    QM::SDK::IPreferenceTab* pTab = pPrefs->AddPreferenceTab(kPagePath);
    pTab->AddGroup(0, L"Project");
    m_pExtensions = pPrefs->AddTextVariable(kExtensionsKey, pTab, DefaultExtensions(), L"Include files:",
                                            Win::RECT{10, 20, 425, 55}, false);
    m_pIgnoreFolders = pPrefs->AddTextVariable(kIgnoreFoldersKey, pTab, L".hg;.git;.cvs;.svn;_svn;",
                                               L"Ignore folders:", Win::RECT{10, 70, 425, 105}, false);
    m_extensionsChanged = m_pExtensions->m_sigChanged.connect([this](QM::SDK::IPreferenceVariable*) { Rebuild(); });
    m_foldersChanged = m_pIgnoreFolders->m_sigChanged.connect([this](QM::SDK::IPreferenceVariable*) { Rebuild(); });
    Rebuild();
}

void CProjectExstensionsManager::SetFilters(const std::wstring& sExtensions, const std::wstring& sIgnoreFolders)
{
    m_extensions.clear();
    m_folders.clear();
    // Every "*." starts an entry that runs to the next ";" (the last needs none); text without
    // "*." in front is no entry.
    const std::wstring sLowerExtensions = Win::ToLowerCase(sExtensions);
    for (std::size_t nAt = sLowerExtensions.find(L"*."); nAt != std::wstring::npos;)
    {
        const std::size_t nStart = nAt + 2;
        std::size_t nEnd = sLowerExtensions.find(L';', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = sLowerExtensions.size();
        if (nEnd > nStart)
            m_extensions.insert(sLowerExtensions.substr(nStart, nEnd - nStart));
        nAt = sLowerExtensions.find(L"*.", nEnd);
    }
    // Every non-empty piece between ";" is a folder name, the last one too.
    for (std::wstring& sFolder : CProjectory::SplitList(Win::ToLowerCase(sIgnoreFolders)))
        m_folders.insert(std::move(sFolder));
}

void CProjectExstensionsManager::Rebuild()
{
    SetFilters(CProjectory::TextOf(m_pExtensions), CProjectory::TextOf(m_pIgnoreFolders));
    m_pProject->ReloadProject();
}

bool CProjectExstensionsManager::IsIgnoredFolder(const std::wstring& sName) const
{
    return !sName.empty() && m_folders.count(Win::ToLowerCase(sName)) != 0;
}

} // namespace QM::Projectory
