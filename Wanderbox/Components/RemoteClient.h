#pragma once
// One connection to a server (FTP, FTPS or SFTP) over libcurl, kept open across the requests of
// one transfer list: listing a folder, making folders, sending a file under a temporary name and
// renaming it over the target, fetching a file. Used by one thread at a time.

#include "Wanderbox/Components/Connections.h"
#include "Wanderbox/Components/RemotePaths.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::Wanderbox
{

// What one request came to: done, or the reason it failed in words a user can act on, with the
// server's own answer where it gave one. Never holds a password.
struct SResult
{
    bool bOk = true;
    std::wstring sReason;
    // The failure is the connection's (no server, the login or the host key refused): the
    // requests that would follow on it fail the same way.
    bool bConnection = false;

    static SResult Failed(std::wstring sReason) { return {false, std::move(sReason), false}; }
};

// Asked when an SFTP server shows a host key that known_hosts does not hold: the address and
// the key's fingerprint; true keeps the key (it is added to known_hosts) and connects.
using FAskHostKey = std::function<bool(const std::wstring& sAddress, const std::wstring& sFingerprint)>;

// Takes the next piece of a download as it arrives; false ends the download with a failure (the
// piece could not be kept).
using FReceive = std::function<bool(std::string_view bytes)>;

struct SClientTimes
{
    long nConnectMs = 20000;  // connecting, logging in included
    long nStallSeconds = 30; // a transfer that moves no byte for this long ends
};

// What a connection does, behind CRemoteClient: made by the transfer library.
class IRemoteTransport
{
public:
    virtual ~IRemoteTransport() = default;
    virtual SResult List(const std::wstring& sFolder, std::vector<SListedEntry>& aEntries,
                         std::vector<std::pair<std::wstring, std::wstring>>& aRefused) = 0;
    virtual SResult MakeFolder(const std::wstring& sFolder) = 0;
    virtual SResult Upload(const std::wstring& sLocal, const std::wstring& sRemote) = 0;
    virtual SResult Download(const std::wstring& sRemote, const FReceive& fnReceive) = 0;
    virtual void RequestStop() = 0;
};

// The transfer library's entry, beside the program.
using FMakeTransport = IRemoteTransport*(const SConnection& connection, const std::wstring& sKnownHosts,
                                         const FAskHostKey& fnAskHostKey, const SClientTimes& times);
inline constexpr const char* kMakeTransport = "QmWanderboxMakeTransport";
inline constexpr const wchar_t* kTransportLibrary = L"libqm_wanderbox_curl.so";

class CRemoteClient
{
public:
    // Loads the transfer library at the first connection; when it cannot be loaded every
    // request fails and says why.
    CRemoteClient(SConnection connection, std::wstring sKnownHosts, FAskHostKey fnAskHostKey,
                  SClientTimes times = {});
    ~CRemoteClient();
    CRemoteClient(const CRemoteClient&) = delete;
    CRemoteClient& operator=(const CRemoteClient&) = delete;

    // The entries of the remote folder, in the server's order. Names the server should not
    // have listed are kept out and named in aRefused (name, reason).
    SResult List(const std::wstring& sFolder, std::vector<SListedEntry>& aEntries,
                 std::vector<std::pair<std::wstring, std::wstring>>& aRefused);
    // Makes the folder and those above it that are missing; fails when it is not there after.
    SResult MakeFolder(const std::wstring& sFolder);
    // Sends the local file to a temporary name beside the remote path, making missing folders,
    // and renames it over the remote path. A failure leaves the remote path as it was.
    SResult Upload(const std::wstring& sLocal, const std::wstring& sRemote);
    // The bytes of the remote file, handed to fnReceive piece by piece as they arrive, so that a
    // large file is never held whole.
    SResult Download(const std::wstring& sRemote, const FReceive& fnReceive);
    // Set from any thread: the request under way ends soon with a failure.
    void RequestStop();

    const SConnection& Connection() const { return m_connection; }

private:
    SConnection m_connection;
    std::unique_ptr<IRemoteTransport> m_pTransport;
    std::wstring m_sLoadError;
};

} // namespace QM::Wanderbox
