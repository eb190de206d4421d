#pragma once
// The meeting point of framework plug-ins and the "SQL" bar: stored second in the plug-in's
// storage as "IProjectDBConnectionManager". When a project opens it asks the registered handlers
// in order; the first that has a connection gives it, and the bar adds it silently, marked as the
// project's (never written to the stored list). When the project closes, what the project added
// goes again; a connection the user had stored before, equal to the project's, is left alone.
// User-interface thread only.

#include "Interface/DbDesk/IProjectDBConnectionManager.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectory;
}

namespace DbDesk
{

class CMySQLComponent;

class CSQLProjectConnectionManager : public QM::DbDesk::IProjectDBConnectionManager
{
public:
    explicit CSQLProjectConnectionManager(CMySQLComponent* pComponent) : m_pComponent(pComponent) {}
    ~CSQLProjectConnectionManager() override;

    // Follows the project manager's open and close (its component "IPMComponent"); raises the
    // storage's "Can't find component" error without one.
    void ConnectProjectSignals(QM::SDK::IApplication* pApplication);

    void InitComponent(QM::SDK::IPlugin*) override {}
    std::wstring GetComponentName() override { return QM::DbDesk::kProjectDBConnectionManagerName; }
    void AddHandler(QM::DbDesk::IProjectDBConnectionHandler* pHandler) override;
    void RemoveHandler(QM::DbDesk::IProjectDBConnectionHandler* pHandler) override;

    void OnProjectOpened(QM::Projectory::IProjectory*);
    void OnProjectClosed(QM::Projectory::IProjectory*);

    // The open project's connection; all fields empty while it has none.
    const QM::DbDesk::SSQLConnectionInfo& GetConnection() const { return m_connection; }
    // Whether the bar added it (it adds nothing it lists already, nor what does not connect).
    bool IsConnectionAdded() const { return m_bAdded; }
    const std::vector<QM::DbDesk::IProjectDBConnectionHandler*>& GetHandlers() const { return m_handlers; }

private:
    CMySQLComponent* m_pComponent;
    QM::DbDesk::SSQLConnectionInfo m_connection;
    std::vector<QM::DbDesk::IProjectDBConnectionHandler*> m_handlers;
    bool m_bAdded = false;
    std::vector<boost::signals2::scoped_connection> m_aLinks;
};

} // namespace DbDesk
