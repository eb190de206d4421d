#include "Plugins/MySQL/SQLProjectConnectionManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"

#include <algorithm>

namespace DbDesk
{

CSQLProjectConnectionManager::~CSQLProjectConnectionManager() = default;

void CSQLProjectConnectionManager::ConnectProjectSignals(QM::SDK::IApplication* pApplication)
{
    auto* pPM = dynamic_cast<QM::Projectory::IPMComponent*>(
        pApplication->GetComponent(QM::Projectory::kPMComponentName).get());
    QM::Projectory::IProjectory* pProject = pPM ? pPM->GetProjectory() : nullptr;
    if (!pProject)
        throw QM::Base::CCriticalError(
            std::wstring(L"Can't find component ") + QM::Projectory::kPMComponentName, __LINE__, __FILE__);
    m_aLinks.emplace_back(
        pProject->sigProjectOpened.connect([this](QM::Projectory::IProjectory* p) { OnProjectOpened(p); }));
    m_aLinks.emplace_back(
        pProject->sigProjectClosed.connect([this](QM::Projectory::IProjectory* p) { OnProjectClosed(p); }));
}

void CSQLProjectConnectionManager::AddHandler(QM::DbDesk::IProjectDBConnectionHandler* pHandler)
{
    m_handlers.push_back(pHandler);
}

void CSQLProjectConnectionManager::RemoveHandler(QM::DbDesk::IProjectDBConnectionHandler* pHandler)
{
    std::erase(m_handlers, pHandler);
}

void CSQLProjectConnectionManager::OnProjectOpened(QM::Projectory::IProjectory*)
{
    m_connection.Clear();
    m_bAdded = false;
    // The first handler that knows the project answers; the ones after it are not asked. A
    // handler's failure goes out to the project manager's signal, as its own.
    const std::vector<QM::DbDesk::IProjectDBConnectionHandler*> aHandlers = m_handlers;
    const auto it =
        std::find_if(aHandlers.begin(), aHandlers.end(),
                     [](QM::DbDesk::IProjectDBConnectionHandler* p) { return p->HasProjectConnection(); });
    if (it == aHandlers.end())
        return;
    m_connection = (*it)->GetConnectionInfo();
    // Silent: a connection the bar lists already, or one that does not connect, adds nothing
    // and shows nothing.
    m_bAdded = m_pComponent->GetDbDeskViewCtrl()->AddProjectConnection(m_connection);
}

void CSQLProjectConnectionManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    // Only what the project added goes: a connection the user stored stays, in the tree and in
    // the stored list.
    if (m_bAdded && !m_connection.GetDisplayName().empty())
        m_pComponent->GetDbDeskViewCtrl()->RemoveProjectConnection(m_connection);
    m_connection.Clear();
    m_bAdded = false;
}

} // namespace DbDesk
