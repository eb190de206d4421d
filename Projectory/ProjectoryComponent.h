#pragma once
// The project manager component of Projectory.so, stored under "IPMComponent": it owns the
// project model, hooks it into the host (menus, the pre-open signal, the page "IDE/Project")
// and hands it to other components.

#include "Interface/Projectory/IPMComponent.h"
#include "Projectory/Components/ProjectBrowserCtrl.h"
#include "Projectory/Components/Projectory.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CImageList;
}
namespace QM::SDK
{
class IMainFrame;
class IMenu;
class IContextMenu;
class IBar;
} // namespace QM::SDK

namespace QM::Projectory
{

class __attribute__((visibility("default"))) CProjectoryComponent : public IPMComponent
{
public:
    // The image strip of the project commands: 0 create, 1 open, 2 properties, 3 reload,
    // 4 upload, 5 download, 6 collapse all.
    static constexpr Win::UINT kCommandImages = 2001;
    static constexpr Win::UINT kProjectIcon = 2005;

    CProjectoryComponent();
    ~CProjectoryComponent() override;

    void InitComponent(QM::SDK::IApplication* pApp) override;
    std::wstring GetComponentName() override { return kPMComponentName; }
    IProjectory* GetProjectory() override { return &m_projectory; }
    IProjectBrowserCtrl* GetProjectBrowserCtrl() override { return &m_browser; }

    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    // Nonzero when the path is a project file, opened as the project instead of as a document.
    int OnPreOpenFile(const std::wstring& sPath);

    CProjectory& Model() { return m_projectory; }
    CProjectBrowserCtrl& Browser() { return m_browser; }
    QM::SDK::IBar* ProjectBar() const { return m_pBar; }

protected:
    void FillMenu(QM::SDK::IMenu* pMenu);
    void FillDSMenu(QM::SDK::IMenu* pMenu);
    void FillMDIMenu(QM::SDK::IContextMenu* pMenu);
    void LoadIconList();
    void OnProjectOpen(IProjectory* pProjectory);

private:
    Win::HICON Image(int nIndex) const;

    // The tree bar first: it is given the model's address, and goes after it.
    CProjectBrowserCtrl m_browser{&m_projectory};
    QM::SDK::IBar* m_pBar = nullptr;
    CProjectory m_projectory;
    std::unique_ptr<Win::CImageList> m_pImages;
    std::vector<Win::HICON> m_aImages;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Projectory
