#include "Wanderbox/Components/RemoteClient.h"

#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Folders.h"
#include "Win/Library.h"

#include <mutex>

namespace QM::Wanderbox
{

namespace
{

// The transfer library, loaded once and kept: a worker thread may still be in its code when
// the component goes.
FMakeTransport* TransportEntry(std::wstring& sError)
{
    static std::once_flag s_once;
    static FMakeTransport* s_pEntry = nullptr;
    static std::wstring s_sError;
    std::call_once(s_once,
                   []
                   {
                       static Win::CLibrary s_library;
                       std::wstring sPath;
                       try
                       {
                           sPath = Win::GetProgramFolder() + L"/" + kTransportLibrary;
                       }
                       catch (const std::exception& e)
                       {
                           s_sError = Win::FromUtf8(e.what());
                           return;
                       }
                       if (!s_library.Open(sPath) || !(s_pEntry = s_library.GetFunction<FMakeTransport>(kMakeTransport)))
                       {
                           s_sError = L"the transfer library " + sPath + L" cannot be loaded: " +
                                      Win::FromUtf8(s_library.GetError());
                           QM::Log::CMessageWriter(__FILE__, __LINE__, L"Remote folder: " + s_sError);
                           return;
                       }
                       s_library.Detach();
                   });
    sError = s_sError;
    return s_pEntry;
}

} // namespace

CRemoteClient::CRemoteClient(SConnection connection, std::wstring sKnownHosts, FAskHostKey fnAskHostKey,
                             SClientTimes times)
    : m_connection(std::move(connection))
{
    if (FMakeTransport* pMake = TransportEntry(m_sLoadError))
        m_pTransport.reset(pMake(m_connection, sKnownHosts, fnAskHostKey, times));
}

CRemoteClient::~CRemoteClient() = default;

SResult CRemoteClient::List(const std::wstring& sFolder, std::vector<SListedEntry>& aEntries,
                            std::vector<std::pair<std::wstring, std::wstring>>& aRefused)
{
    if (!m_pTransport)
        return {false, m_sLoadError, true};
    return m_pTransport->List(sFolder, aEntries, aRefused);
}

SResult CRemoteClient::MakeFolder(const std::wstring& sFolder)
{
    if (!m_pTransport)
        return {false, m_sLoadError, true};
    return m_pTransport->MakeFolder(sFolder);
}

SResult CRemoteClient::Upload(const std::wstring& sLocal, const std::wstring& sRemote)
{
    if (!m_pTransport)
        return {false, m_sLoadError, true};
    return m_pTransport->Upload(sLocal, sRemote);
}

SResult CRemoteClient::Download(const std::wstring& sRemote, const FReceive& fnReceive)
{
    if (!m_pTransport)
        return {false, m_sLoadError, true};
    return m_pTransport->Download(sRemote, fnReceive);
}

void CRemoteClient::RequestStop()
{
    if (m_pTransport)
        m_pTransport->RequestStop();
}

} // namespace QM::Wanderbox
