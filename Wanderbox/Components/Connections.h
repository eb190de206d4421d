#pragma once
// The remote-folder connections the user defines on the page "IDE/Explorer", kept in the
// settings store under the component's own key, one subkey per connection in the list's order.
// Passwords (and key passphrases) go to the secret store only.

#include <string>
#include <vector>

namespace QM::SDK
{
class IQMRegistryManager;
}

namespace QM::Wanderbox
{

enum class EProtocol
{
    Ftp,  // plain FTP
    Ftps, // FTP with explicit TLS (AUTH TLS), the certificate checked against the system's store
    Sftp, // SFTP over SSH, the host key checked against ~/.ssh/known_hosts
};

// The protocol's name on the page and in the store ("FTP", "FTPS", "SFTP"), and back (FTP for
// anything else).
std::wstring ProtocolName(EProtocol eProtocol);
EProtocol ProtocolFromName(const std::wstring& sName);
// 21 for FTP and FTPS, 22 for SFTP.
int DefaultPort(EProtocol eProtocol);

struct SConnection
{
    std::wstring sName;
    EProtocol eProtocol = EProtocol::Ftp;
    std::wstring sHost;
    int nPort = 0; // 0: the protocol's port
    std::wstring sUser;
    // The password, or the key file's passphrase for SFTP with a key file. Never logged.
    std::wstring sPassword;
    std::wstring sKeyFile; // SFTP: a private key to log in with instead of the password
    std::wstring sBaseFolder;
    bool bActiveMode = false; // FTP: the server connects back (PORT) instead of passive mode
    // False: the password is never stored; it is asked for when the connection is first used
    // and kept in memory for the session only.
    bool bStorePassword = true;

    int Port() const { return nPort > 0 ? nPort : DefaultPort(eProtocol); }
    // The address without credentials, for the log and the messages: "sftp://host:port".
    std::wstring Address() const;
    // Why the connection cannot be used (no host, a bad port); empty when it can.
    std::wstring Unusable() const;
    bool operator==(const SConnection&) const = default;
};

// The name that the connection choices offer for making a new one; never a connection's name.
inline constexpr const wchar_t* kCreateNewName = L"<Create new>";

// Why a name cannot be given to a connection of the list (empty, "<Create new>", taken by
// another one than nSelf); empty when it can.
std::wstring RefusedConnectionName(const std::vector<SConnection>& aList, const std::wstring& sName,
                                   int nSelf = -1);

class CConnectionStore
{
public:
    // The key below the store's root.
    static constexpr const wchar_t* kKey = L"Explorer\\Connections";

    explicit CConnectionStore(QM::SDK::IQMRegistryManager* pStore) : m_pStore(pStore) {}

    std::vector<SConnection> Load() const;
    // Writes the whole list in place of the stored one; a connection that is no longer listed
    // goes with its password. False when a write failed (the failure is logged by the store).
    bool Save(const std::vector<SConnection>& aList) const;

private:
    QM::SDK::IQMRegistryManager* m_pStore;
};

} // namespace QM::Wanderbox
