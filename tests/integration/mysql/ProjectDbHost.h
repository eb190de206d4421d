#pragma once
// For the host tests of a plug-in's project database handler: the MySQL plug-in of the running
// host, its "SQL" bar, the handler the plug-in gave the plug-in's manager, and a test fixture that
// leaves no project, no bar entry and no dialog behind. Include this after the program's
// QM_RUNNING_HOST, at file scope, so that the helpers reach its own Host().

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/MySQLComponent.h"
#include "Plugins/MySQL/SQLProjectConnectionManager.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

namespace
{

// The test's MariaDB server on loopback, started on first use.
inline QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer s_server(false);
    return s_server;
}

inline DbDesk::CMySQLComponent* MySQL()
{
    return dynamic_cast<DbDesk::CMySQLComponent*>(Host().Get().GetPlugin(L"MySQL Plugin"));
}

inline DbDesk::CDbDeskViewCtrl& Bar()
{
    return *MySQL()->GetDbDeskViewCtrl();
}

inline QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

// The handler of that type registered with the MySQL plug-in's manager; null when none is.
template <class THandler> THandler* RegisteredHandler()
{
    for (QM::DbDesk::IProjectDBConnectionHandler* p : MySQL()->GetProjectConnections()->GetHandlers())
        if (auto* pHandler = dynamic_cast<THandler*>(p))
            return pHandler;
    return nullptr;
}

// Closes the project and takes every host out of the bar after each test; a box or dialog the
// test did not expect fails it.
class CProjectDbHostTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        for (Win::HTREEITEM h = Bar().GetRootItem(); h; h = Bar().GetRootItem())
            Bar().UnregisterHost(Bar().NodeOf(h), true);
        QM::Testing::Pump();
        EXPECT_EQ(m_responder.GetRequests().size(), 0u) << "no box, no dialog";
    }

    Win::CScriptedResponder m_responder;
};

} // namespace
