#pragma once
// The MySQL plug-in's list of connections as open documents and other plug-ins follow it: the
// database tree bar emits these on the user-interface thread.

#include "Interface/DbDesk/ISQLConnection.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::SDK
{

class ISQLConnectionMng
{
public:
    // A refreshed database was connected again.
    boost::signals2::signal<void(ISQLConnection*)> sigConnectionRefreshed;
    // Before a connection closes or goes (disconnect, unregistering).
    boost::signals2::signal<void(ISQLConnection*)> sigConnectionClosed;
    boost::signals2::signal<void(ISQLConnection*, const std::wstring&)> sigTableDropped;
    // Connections were added or removed.
    boost::signals2::signal<void()> sigConnectionsChanged;
    boost::signals2::signal<void(ISQLConnection*, const std::wstring&, const std::wstring&)> sigTableRenamed;

protected:
    virtual ~ISQLConnectionMng() = default;
};

} // namespace QM::SDK
