#pragma once
// SFTP over libssh, in the transfer library beside the transfers over libcurl. libssh signs
// with RSA keys as OpenSSH asks today (rsa-sha2-256 and -512; the SHA-1 "ssh-rsa" signature is
// refused by OpenSSH's servers), and takes ed25519 and ECDSA keys, with or without a
// passphrase. The server's host key is checked against known_hosts in OpenSSH's form before
// anything secret is sent, and the question about an unknown key is asked with no time-out
// running: the connection is made again after the answer if the server has given up waiting.

#include "Wanderbox/Components/RemoteClient.h"

#include <atomic>
#include <memory>

namespace QM::Wanderbox
{

class CSshTransport : public IRemoteTransport
{
public:
    CSshTransport(SConnection connection, std::wstring sKnownHosts, FAskHostKey fnAskHostKey, SClientTimes times);
    ~CSshTransport() override;
    CSshTransport(const CSshTransport&) = delete;
    CSshTransport& operator=(const CSshTransport&) = delete;

    SResult List(const std::wstring& sFolder, std::vector<SListedEntry>& aEntries,
                 std::vector<std::pair<std::wstring, std::wstring>>& aRefused) override;
    SResult MakeFolder(const std::wstring& sFolder) override;
    SResult Upload(const std::wstring& sLocal, const std::wstring& sRemote) override;
    SResult Download(const std::wstring& sRemote, const FReceive& fnReceive) override;
    void RequestStop() override { m_bStop = true; }

private:
    struct SSession;
    // Connects and logs in when there is no usable session; the failure otherwise.
    SResult Connect();
    SResult ConnectOnce(bool& bAsked);
    SResult CheckHostKey(bool& bAsked);
    SResult LogIn();
    // The failure of the last SFTP request on the path, in words; bConnection when the session
    // itself is gone (the next request connects again).
    SResult Failure(const std::wstring& sWhat, const std::wstring& sPath);
    SResult Logged(const std::wstring& sWhat, const std::wstring& sPath, SResult result);
    bool IsFolder(const std::string& sPath);

    SConnection m_connection;
    std::wstring m_sKnownHosts;
    FAskHostKey m_fnAskHostKey;
    SClientTimes m_times;
    std::unique_ptr<SSession> m_pSession;
    // The key the user accepted for this client, which a connection made again after the
    // question must show, also where known_hosts could not be written.
    std::string m_acceptedKey;
    std::atomic<bool> m_bStop{false};
};

} // namespace QM::Wanderbox
