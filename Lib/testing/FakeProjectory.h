#pragma once
// A project manager of the tests' own: a project whose tree the test builds, opened and closed
// with the real manager's signals in the real manager's order, and the component that hands it
// out under "IPMComponent".

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::Testing
{

class CFakeProjectory : public QM::Projectory::IProjectory
{
public:
    using CProjectTree = QM::Projectory::CProjectTree;

    bool IsOpened() override { return m_bOpen; }
    int GetCloseFlag() override { return m_nCloseFlag; }
    // Closing, and on no veto closed; the tree goes afterwards, as the real manager's does.
    void CloseProject(bool bAtExit) override
    {
        if (!m_bOpen)
            return;
        m_nCloseFlag = bAtExit ? 1 : 0;
        int nGoOn = 1;
        sigProjectClosing(this, nGoOn);
        if (nGoOn == 0)
            return;
        sigProjectClosed(this);
        m_bOpen = false;
        m_tree.clear();
    }
    // Opens the project of the tree the test built; the path names the project file.
    void OpenProject(const std::wstring& sPath) override
    {
        m_sProjectFile = sPath;
        m_bOpen = true;
        sigProjectOpened(this);
    }
    std::wstring GetProjectFilePath() override { return m_sProjectFile; }
    std::wstring GetProjectFolder() override { return m_sFolder; }
    CProjectTree* GetProjectTree() override { return &m_tree; }
    std::wstring GetProjectName() override { return m_sName; }
    void GetFiles(std::vector<std::wstring>& aFiles) override { FilesBelow(m_tree.begin(), m_tree.end(), aFiles); }
    void RegisterProjectType(std::shared_ptr<QM::Projectory::IProjectType>) override {}
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> GetProjectTypes() override { return {}; }
    void AddFile(const std::wstring& sPath) override { Add(Root(), sPath, QM::Projectory::kProjectFileNode); }
    void WriteProjectNode(const std::wstring&, const std::wstring&) override {}
    std::wstring ReadProjectNode(const std::wstring&) override { return {}; }
    void ShowNewProjectDialog(std::vector<std::shared_ptr<QM::Projectory::IProjectType>>) override {}
    bool IsProjectFileType(const std::wstring&) override { return true; }
    bool IsIgnoredFolder(const std::wstring&) override { return false; }
    std::vector<std::wstring> GetLibraryPaths() override { return m_aLibraries; }
    void AddLibraryPath(const std::wstring& sFolder) override
    {
        m_aLibraries.push_back(sFolder);
        sigLibrariesChanged();
    }
    void ReloadProject() override {}
    Win::HICON GetFileIconIndex(const std::wstring&) override { return {}; }
    QM::Projectory::SExternalChanges GetExternalChanges() override { return m_changes; }
    bool IsInProjectFolder(const std::wstring& sPath) override
    {
        return !m_sFolder.empty() && (sPath == m_sFolder || sPath.rfind(m_sFolder + L"/", 0) == 0);
    }

    // The root node (the project file), made on first use.
    CProjectTree::sibling_iterator Root()
    {
        if (m_tree.empty())
            return m_tree.append_child(m_tree.head(), {m_sFolder + L"/" + m_sName + L".qmpprj", nullptr,
                                                       QM::Projectory::kProjectRootNode, 0});
        return m_tree.begin();
    }
    // A node below the parent, announced as the real manager announces an insertion.
    CProjectTree::sibling_iterator Add(CProjectTree::sibling_iterator parent, const std::wstring& sPath, unsigned nKind)
    {
        auto it = m_tree.append_child(parent, {sPath, nullptr, nKind, 0});
        sigItemAdded(it);
        return it;
    }
    // Announces the node, then takes it from the tree with its subtree.
    void Remove(CProjectTree::sibling_iterator node)
    {
        sigItemRemoved(node);
        m_tree.erase(node);
    }

    std::wstring m_sFolder;
    std::wstring m_sName = L"site";
    std::wstring m_sProjectFile;
    std::vector<std::wstring> m_aLibraries;
    QM::Projectory::SExternalChanges m_changes;
    bool m_bOpen = false;
    int m_nCloseFlag = 0;

private:
    static void FilesBelow(CProjectTree::sibling_iterator first, CProjectTree::sibling_iterator last,
                           std::vector<std::wstring>& aFiles)
    {
        for (auto it = first; it != last; ++it)
        {
            if (it->kind == QM::Projectory::kProjectFileNode)
                aFiles.push_back(it->path);
            FilesBelow(it.begin(), it.end(), aFiles);
        }
    }

    CProjectTree m_tree;
};

// Hands out a project manager of the test's (this one unless told).
template <class TProject = CFakeProjectory> class CFakePMComponent : public QM::Projectory::IPMComponent
{
public:
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return QM::Projectory::kPMComponentName; }
    QM::Projectory::IProjectory* GetProjectory() override { return &m_project; }
    QM::Projectory::IProjectBrowserCtrl* GetProjectBrowserCtrl() override { return nullptr; }

    TProject m_project;
};

} // namespace QM::Testing
