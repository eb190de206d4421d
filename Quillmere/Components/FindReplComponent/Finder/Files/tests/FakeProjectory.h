#pragma once
// A project manager of the tests' own: an open project whose files are a list, installed into
// the running host under "IPMComponent" for as long as the object lives.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/testing/FakeProjectory.h"

#include <memory>
#include <string>
#include <vector>

namespace FindFilesTest
{

class CFakeProjectory : public QM::Projectory::IProjectory
{
public:
    bool IsOpened() override { return m_bOpen; }
    int GetCloseFlag() override { return 0; }
    void CloseProject(bool) override { m_bOpen = false; }
    void OpenProject(const std::wstring&) override { m_bOpen = true; }
    std::wstring GetProjectFilePath() override { return m_sProjectFile; }
    std::wstring GetProjectFolder() override { return {}; }
    QM::Projectory::CProjectTree* GetProjectTree() override { return nullptr; }
    std::wstring GetProjectName() override { return L"fake"; }
    void GetFiles(std::vector<std::wstring>& aFiles) override
    {
        aFiles.insert(aFiles.end(), m_aFiles.begin(), m_aFiles.end());
    }
    void RegisterProjectType(std::shared_ptr<QM::Projectory::IProjectType>) override {}
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> GetProjectTypes() override { return {}; }
    void AddFile(const std::wstring& sPath) override { m_aFiles.push_back(sPath); }
    void WriteProjectNode(const std::wstring&, const std::wstring&) override {}
    std::wstring ReadProjectNode(const std::wstring&) override { return {}; }
    void ShowNewProjectDialog(std::vector<std::shared_ptr<QM::Projectory::IProjectType>>) override {}
    bool IsProjectFileType(const std::wstring&) override { return true; }
    bool IsIgnoredFolder(const std::wstring&) override { return false; }
    std::vector<std::wstring> GetLibraryPaths() override { return {}; }
    void AddLibraryPath(const std::wstring&) override {}
    void ReloadProject() override {}
    Win::HICON GetFileIconIndex(const std::wstring&) override { return {}; }
    QM::Projectory::SExternalChanges GetExternalChanges() override { return {}; }
    bool IsInProjectFolder(const std::wstring&) override { return false; }

    std::vector<std::wstring> m_aFiles;
    std::wstring m_sProjectFile;
    bool m_bOpen = true;
};

using CFakePMComponent = QM::Testing::CFakePMComponent<CFakeProjectory>;

// Puts a fake project manager in the place of the application's own while it lives.
class CProjectSwap
{
public:
    explicit CProjectSwap(QM::SDK::IApplication& app) : m_app(app), m_pComponent(std::make_shared<CFakePMComponent>())
    {
        m_aSaved = m_app.GetComponents(QM::Projectory::kPMComponentName);
        for (std::size_t i = 0; i < m_aSaved.size(); ++i)
            m_app.RemoveComponent(QM::Projectory::kPMComponentName);
        m_app.AddComponent(m_pComponent);
    }
    ~CProjectSwap()
    {
        m_app.RemoveComponent(QM::Projectory::kPMComponentName);
        for (const auto& p : m_aSaved)
            m_app.AddComponent(p);
    }
    CFakeProjectory& Project() { return m_pComponent->m_project; }

private:
    QM::SDK::IApplication& m_app;
    std::shared_ptr<CFakePMComponent> m_pComponent;
    std::vector<QM::SDK::IApplication::ComponentPtr> m_aSaved;
};

} // namespace FindFilesTest
