#pragma once
// The version-control component "IRevisor": it waits for the main frame, then builds the back
// ends and their preference page and puts the "VCS" menu into the project tree's context menus
// and "Version Control Systems" > "Settings" at the top of "&Tools".

#include "Interface/Revisor/IRevisor.h"
#include "Revisor/Components/CommandsManager.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace QM::SDK
{
class IMainFrame;
class IMenu;
class IContextMenu;
} // namespace QM::SDK

namespace QM::Revisor
{

class CRevisorComponent : public IRevisor
{
public:
    CRevisorComponent() = default;
    ~CRevisorComponent() override;

    void InitComponent(QM::SDK::IApplication* pApp) override;
    std::wstring GetComponentName() override { return kRevisorComponentName; }

    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    void OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu, int);
    void OnFillProjectContextMenu(QM::SDK::IContextMenu* pMenu);

    CCommandsManager& Manager() { return m_manager; }

    int m_nValid = QM::Base::kValidAlive;

private:
    CCommandsManager m_manager;
    QM::SDK::IApplication* m_pApplication = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace QM::Revisor
