#pragma once
// The remote client's work over FTP and FTPS through libcurl, in a library of its own
// (libqm_wanderbox_curl.so, which holds SFTP over libssh too) that is loaded with the first
// connection: a start that transfers nothing does not load libcurl and what it brings
// (Kerberos, GSSAPI, LDAP).

#include "Wanderbox/Components/RemoteClient.h"

#include <atomic>

namespace QM::Wanderbox
{

class CCurlTransport : public IRemoteTransport
{
public:
    CCurlTransport(SConnection connection, SClientTimes times);
    ~CCurlTransport() override;
    CCurlTransport(const CCurlTransport&) = delete;
    CCurlTransport& operator=(const CCurlTransport&) = delete;

    // The entries of the remote folder, in the server's order. Names the server should not
    // have listed are kept out and named in aRefused (name, reason).
    SResult List(const std::wstring& sFolder, std::vector<SListedEntry>& aEntries,
                 std::vector<std::pair<std::wstring, std::wstring>>& aRefused) override;
    // Makes the folder and those above it that are missing; fails when it is not there after.
    SResult MakeFolder(const std::wstring& sFolder) override;
    // Sends the local file to a temporary name beside the remote path, making missing folders,
    // and renames it over the remote path. A failure leaves the remote path as it was.
    SResult Upload(const std::wstring& sLocal, const std::wstring& sRemote) override;
    // The bytes of the remote file, piece by piece.
    SResult Download(const std::wstring& sRemote, const FReceive& fnReceive) override;

    // Set from any thread: the request under way ends soon with a failure.
    void RequestStop() override { m_bStop = true; }

private:
    struct SCurl;
    void Prepare(const std::wstring& sPath);
    SResult Perform(const std::wstring& sWhat, const std::wstring& sPath);
    std::string Url(const std::wstring& sPath) const;
    SResult ListOnce(const std::wstring& sFolder, bool bMachine, std::string& bytes);
    void RemoveQuietly(const std::wstring& sPath);

    friend struct SCurlCallbacks;

    SConnection m_connection;
    SClientTimes m_times;
    std::unique_ptr<SCurl> m_pCurl;
    std::atomic<bool> m_bStop{false};
    bool m_bNoMachineListing = false;
    std::string m_sLastResponse;
};

} // namespace QM::Wanderbox
