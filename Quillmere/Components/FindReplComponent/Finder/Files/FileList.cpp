#include "Quillmere/Components/FindReplComponent/Finder/Files/FileList.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/helpers/Wildcard.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"

#include <algorithm>

namespace QM::Find
{

std::vector<std::wstring> SplitList(std::wstring_view sText)
{
    std::vector<std::wstring> aParts;
    std::size_t nFrom = 0;
    for (std::size_t nAt = sText.find(L';'); nAt != std::wstring_view::npos; nAt = sText.find(L';', nFrom))
    {
        aParts.emplace_back(sText.substr(nFrom, nAt - nFrom));
        nFrom = nAt + 1;
    }
    if (nFrom < sText.size())
        aParts.emplace_back(sText.substr(nFrom));
    return aParts;
}

std::wstring CFileAppList::GetNextFile()
{
    if (m_nNext < static_cast<int>(m_aNames.size()))
        return m_aNames[static_cast<std::size_t>(m_nNext++)];
    return {};
}

void CFileDirList::Reset(const std::wstring& sRoots, bool bSubfolders)
{
    m_sRoots = sRoots;
    m_bSubfolders = bSubfolders;
    m_nRoot = -1;
    m_aRoots = SplitList(m_sRoots);
    m_stack.clear();
    m_aEntered.clear();
}

bool CFileDirList::Enter(const std::wstring& sFolder, const Win::SFileIdentity& identity)
{
    if (std::find(m_aEntered.begin(), m_aEntered.end(), identity) != m_aEntered.end())
        return false;
    Win::CFolderReader reader(sFolder);
    if (!reader.IsOpen())
        return false;
    m_aEntered.push_back(identity);
    m_stack.push_back(SFinder{sFolder, std::move(reader)});
    return true;
}

namespace
{

std::wstring Child(const std::wstring& sFolder, const std::wstring& sName)
{
    if (!sFolder.empty() && sFolder.back() == L'/')
        return sFolder + sName;
    return sFolder + L'/' + sName;
}

} // namespace

std::wstring CFileDirList::GetNextFile()
{
    for (;;)
    {
        while (!m_stack.empty())
        {
            Win::SFolderItem item;
            if (!m_stack.back().reader.Next(item))
            {
                m_stack.pop_back();
                continue;
            }
            const std::wstring sPath = Child(m_stack.back().sFolder, item.sName);
            if (item.eKind == Win::EEntryKind::File)
                return sPath;
            // A folder's files come before the rest of its parent's entries. FIFOs, sockets
            // and devices are passed over: reading one could block the search for ever.
            if (item.eKind == Win::EEntryKind::Folder && m_bSubfolders)
                Enter(sPath, item.identity);
        }
        if (m_nRoot + 1 >= static_cast<int>(m_aRoots.size()))
            return {};
        const std::wstring& sRoot = m_aRoots[static_cast<std::size_t>(++m_nRoot)];
        // An empty root (as from "a;;b") is no folder here: the root of the file system would
        // lead the walk into /proc and /sys.
        if (sRoot.empty())
            continue;
        m_aEntered.clear();
        Enter(sRoot, Win::IdentityOf(sRoot));
    }
}

std::wstring CFileList::GetNextFile()
{
    std::wstring sName = m_appList.GetNextFile();
    if (sName.empty())
        sName = m_dirList.GetNextFile();
    return sName;
}

namespace
{

// Fills aNames for the scope; what was gathered before a failure stays.
void FillForScope(QM::SDK::IApplication* pApplication, int nScope, std::vector<std::wstring>& aNames)
{
    if (!pApplication)
        return;
    QM::SDK::IDocManager* pManager = pApplication->GetDocManager();
    // A document without a path goes by its title: an empty name would end the list.
    auto nameOf = [](QM::SDK::IDocument* pDocument)
    {
        std::wstring sPath = pDocument->GetPathName();
        return sPath.empty() ? pDocument->GetTitle() : sPath;
    };
    try
    {
        switch (nScope)
        {
        case kCurrentDocument:
            aNames.push_back(nameOf(pManager->GetActiveDocument()));
            break;
        case kOpenDocuments:
            for (QM::SDK::IDocument* pDocument : pManager->GetDocuments())
                aNames.push_back(nameOf(pDocument));
            break;
        case kSelectedText:
            aNames.emplace_back(kSelectionFileName);
            break;
        case kCurrentProject:
        {
            QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApplication);
            if (!pProject || !pProject->IsOpened())
                break;
            pProject->GetFiles(aNames);
            const std::wstring sActive = pManager->GetActiveDocument()->GetPathName();
            // The exact name, case and all: the active document is searched first.
            const auto it = std::find(aNames.begin(), aNames.end(), sActive);
            if (it != aNames.end())
                std::rotate(aNames.begin(), it, it + 1);
            break;
        }
        default:
            break;
        }
    }
    catch (const QM::Base::CException&)
    {
        // No active document or no project: fewer names.
    }
}

} // namespace

void CFileList::Init(QM::SDK::IApplication* pApplication, int nScope, const std::wstring& sFolder, bool bSubfolders)
{
    m_appList.m_nNext = 0;
    m_appList.m_aNames.clear();
    FillForScope(pApplication, nScope, m_appList.m_aNames);
    m_dirList.Reset(nScope == kCustomFolders ? sFolder : std::wstring(), bSubfolders);
}

void CMainFileList::Init(QM::SDK::IApplication* pApplication, int nScope, const std::wstring& sFolder,
                         const std::wstring& sMasks, bool bSubfolders)
{
    CFileList::Init(pApplication, nScope, sFolder, bSubfolders);
    m_sMasks = sMasks;
    m_nScope = nScope;
    m_aMasks = SplitList(m_sMasks);
}

bool CMainFileList::MatchesMasks(const std::wstring& sName) const
{
    return m_aMasks.empty() ||
           std::any_of(m_aMasks.begin(), m_aMasks.end(),
                       [&](const std::wstring& sMask) { return QM::Base::WildcardMatch(sMask, sName); });
}

std::wstring CMainFileList::GetNextFile()
{
    for (;;)
    {
        std::wstring sName = CFileList::GetNextFile();
        if (sName.empty() || m_nScope == kCurrentDocument || m_nScope == kOpenDocuments ||
            m_nScope == kSelectedText || MatchesMasks(sName))
            return sName;
    }
}

} // namespace QM::Find
