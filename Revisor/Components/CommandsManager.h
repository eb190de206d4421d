#pragma once
// The version-control subsystem's state: the four back ends, the runner of their tools, the
// preference page "Revisor/Settings" and the menu entries. User-interface thread only, except
// for the lines the runner hands to the "Output" bar.

#include "Interface/SDK/ICommand.h"
#include "Revisor/Components/BackEnds.h"
#include "Revisor/Components/VcsRunner.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IContextMenu;
class IMenu;
class IPreferenceVariable;
class IPreferencesPropertyList;
class IQMPropertyPage;
class IOutputBar;
} // namespace QM::SDK

namespace QM::Projectory
{
class IProjectory;
}

namespace QM::Revisor
{

class CCommandsManager
{
public:
    CCommandsManager();
    ~CCommandsManager();
    CCommandsManager(const CCommandsManager&) = delete;
    CCommandsManager& operator=(const CCommandsManager&) = delete;

    void Init(QM::SDK::IApplication* pApp);
    CVCSImlp* FindBackEnd(const std::wstring& sName) const;
    const std::vector<std::unique_ptr<CVCSImlp>>& GetBackEnds() const { return m_aBackEnds; }

    // Checks, asks for the commit message where the operation needs one, and queues the run.
    void RunOperation(const std::wstring& sVcs, const std::wstring& sOperation);

    // Shows the "Output" bar and sends the runner's lines to it.
    void ShowOutputBar();

    void FillProjectContextMenu(QM::SDK::IContextMenu* pMenu);
    void FillMainMenu(QM::SDK::IMenu* pMenu);

    void SelectBackEnd(const std::wstring& sName);
    const std::wstring& GetCurrentVcs() const { return m_strCurrentVcs; }
    void OnProjectOpened(QM::Projectory::IProjectory* pProjectory);
    static bool DirectoryExists(const std::wstring& sPath);

    CVcsRunner& GetRunner() { return *m_pRunner; }
    QM::SDK::IQMPropertyPage* GetCommandsPage() const { return m_pCommandsPage; }
    QM::SDK::IPreferencesPropertyList* GetPropertyList() const { return m_pPropertyList; }
    QM::SDK::IPreferenceVariable* GetVcNameVariable() const { return m_pVcNameVar; }
    // The program ends: a running tool gets the bound, then its process group is ended.
    void Shutdown();

private:
    void BuildSettingsPage();
    // Releases the "Commands" page, the grid told first.
    void ReleaseSettingsPage();
    void ShowCommandsPage();
    QM::Projectory::IProjectory* Projectory() const;

    QM::SDK::IApplication* m_pApplication = nullptr;
    QM::SDK::IPreferencesPropertyList* m_pPropertyList = nullptr;
    QM::SDK::IQMPropertyPage* m_pCommandsPage = nullptr;
    QM::SDK::IPreferenceVariable* m_pVcNameVar = nullptr;
    std::wstring m_strCurrentVcs;
    std::vector<std::unique_ptr<CVCSImlp>> m_aBackEnds;

    // The "Output" bar the runner writes to; cleared (under its lock) when the frame goes.
    struct SSink;
    std::shared_ptr<SSink> m_pSink;
    std::unique_ptr<CVcsRunner> m_pRunner;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

// One operation of one back end in the project tree's "VCS" menu.
class CVcsCmd : public QM::SDK::CEmptyCmd
{
public:
    CVcsCmd(CCommandsManager* pManager, const std::wstring& sOperation, const std::wstring& sVcs, int nImage);
    void Execute(int) override;
    std::wstring GetCommandName() override { return m_strCommandName; }
    std::wstring GetCategory() override { return m_strCategory; }

private:
    CCommandsManager* m_pManager;
    std::wstring m_strCategory;
    std::wstring m_strCommandName;
    std::wstring m_strVcsName;
};

// "&Tools" > "Version Control Systems" > "Settings": the preferences at "Revisor/Settings".
class CVCSSettingsCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CVCSSettingsCmd(QM::SDK::IApplication* pApp) : CEmptyCmd(L"Settings"), m_pApplication(pApp) {}
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CVCSSettingsCmd"; }

private:
    QM::SDK::IApplication* m_pApplication;
};

} // namespace QM::Revisor
