#include "tests/integration/mysql/projectdb/ProjectDbFixture.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <sstream>

namespace ProjectDbFixture
{

std::wstring CHandler::SettingsPath() const
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApplication);
    if (!pProject || !pProject->IsOpened())
        return {};
    return Win::Path::Join(pProject->GetProjectFolder(), kSettingsFile);
}

bool CHandler::HasProjectConnection()
{
    ++m_nHasAsked;
    const std::wstring sPath = SettingsPath();
    return !sPath.empty() && Win::IsFile(sPath);
}

QM::DbDesk::SSQLConnectionInfo CHandler::GetConnectionInfo()
{
    ++m_nInfoAsked;
    QM::DbDesk::SSQLConnectionInfo info;
    std::istringstream lines(Win::ReadWholeFile(SettingsPath()));
    for (std::string sLine; std::getline(lines, sLine);)
    {
        const std::size_t nEqual = sLine.find('=');
        if (nEqual == std::string::npos)
            continue;
        const std::string sKey = sLine.substr(0, nEqual);
        const std::wstring sValue = Win::FromUtf8(sLine.substr(nEqual + 1));
        if (sKey == "user")
            info.UserName = sValue;
        else if (sKey == "password")
            info.Password = sValue;
        else if (sKey == "host")
            info.Host = sValue;
        else if (sKey == "port")
            info.Port = sValue;
        else if (sKey == "alias")
            info.Alias = sValue;
        else if (sKey == "database")
            info.Database = sValue;
    }
    return info;
}

void CPlugin::InitPlugin(QM::SDK::IApplication* pApplication)
{
    m_handler.m_pApplication = pApplication;
    m_nHandedOver = 0;
}

void CPlugin::OnPluginsInitialized(QM::SDK::IApplication* pApplication)
{
    // As a framework plug-in does: no "MySQL Plugin", or no manager in it, registers nothing.
    QM::SDK::IPlugin* pMySQL = pApplication->GetPlugin(L"MySQL Plugin");
    if (!pMySQL)
        return;
    auto* pManager = dynamic_cast<QM::DbDesk::IProjectDBConnectionManager*>(
        pMySQL->GetComponent(QM::DbDesk::kProjectDBConnectionManagerName).get());
    if (!pManager)
        return;
    pManager->AddHandler(&m_handler);
    ++m_nHandedOver;
}

} // namespace ProjectDbFixture

namespace
{
ProjectDbFixture::CPlugin g_plugin;
}

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_plugin;
}
