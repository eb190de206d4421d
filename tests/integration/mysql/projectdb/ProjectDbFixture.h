#pragma once
// A framework plug-in for the tests of project database connections ("Project DB Fixture",
// ProjectDbFixture.so, built into the test's own plug-in folder, never the program's): in its
// second start-up pass it hands its handler to "MySQL Plugin" as framework plug-ins do. Its
// projects keep their database in "qm-db.ini" at the project folder's top (lines "key=value":
// user, password, host, port, alias, database); what it was asked is counted for the tests.

#include "Interface/DbDesk/IProjectDBConnectionManager.h"
#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPlugin.h"

#include <string>

namespace ProjectDbFixture
{

inline constexpr wchar_t kPluginName[] = L"Project DB Fixture";
inline constexpr wchar_t kSettingsFile[] = L"qm-db.ini";

class CHandler : public QM::DbDesk::IProjectDBConnectionHandler
{
public:
    bool HasProjectConnection() override;
    QM::DbDesk::SSQLConnectionInfo GetConnectionInfo() override;

    QM::SDK::IApplication* m_pApplication = nullptr;
    int m_nHasAsked = 0;
    int m_nInfoAsked = 0;

private:
    std::wstring SettingsPath() const;
};

class CPlugin : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>
{
public:
    std::wstring GetPluginName() override { return kPluginName; }
    std::wstring GetComponentName() override { return L"CProjectDbFixture"; }
    void SetApplication(QM::SDK::IApplication*) override {}
    void InitPlugin(QM::SDK::IApplication* pApplication) override;
    Win::HICON GetIcon() override { return nullptr; }
    void OnPluginsInitialized(QM::SDK::IApplication* pApplication) override;
    void OnShutdown() override {}

    CHandler m_handler;
    // The managers the second pass found and handed the handler to.
    int m_nHandedOver = 0;
};

} // namespace ProjectDbFixture
