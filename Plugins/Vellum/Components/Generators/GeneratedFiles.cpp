#include "Plugins/Vellum/Components/Generators/GeneratedFiles.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Vellum/Components/Generators/ComponentTexts.h"
#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"

#include <ctime>
#include <memory>

namespace Vellum
{

namespace
{

using QM::PluginKit::Tr;

// The folder part of a relative path ("" for a name at the top).
std::wstring FolderOf(const std::wstring& sRelative)
{
    const std::size_t n = sRelative.find_last_of(L'/');
    return n == std::wstring::npos ? std::wstring() : sRelative.substr(0, n);
}

std::wstring NameOf(const std::wstring& sRelative)
{
    const std::size_t n = sRelative.find_last_of(L'/');
    return n == std::wstring::npos ? sRelative : sRelative.substr(n + 1);
}

} // namespace

CGeneratedFiles::CGeneratedFiles(std::vector<std::wstring> aRoots) : m_aRoots(std::move(aRoots))
{
    for (std::wstring& sRoot : m_aRoots)
        while (sRoot.size() > 1 && sRoot.back() == L'/')
            sRoot.pop_back();
}

std::wstring CGeneratedFiles::FullPath(int nRoot, const std::wstring& sRelative) const
{
    const std::wstring& sRoot = m_aRoots[std::size_t(nRoot)];
    if (sRelative.empty())
        return sRoot;
    return sRoot + (sRoot == L"/" ? L"" : L"/") + sRelative;
}

void CGeneratedFiles::Folder(int nRoot, const std::wstring& sRelative)
{
    m_aSteps.push_back({EKind::Folder, nRoot, sRelative, {}, false});
}

void CGeneratedFiles::Guard(int nRoot, const std::wstring& sFolder)
{
    m_aSteps.push_back({EKind::File, nRoot, sFolder.empty() ? L"index.html" : sFolder + L"/index.html",
                        std::string(Texts::IndexGuardText()), false});
}

void CGeneratedFiles::FolderWithGuard(int nRoot, const std::wstring& sRelative)
{
    Folder(nRoot, sRelative);
    Guard(nRoot, sRelative);
}

void CGeneratedFiles::File(int nRoot, const std::wstring& sRelative, const std::wstring& sText, bool bShow)
{
    m_aSteps.push_back({EKind::File, nRoot, sRelative, Win::ToUtf8(sText), bShow});
}

std::vector<std::wstring> CGeneratedFiles::ExistingFiles() const
{
    std::vector<std::wstring> aExisting;
    for (const SStep& step : m_aSteps)
        if (step.kind == EKind::File && Win::EntryExists(FullPath(step.nRoot, step.sRelative)))
            aExisting.push_back(FullPath(step.nRoot, step.sRelative));
    return aExisting;
}

CGeneratedFiles::SResult CGeneratedFiles::Write() const
{
    SResult result;
    const auto fail = [&result](const std::wstring& sPath, const std::wstring& sReason)
    { result.aFailures.emplace_back(sPath, sReason); };
    std::vector<std::unique_ptr<Win::CConfinedTree>> aTrees(m_aRoots.size());
    std::vector<bool> aRootFailed(m_aRoots.size(), false);
    const std::int64_t nNow = std::int64_t(std::time(nullptr));
    const std::wstring sReadOnly = Tr("The folder is read-only");
    // The folders that could not be made: what goes below one is not tried (a later step would
    // make it after all, with the folders above it).
    std::vector<std::pair<int, std::wstring>> aFailedFolders;
    const auto belowFailed = [&aFailedFolders](const SStep& step)
    {
        for (const auto& [nRoot, sFolder] : aFailedFolders)
            if (nRoot == step.nRoot && step.sRelative.size() > sFolder.size() &&
                step.sRelative.compare(0, sFolder.size(), sFolder) == 0 && step.sRelative[sFolder.size()] == L'/')
                return true;
        return false;
    };

    for (const SStep& step : m_aSteps)
    {
        const std::size_t nRoot = std::size_t(step.nRoot);
        const std::wstring sPath = FullPath(step.nRoot, step.sRelative);
        if (aRootFailed[nRoot])
            continue; // its one failure is listed
        if (!aTrees[nRoot])
        {
            try
            {
                Win::CreateFolder(m_aRoots[nRoot], true);
                aTrees[nRoot] = std::make_unique<Win::CConfinedTree>(m_aRoots[nRoot]);
            }
            catch (const std::exception& error)
            {
                fail(m_aRoots[nRoot], Win::FromUtf8(error.what()));
                aRootFailed[nRoot] = true;
                continue;
            }
        }
        Win::CConfinedTree& tree = *aTrees[nRoot];
        if (belowFailed(step))
        {
            fail(sPath, Tr("Its folder could not be made"));
            if (step.kind == EKind::Folder)
                aFailedFolders.emplace_back(step.nRoot, step.sRelative);
            continue;
        }
        try
        {
            if (step.kind == EKind::Folder)
            {
                if (!tree.Exists(step.sRelative))
                {
                    // The process's own right to write (a superuser's) does not tell a folder
                    // its owner made read-only.
                    if (const std::wstring sParent = FullPath(step.nRoot, FolderOf(step.sRelative));
                        Win::HasNoWritePermission(sParent))
                    {
                        fail(sPath, sReadOnly);
                        aFailedFolders.emplace_back(step.nRoot, step.sRelative);
                        continue;
                    }
                }
                try
                {
                    tree.MakeFolder(step.sRelative);
                }
                catch (const std::exception&)
                {
                    aFailedFolders.emplace_back(step.nRoot, step.sRelative);
                    throw;
                }
                continue;
            }
            if (Win::HasNoWritePermission(FullPath(step.nRoot, FolderOf(step.sRelative))))
            {
                fail(sPath, sReadOnly);
                continue;
            }
            if (Win::HasNoWritePermission(sPath) && !Win::IsSymbolicLink(sPath))
            {
                fail(sPath, Tr("The file is read-only"));
                continue;
            }
            Win::CConfinedFile file(tree, step.sRelative, L"." + NameOf(step.sRelative) + L".new");
            file.Write(step.sBytes.data(), step.sBytes.size());
            file.PutInPlace(nNow);
        }
        catch (const std::exception& error)
        {
            fail(sPath, Win::FromUtf8(error.what()));
            continue;
        }
        if (step.kind == EKind::File)
        {
            result.aWritten.push_back(sPath);
            if (step.bShow)
                result.aShown.push_back(sPath);
        }
    }
    return result;
}

bool CGeneratedFiles::Run(QM::SDK::IApplication* pApp, const std::vector<std::wstring>& aAddToProject,
                          SResult* pResult) const
{
    const std::vector<std::wstring> aExisting = ExistingFiles();
    if (!aExisting.empty())
    {
        std::wstring sList;
        for (const std::wstring& sPath : aExisting)
            sList += L"\n" + sPath;
        if (Win::MessageBox(nullptr,
                            Tr("These files exist already:") + sList + L"\n\n" + Tr("Do you want to replace them?"),
                            std::wstring(), Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
            return false;
    }
    SResult result = Write();
    if (!result.aFailures.empty())
    {
        std::wstring sText = Tr("These folders and files could not be written:");
        for (const auto& [sPath, sReason] : result.aFailures)
            sText += L"\n" + sPath + L": " + sReason;
        Win::MessageBox(nullptr, sText, std::wstring(), Win::MB_OK | Win::MB_ICONERROR);
    }
    if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
        pProject && pProject->IsOpened())
        for (const std::wstring& sFolder : aAddToProject)
            if (Win::IsDirectory(sFolder))
                pProject->AddFile(sFolder);
    for (const std::wstring& sPath : result.aShown)
        pApp->GetDocManager()->OpenAndShowDocument(sPath, nullptr);
    if (pResult)
        *pResult = std::move(result);
    return true;
}

} // namespace Vellum
