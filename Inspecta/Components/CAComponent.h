#pragma once
// The code analyzer component "ICAComponent", the one thing of the analyzer's module the host sees: it
// owns the errors manager, the "Errors" bar and the keeper of custom HTML names, puts
// "&Tools" > "Code validator" > "Show errors" into the main menu and docks the bar at the
// bottom of the main frame. Its document check manager checks every open PHP, HTML and CSS
// document; the checks post their findings through its errors manager.

#include "Inspecta/Components/CADocManager.h"
#include "Inspecta/Components/CAErrorsManager.h"
#include "Inspecta/Components/CAProjectHandler.h"
#include "Inspecta/Components/HtmlCustomItemsKeeper.h"
#include "Interface/Inspecta/ICAComponent.h"
#include "Interface/SDK/ICommand.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace Win
{
class CImageList;
}

namespace QM::SDK
{
class IBar;
class IMainFrame;
class IMenu;
} // namespace QM::SDK

namespace QM::Inspecta
{

class CCAErrorsBar;

class CCAComponent : public ICAComponent
{
public:
    CCAComponent();
    ~CCAComponent() override;
    CCAComponent(const CCAComponent&) = delete;
    CCAComponent& operator=(const CCAComponent&) = delete;

    void InitComponent(QM::SDK::IApplication* pApp) override;
    std::wstring GetComponentName() override { return L"ICAComponent"; }
    IErrorsManager* GetErrorsManager() override { return &m_errors; }
    IHtmlCustomItemsKeeper* GetHtmlCustomItemsKeeper() override { return &m_keeper; }

    // The analyzer's own faces of the two: posting findings, looking names up.
    CCAErrorsManager& ErrorsManager() { return m_errors; }
    CHtmlCustomItemsKeeper& Keeper() { return m_keeper; }
    CCADocManager& DocManager() { return m_docs; }
    CCAProjectHandler& ProjectHandler() { return m_project; }

    CCAErrorsBar* GetErrorsBar() { return m_pBar.get(); }
    QM::SDK::IBar* GetBarHandle() { return m_pBarHandle; }
    // Shows the "Errors" bar: nAlways nonzero shows and focuses it whatever its state; 0 leaves
    // a bar the user closed closed.
    void ShowErrorPage(int nAlways);

    void OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu, int);
    void OnMainFrameAddBars(QM::SDK::IMainFrame* pFrame);

    // The bitmap of the error icon: one 16 x 16 picture.
    static constexpr Win::UINT kErrorBitmap = 6000;

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    CCAErrorsManager m_errors;
    QM::SDK::IBar* m_pBarHandle = nullptr;
    std::unique_ptr<CCAErrorsBar> m_pBar;
    std::unique_ptr<Win::CImageList> m_pImages;
    Win::HICON m_hErrorIcon = nullptr;
    CHtmlCustomItemsKeeper m_keeper;
    // After the keeper and the errors manager, which its checks use: it goes first.
    CCADocManager m_docs;
    // The same for the project's check.
    CCAProjectHandler m_project;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// "Show errors": brings the "Errors" bar up, also after the user closed it.
class CCAShowErrorsBarCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CCAShowErrorsBarCmd(CCAComponent* pComponent)
        : CEmptyCmd(L"Show errors"), m_pComponent(pComponent)
    {
    }
    void Execute(int) override { m_pComponent->ShowErrorPage(1); }
    std::wstring GetCommandName() override { return L"CCAShowErrorsBarCmd"; }

private:
    CCAComponent* m_pComponent;
};

} // namespace QM::Inspecta
