#pragma once
// The database of the open project in the MySQL plug-in's "SQL" bar. A framework plug-in that
// knows where its projects keep their database settings registers a handler with the manager
// that "MySQL Plugin" stores under "IProjectDBConnectionManager" (in its own second start-up
// pass: GetPlugin(L"MySQL Plugin"), GetComponent, AddHandler). When a project opens, the manager
// asks the handlers in registration order; the first that has a connection gives it, and the
// bar shows the database while the project stays open. User-interface thread only.

#include "Interface/DbDesk/SQLConnectionInfo.h"
#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPlugin.h"

#include <string>

namespace QM::DbDesk
{

inline constexpr wchar_t kProjectDBConnectionManagerName[] = L"IProjectDBConnectionManager";

// Implemented by a framework plug-in, which keeps the object for the whole run.
class IProjectDBConnectionHandler
{
public:
    // Whether the project open now carries database settings this handler reads.
    virtual bool HasProjectConnection() = 0;
    // The project's connection. Read from the project's files, so outside input: the plug-in
    // uses its fields only as values (a database name becomes a tree node and the client's
    // database choice, never SQL text).
    virtual SSQLConnectionInfo GetConnectionInfo() = 0;

protected:
    // The plug-in that made the handler destroys it, never the manager.
    virtual ~IProjectDBConnectionHandler() = default;
};

class IProjectDBConnectionManager : public QM::SDK::IComponent1<QM::SDK::IPlugin>
{
public:
    // Appended as given; a handler added twice is asked twice.
    virtual void AddHandler(IProjectDBConnectionHandler* pHandler) = 0;
    // Every entry of the handler goes.
    virtual void RemoveHandler(IProjectDBConnectionHandler* pHandler) = 0;
};

} // namespace QM::DbDesk
