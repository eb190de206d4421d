#include "Plugins/MySQL/Components/SQLConnectionStore.h"

#include "Logger/Logger.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Kit/MDIFrameWnd.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"

#include <algorithm>

namespace DbDesk
{

namespace
{

const wchar_t kSection[] = L"MySQL";

std::wstring ConnectionSection(std::size_t i)
{
    return std::wstring(kSection) + L"\\Connection" + std::to_wstring(i);
}

SSQLTLSSettings ReadTLS(QM::SDK::IQMRegistryManager& registry, const std::wstring& sSection)
{
    SSQLTLSSettings tls;
    const std::wstring sMode = registry.ReadString(sSection, L"TLS");
    if (sMode == L"0")
        tls.eMode = ETLSMode::Off;
    else if (sMode == L"1")
        tls.eMode = ETLSMode::Preferred;
    else if (sMode == L"2")
        tls.eMode = ETLSMode::Required;
    tls.sCA = registry.ReadString(sSection, L"TLSCA");
    return tls;
}

} // namespace

void CSQLConnectionStore::Init(QM::SDK::IApplication* pApplication, IDbDeskConnectionList* pTree)
{
    m_pApplication = pApplication;
    m_pComponent = pTree;
}

QM::SDK::IQMRegistryManager* CSQLConnectionStore::Registry()
{
    return m_pApplication ? m_pApplication->GetRegistryManager() : nullptr;
}

Win::HWND CSQLConnectionStore::MainWindow()
{
    if (!m_pApplication)
        return nullptr;
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApplication->GetMainFrame();
        Kit::CMDIFrameWnd* pWnd = pFrame ? pFrame->GetFrameWnd() : nullptr;
        return pWnd ? pWnd->GetSafeHwnd() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        // No main frame (a run without windows): the boxes have no owner.
        return nullptr;
    }
}

SSQLConnectOptions CSQLConnectionStore::GetConnectOptions()
{
    SSQLConnectOptions options;
    if (QM::SDK::IQMRegistryManager* pRegistry = Registry())
    {
        const std::wstring sConnect = pRegistry->ReadString(kSection, L"ConnectTimeout");
        if (ParsePort(sConnect) > 0)
            options.nConnectTimeout = ParsePort(sConnect);
        options.nQueryTimeout = ParsePort(pRegistry->ReadString(kSection, L"QueryTimeout"));
    }
    return options;
}

void CSQLConnectionStore::LoadConnections()
{
    m_aConnections.clear();
    m_aTLS.clear();
    QM::SDK::IQMRegistryManager* pRegistry = Registry();
    if (!pRegistry)
        return;
    // The count's leading digits; none (or a sign) reads as no connection.
    const unsigned nCount = ParsePort(pRegistry->ReadString(kSection, L"Count"));
    for (unsigned i = 0; i < nCount; ++i)
    {
        const std::wstring sSection = ConnectionSection(i);
        SSQLConnectionInfo info;
        info.Alias = pRegistry->ReadString(sSection, L"Alias");
        info.Database = pRegistry->ReadString(sSection, L"Database");
        info.Host = pRegistry->ReadString(sSection, L"Host");
        info.Password = pRegistry->ReadScrambledString(sSection, L"Password");
        info.Port = pRegistry->ReadString(sSection, L"Port");
        info.UserName = pRegistry->ReadString(sSection, L"UserName");
        m_aConnections.push_back(info);
        m_aTLS.push_back(ReadTLS(*pRegistry, sSection));
    }
}

int CSQLConnectionStore::FillTree()
{
    if (m_pComponent)
        for (std::size_t i = 0; i < m_aConnections.size(); ++i)
            m_pComponent->AddStoredConnection(m_aConnections[i], i < m_aTLS.size() ? m_aTLS[i] : SSQLTLSSettings());
    return static_cast<int>(m_aConnections.size());
}

void CSQLConnectionStore::SaveConnections()
{
    QM::SDK::IQMRegistryManager* pRegistry = Registry();
    if (!pRegistry || !m_pComponent)
        return;
    // A project's connection lives as long as the project: its record, password included,
    // stays out of the settings and the secret store.
    std::vector<CSQLConnection*> aConnections = m_pComponent->GetConnections();
    std::erase_if(aConnections, [](const CSQLConnection* p) { return p->m_bFromProject; });
    const std::size_t nOld = ParsePort(pRegistry->ReadString(kSection, L"Count"));
    pRegistry->WriteInOneGo(
        [&]
        {
            pRegistry->WriteString(kSection, L"Count", std::to_wstring(aConnections.size()));
            for (std::size_t i = 0; i < aConnections.size(); ++i)
            {
                const SSQLConnectionInfo& info = aConnections[i]->m_info;
                const SSQLTLSSettings& tls = aConnections[i]->m_tls;
                const std::wstring sSection = ConnectionSection(i);
                pRegistry->WriteString(sSection, L"UserName", info.UserName);
                pRegistry->WriteScrambledString(sSection, L"Password", info.Password);
                pRegistry->WriteString(sSection, L"Host", info.Host);
                pRegistry->WriteString(sSection, L"Port", info.Port);
                pRegistry->WriteString(sSection, L"Alias", info.Alias);
                pRegistry->WriteString(sSection, L"Database", info.Database);
                pRegistry->WriteString(sSection, L"TLS",
                                       tls.eMode == ETLSMode::ByHost ? std::wstring()
                                                                     : std::to_wstring(static_cast<int>(tls.eMode)));
                pRegistry->WriteString(sSection, L"TLSCA", tls.sCA);
            }
        });
    // What a longer list left behind goes, and its password with it.
    for (std::size_t i = aConnections.size(); i < nOld || pRegistry->KeyExists(ConnectionSection(i)); ++i)
        pRegistry->DeleteKey(ConnectionSection(i));
}

int CSQLConnectionStore::Connect(CSQLConnection* pConnection)
{
    CStatusText status(m_pApplication, L"Connecting...");
    try
    {
        if (!pConnection->m_pMySQL)
        {
            auto pMySQL = std::make_unique<CSQLConnectionThread>(pConnection->m_info, pConnection->m_tls,
                                                                 GetConnectOptions(), m_pApplication);
            pMySQL->Open(true, __LINE__);
            pConnection->SetHandle(std::move(pMySQL));
        }
        else
        {
            pConnection->m_pMySQL->SetSettings(pConnection->m_info, pConnection->m_tls, GetConnectOptions());
            pConnection->m_pMySQL->Open(true, __LINE__);
        }
        return 1;
    }
    catch (const CSQLCancelled&)
    {
        return 0;
    }
    catch (const CSQLException& e)
    {
        ShowSQLError(MainWindow(), e.GetMessage());
        return 0;
    }
}

int CSQLConnectionStore::OpenConnections(SSQLConnectionInfo info, std::vector<CSQLConnection*>* pOut, int bSilent,
                                         const SSQLTLSSettings& tls)
{
    CStatusText status(m_pApplication, L"Connecting...");
    auto pMySQL = std::make_unique<CSQLConnectionThread>(info, tls, GetConnectOptions(), m_pApplication);
    try
    {
        pMySQL->Open(false, __LINE__);
    }
    catch (const CSQLCancelled&)
    {
        return 0;
    }
    catch (const CSQLException& e)
    {
        if (!bSilent)
            ShowSQLError(MainWindow(), e.GetMessage());
        return 0;
    }
    if (info.Alias.empty())
        info.Alias = info.Database.empty() ? info.Host : info.Host + L"/" + info.Database;
    if (!info.Database.empty())
    {
        pOut->push_back(new CSQLConnection(std::move(pMySQL), info, MainWindow(), tls));
        m_aConnections.push_back(info);
        m_aTLS.push_back(tls);
        return 1;
    }
    // A whole server: one connection per database it lists, each opened on its own. A database
    // that cannot be opened adds nothing; each such failure is logged (silent or not, without the
    // password), and unless silent one box names them all, so that a partly registered server
    // is never taken for a whole one.
    CSQLConnection lister(std::move(pMySQL), info, MainWindow(), tls);
    lister.FetchDatabases();
    std::wstring sFailed;
    std::wstring sFirstError;
    const std::size_t nOutBefore = pOut->size(), nStoredBefore = m_aConnections.size();
    for (const CSQLDatabase* pDatabase : lister.GetDatabases())
    {
        SSQLConnectionInfo record = info;
        record.Database = pDatabase->GetName();
        auto pOne = std::make_unique<CSQLConnectionThread>(record, tls, GetConnectOptions(), m_pApplication);
        try
        {
            pOne->Open(false, __LINE__);
        }
        catch (const CSQLCancelled&)
        {
            // The user gave the registration up: none of the server is registered.
            for (std::size_t i = nOutBefore; i < pOut->size(); ++i)
                delete (*pOut)[i];
            pOut->resize(nOutBefore);
            m_aConnections.resize(nStoredBefore);
            m_aTLS.resize(nStoredBefore);
            lister.Disconnect();
            return 0;
        }
        catch (const CSQLException& e)
        {
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    L"MySQL: the database \"" + record.Database + L"\" of " + record.UserName + L"@" +
                                        record.Host + L" was not registered: " + e.GetMessage());
            sFailed += (sFailed.empty() ? L"" : L", ") + record.Database;
            if (sFirstError.empty())
                sFirstError = e.GetMessage();
            continue;
        }
        pOut->push_back(new CSQLConnection(std::move(pOne), record, MainWindow(), tls));
        m_aConnections.push_back(record);
        m_aTLS.push_back(tls);
    }
    lister.Disconnect();
    if (!sFailed.empty() && !bSilent)
        ShowSQLError(MainWindow(), L"These databases of " + info.Host + L" were not registered: " + sFailed +
                                       L"\n" + sFirstError);
    return 1;
}

} // namespace DbDesk
