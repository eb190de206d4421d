#include "Wanderbox/Components/SshTransport.h"

#include "Lib/helpers/Base64.h"
#include "Logger/Logger.h"
#include "Wanderbox/Components/KnownHosts.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>

#include <mutex>

namespace QM::Wanderbox
{

namespace
{

constexpr std::size_t kPiece = 64 * 1024;

std::string U8(const std::wstring& sText)
{
    return Win::ToUtf8(sText);
}

// The methods the server offers, for a refusal's reason.
std::wstring MethodNames(int nMethods)
{
    std::wstring sNames;
    const auto add = [&](int nMethod, const wchar_t* pszName)
    {
        if (nMethods & nMethod)
            sNames += (sNames.empty() ? L"" : L", ") + std::wstring(pszName);
    };
    add(SSH_AUTH_METHOD_PUBLICKEY, L"keys");
    add(SSH_AUTH_METHOD_PASSWORD, L"passwords");
    add(SSH_AUTH_METHOD_INTERACTIVE, L"keyboard-interactive");
    add(SSH_AUTH_METHOD_GSSAPI_MIC, L"GSSAPI");
    add(SSH_AUTH_METHOD_HOSTBASED, L"host-based");
    return sNames.empty() ? L"nothing this program offers" : sNames;
}

std::wstring SftpErrorText(int nCode)
{
    switch (nCode)
    {
    case SSH_FX_EOF:
        return L"the file ended early";
    case SSH_FX_NO_SUCH_FILE:
        return L"no such file or folder";
    case SSH_FX_PERMISSION_DENIED:
        return L"permission denied";
    case SSH_FX_OP_UNSUPPORTED:
        return L"the server does not support it";
    case SSH_FX_FILE_ALREADY_EXISTS:
        return L"the name is taken";
    default:
        return L"the server refused it";
    }
}

} // namespace

struct CSshTransport::SSession
{
    ssh_session ssh = nullptr;
    sftp_session sftp = nullptr;
    ~SSession()
    {
        if (sftp)
            sftp_free(sftp);
        if (ssh)
        {
            ssh_disconnect(ssh);
            ssh_free(ssh);
        }
    }
    std::wstring Error() const { return Win::FromUtf8(ssh_get_error(ssh)); }
};

CSshTransport::CSshTransport(SConnection connection, std::wstring sKnownHosts, FAskHostKey fnAskHostKey,
                             SClientTimes times)
    : m_connection(std::move(connection)), m_sKnownHosts(std::move(sKnownHosts)),
      m_fnAskHostKey(std::move(fnAskHostKey)), m_times(times)
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { ssh_init(); });
}

CSshTransport::~CSshTransport() = default;

SResult CSshTransport::Connect()
{
    if (m_bStop)
        return {false, L"stopped", true};
    if (m_pSession && ssh_is_connected(m_pSession->ssh))
        return {};
    m_pSession.reset();
    bool bAsked = false;
    SResult result = ConnectOnce(bAsked);
    if (result.bOk && bAsked)
    {
        // The user may have read the question longer than the server waits for a login: the
        // connection is made again, and must show the key just accepted.
        m_pSession.reset();
        result = ConnectOnce(bAsked);
    }
    if (!result.bOk)
    {
        m_pSession.reset();
        result.bConnection = true;
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Remote folder: cannot connect to " + m_connection.Address() + L": " + result.sReason);
    }
    return result;
}

SResult CSshTransport::ConnectOnce(bool& bAsked)
{
    m_pSession = std::make_unique<SSession>();
    ssh_session ssh = m_pSession->ssh = ssh_new();
    if (!ssh)
        return SResult::Failed(L"no SSH session could be made");
    const std::string sHost = U8(m_connection.sHost);
    const std::string sUser = U8(m_connection.sUser);
    const std::string sKnownHosts = Win::ToOsPath(m_sKnownHosts);
    const int nPort = m_connection.Port();
    // The connection is the one the settings describe, whatever ~/.ssh/config says.
    bool bNoConfig = false;
    long nSeconds = m_times.nConnectMs / 1000;
    long nMicroseconds = (m_times.nConnectMs % 1000) * 1000;
    ssh_options_set(ssh, SSH_OPTIONS_PROCESS_CONFIG, &bNoConfig);
    ssh_options_set(ssh, SSH_OPTIONS_HOST, sHost.c_str());
    ssh_options_set(ssh, SSH_OPTIONS_PORT, &nPort);
    if (!sUser.empty())
        ssh_options_set(ssh, SSH_OPTIONS_USER, sUser.c_str());
    // libssh prefers the host key types known_hosts holds for the server, so that a server with
    // several keys shows the one that is known.
    if (!sKnownHosts.empty())
        ssh_options_set(ssh, SSH_OPTIONS_KNOWNHOSTS, sKnownHosts.c_str());
    ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT, &nSeconds);
    ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT_USEC, &nMicroseconds);
    if (ssh_connect(ssh) != SSH_OK)
        return SResult::Failed(L"cannot connect (" + m_pSession->Error() + L")");
    bAsked = false;
    if (SResult checked = CheckHostKey(bAsked); !checked.bOk || bAsked)
        return checked;
    if (SResult logged = LogIn(); !logged.bOk)
        return logged;
    m_pSession->sftp = sftp_new(ssh);
    if (!m_pSession->sftp || sftp_init(m_pSession->sftp) != SSH_OK)
        return SResult::Failed(L"the server offers no SFTP (" + m_pSession->Error() + L")");
    // From here on the time-out is the one of a transfer that moves nothing.
    nSeconds = m_times.nStallSeconds;
    nMicroseconds = 0;
    ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT, &nSeconds);
    ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT_USEC, &nMicroseconds);
    return {};
}

SResult CSshTransport::CheckHostKey(bool& bAsked)
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(m_pSession->ssh, &key) != SSH_OK || !key)
        return SResult::Failed(L"the server shows no host key");
    char* pszCode = nullptr;
    const int nExported = ssh_pki_export_pubkey_base64(key, &pszCode);
    const std::string sType = ssh_key_type_to_char(ssh_key_type(key)) ? ssh_key_type_to_char(ssh_key_type(key)) : "";
    ssh_key_free(key);
    if (nExported != SSH_OK || !pszCode)
        return SResult::Failed(L"the server's host key cannot be read");
    const std::string blob = QM::Base64::DecodeLenient(Win::FromUtf8(pszCode));
    ssh_string_free_char(pszCode);
    if (!m_acceptedKey.empty() && blob == m_acceptedKey)
        return {};
    const std::string sHost = U8(m_connection.sHost);
    const int nPort = m_connection.Port();
    const std::wstring sFingerprint = KeyFingerprint(blob);
    EHostKeyMatch eMatch = EHostKeyMatch::Unknown;
    try
    {
        eMatch = CheckKnownHosts(m_sKnownHosts, sHost, nPort, sType, blob);
    }
    catch (const std::exception& e)
    {
        return SResult::Failed(L"known_hosts cannot be read: " + Win::FromUtf8(e.what()));
    }
    switch (eMatch)
    {
    case EHostKeyMatch::Known:
        return {};
    case EHostKeyMatch::Changed:
        // Never offered to the user: a changed key is what a man in the middle shows.
        return SResult::Failed(L"the host key of " + m_connection.Address() +
                               L" is not the one known_hosts holds for it (the server now shows " + sFingerprint +
                               L"); the connection is refused");
    case EHostKeyMatch::Revoked:
        return SResult::Failed(L"the host key of " + m_connection.Address() + L" (" + sFingerprint +
                               L") is marked revoked in known_hosts; the connection is refused");
    case EHostKeyMatch::Unknown:
        break;
    }
    if (!m_acceptedKey.empty())
        return SResult::Failed(L"the host key of " + m_connection.Address() +
                               L" changed while it was being accepted; the connection is refused");
    // No time-out runs while the user reads the question: libssh is not waiting for anything.
    bAsked = true;
    if (!m_fnAskHostKey || !m_fnAskHostKey(m_connection.Address(), Win::FromUtf8(sType) + L" " + sFingerprint))
        return SResult::Failed(L"the host key of " + m_connection.Address() + L" (" + sFingerprint +
                               L") is not known and was not accepted");
    m_acceptedKey = blob;
    try
    {
        AddKnownHost(m_sKnownHosts, sHost, nPort, sType, blob);
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Remote folder: the host key of " + m_connection.Address() +
                                    L" was accepted but cannot be kept in known_hosts: " + Win::FromUtf8(e.what()));
    }
    return {};
}

SResult CSshTransport::LogIn()
{
    ssh_session ssh = m_pSession->ssh;
    int nResult = ssh_userauth_none(ssh, nullptr);
    if (nResult == SSH_AUTH_SUCCESS)
        return {};
    if (nResult == SSH_AUTH_ERROR)
        return SResult::Failed(L"the server refused the login (" + m_pSession->Error() + L")");
    const int nMethods = ssh_userauth_list(ssh, nullptr);
    const std::wstring sUser = m_connection.sUser;
    if (!m_connection.sKeyFile.empty())
    {
        if (!(nMethods & SSH_AUTH_METHOD_PUBLICKEY))
            return SResult::Failed(L"the server refused the login: it takes no keys, only " + MethodNames(nMethods));
        const std::string sKeyFile = Win::ToOsPath(m_connection.sKeyFile);
        const std::string sPassphrase = U8(m_connection.sPassword);
        ssh_key key = nullptr;
        if (ssh_pki_import_privkey_file(sKeyFile.c_str(), sPassphrase.empty() ? nullptr : sPassphrase.c_str(), nullptr,
                                        nullptr, &key) != SSH_OK ||
            !key)
        {
            if (!Win::IsFile(m_connection.sKeyFile))
                return SResult::Failed(L"the key file " + m_connection.sKeyFile + L" is not there");
            return SResult::Failed(L"the key file " + m_connection.sKeyFile +
                                   (sPassphrase.empty() ? L" cannot be read: it needs a passphrase, or is no private key"
                                                        : L" cannot be read: the passphrase is wrong, or it is no private key"));
        }
        const std::string sType = ssh_key_type_to_char(ssh_key_type(key)) ? ssh_key_type_to_char(ssh_key_type(key)) : "";
        nResult = ssh_userauth_publickey(ssh, nullptr, key);
        if (nResult == SSH_AUTH_DENIED && ssh_key_type(key) == SSH_KEYTYPE_RSA)
        {
            // libssh signs with rsa-sha2-512 where the server names both SHA-2 forms, and some
            // servers name both but take only rsa-sha2-256: the key is offered once more so.
            ssh_options_set(ssh, SSH_OPTIONS_PUBLICKEY_ACCEPTED_TYPES, "rsa-sha2-256");
            nResult = ssh_userauth_publickey(ssh, nullptr, key);
        }
        ssh_key_free(key);
        if (nResult == SSH_AUTH_SUCCESS)
            return {};
        if (nResult == SSH_AUTH_PARTIAL)
            return SResult::Failed(L"the server refused the login: after the key it asks for more (" +
                                   MethodNames(ssh_userauth_list(ssh, nullptr)) + L")");
        if (nResult == SSH_AUTH_DENIED)
            return SResult::Failed(L"the server refused the login: it does not take the " + Win::FromUtf8(sType) +
                                   L" key " + m_connection.sKeyFile + L" for the user " + sUser +
                                   L" (not among its authorized keys, or a key type it does not accept)");
        return SResult::Failed(L"the server refused the login (" + m_pSession->Error() + L")");
    }
    const std::string sPassword = U8(m_connection.sPassword);
    if (nMethods & SSH_AUTH_METHOD_PASSWORD)
    {
        nResult = ssh_userauth_password(ssh, nullptr, sPassword.c_str());
        if (nResult == SSH_AUTH_SUCCESS)
            return {};
        if (nResult == SSH_AUTH_ERROR)
            return SResult::Failed(L"the server refused the login (" + m_pSession->Error() + L")");
    }
    if (nMethods & SSH_AUTH_METHOD_INTERACTIVE)
    {
        // The password answers each prompt that does not echo; a prompt that does (a one-time
        // code, a question) has no answer here.
        nResult = ssh_userauth_kbdint(ssh, nullptr, nullptr);
        for (int nRound = 0; nResult == SSH_AUTH_INFO && nRound < 8; ++nRound)
        {
            const int nPrompts = ssh_userauth_kbdint_getnprompts(ssh);
            for (int i = 0; i < nPrompts; ++i)
            {
                char cEcho = 0;
                ssh_userauth_kbdint_getprompt(ssh, unsigned(i), &cEcho);
                ssh_userauth_kbdint_setanswer(ssh, unsigned(i), cEcho ? "" : sPassword.c_str());
            }
            nResult = ssh_userauth_kbdint(ssh, nullptr, nullptr);
        }
        if (nResult == SSH_AUTH_SUCCESS)
            return {};
    }
    if (!(nMethods & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE)))
        return SResult::Failed(L"the server refused the login: it takes no passwords, only " + MethodNames(nMethods));
    return SResult::Failed(L"the server refused the login: the password is wrong for the user " + sUser);
}

SResult CSshTransport::Logged(const std::wstring& sWhat, const std::wstring& sPath, SResult result)
{
    if (!result.bOk)
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Remote folder: cannot " + sWhat + L" " + m_connection.Address() + sPath + L": " +
                                    result.sReason);
    return result;
}

SResult CSshTransport::Failure(const std::wstring& sWhat, const std::wstring& sPath)
{
    SResult result;
    result.bOk = false;
    if (m_bStop)
    {
        result.sReason = L"stopped";
        result.bConnection = true;
    }
    else if (!ssh_is_connected(m_pSession->ssh) || ssh_get_error_code(m_pSession->ssh) == SSH_FATAL)
    {
        result.sReason = L"the connection was lost (" + m_pSession->Error() + L")";
        result.bConnection = true;
    }
    else
    {
        const int nCode = m_pSession->sftp ? sftp_get_error(m_pSession->sftp) : SSH_FX_FAILURE;
        result.sReason = SftpErrorText(nCode);
        if (nCode == SSH_FX_CONNECTION_LOST || nCode == SSH_FX_NO_CONNECTION)
            result.bConnection = true;
        else if (nCode == SSH_FX_OK)
        {
            // No answer of the server's own: the session failed under the request (a time-out
            // of a server that stopped answering), and is not used again.
            result.sReason = L"no answer in time, or the connection failed (" + m_pSession->Error() + L")";
            result.bConnection = true;
        }
    }
    Logged(sWhat, sPath, result);
    // A session in an unknown state is not used again: the next request connects afresh.
    if (result.bConnection)
        m_pSession.reset();
    return result;
}

bool CSshTransport::IsFolder(const std::string& sPath)
{
    sftp_attributes pAttributes = sftp_stat(m_pSession->sftp, sPath.c_str());
    if (!pAttributes)
        return false;
    const bool bFolder = pAttributes->type == SSH_FILEXFER_TYPE_DIRECTORY;
    sftp_attributes_free(pAttributes);
    return bFolder;
}

SResult CSshTransport::List(const std::wstring& sFolder, std::vector<SListedEntry>& aEntries,
                            std::vector<std::pair<std::wstring, std::wstring>>& aRefused)
{
    if (std::wstring sWhy = RefusedSentPath(sFolder); !sWhy.empty())
        return SResult::Failed(sWhy);
    if (SResult connected = Connect(); !connected.bOk)
        return connected;
    const std::string sPath = U8(WithSlash(sFolder));
    sftp_dir pDir = sftp_opendir(m_pSession->sftp, sPath.c_str());
    if (!pDir)
        return Failure(L"list", WithSlash(sFolder));
    aEntries.clear();
    while (sftp_attributes pAttributes = sftp_readdir(m_pSession->sftp, pDir))
    {
        const std::string sName = pAttributes->name ? pAttributes->name : "";
        const std::uint8_t nType = pAttributes->type;
        sftp_attributes_free(pAttributes);
        if (sName == "." || sName == "..")
            continue;
        SListedEntry entry{Win::FromUtf8(sName), nType == SSH_FILEXFER_TYPE_DIRECTORY};
        // A link is what it names: a folder when it leads to one.
        if (nType == SSH_FILEXFER_TYPE_SYMLINK)
            entry.bFolder = IsFolder(sPath + sName);
        if (std::wstring sWhy = RefusedListedName(entry.sName); !sWhy.empty())
            aRefused.emplace_back(entry.sName, sWhy);
        else
            aEntries.push_back(std::move(entry));
    }
    const bool bWhole = sftp_dir_eof(pDir);
    sftp_closedir(pDir);
    if (!bWhole)
        return Failure(L"list", WithSlash(sFolder));
    return {};
}

SResult CSshTransport::MakeFolder(const std::wstring& sFolder)
{
    if (std::wstring sWhy = RefusedSentPath(sFolder); !sWhy.empty())
        return SResult::Failed(sWhy);
    if (SResult connected = Connect(); !connected.bOk)
        return connected;
    for (const std::wstring& sPart : FoldersOf(sFolder))
    {
        const std::string sPath = U8(sPart);
        // A folder that is there already fails to be made, and that is no failure.
        if (!IsFolder(sPath))
            sftp_mkdir(m_pSession->sftp, sPath.c_str(), 0755);
    }
    if (!IsFolder(U8(sFolder)))
        return Failure(L"make the folder", sFolder);
    return {};
}

SResult CSshTransport::Upload(const std::wstring& sLocal, const std::wstring& sRemote)
{
    if (std::wstring sWhy = RefusedSentPath(sRemote); !sWhy.empty())
        return SResult::Failed(sWhy);
    if (NameOf(sRemote).empty() || sRemote.back() == L'/')
        return SResult::Failed(L"the remote path names no file");
    Win::CFile file;
    try
    {
        file.Open(sLocal, Win::CFile::EMode::Read);
    }
    catch (const std::exception& e)
    {
        return SResult::Failed(L"the file cannot be read: " + Win::FromUtf8(e.what()));
    }
    if (SResult connected = Connect(); !connected.bOk)
        return connected;
    // The bytes go under a name of their own first, so that a transfer that breaks off leaves
    // the old file whole; the rename puts the new one in its place.
    const std::wstring sTemporary = TemporaryNameBeside(sRemote);
    const std::string sTemp = U8(sTemporary);
    const std::string sTarget = U8(sRemote);
    sftp_file pFile = sftp_open(m_pSession->sftp, sTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!pFile && sftp_get_error(m_pSession->sftp) == SSH_FX_NO_SUCH_FILE)
    {
        if (SResult made = MakeFolder(ParentOf(sRemote)); !made.bOk)
            return made;
        pFile = sftp_open(m_pSession->sftp, sTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!pFile)
        return Failure(L"upload to", sRemote);
    const auto removeTemporary = [&]
    {
        if (m_pSession)
            sftp_unlink(m_pSession->sftp, sTemp.c_str());
    };
    std::string buffer(kPiece, '\0');
    for (;;)
    {
        std::size_t nRead = 0;
        try
        {
            nRead = file.Read(buffer.data(), buffer.size());
        }
        catch (const std::exception& e)
        {
            sftp_close(pFile);
            removeTemporary();
            return Logged(L"upload to", sRemote, SResult::Failed(L"the file cannot be read: " + Win::FromUtf8(e.what())));
        }
        if (nRead == 0)
            break;
        if (m_bStop || sftp_write(pFile, buffer.data(), nRead) != ssize_t(nRead))
        {
            sftp_close(pFile);
            SResult failed = Failure(L"upload to", sRemote);
            removeTemporary();
            return failed;
        }
    }
    if (sftp_close(pFile) != SSH_OK)
    {
        SResult failed = Failure(L"upload to", sRemote);
        removeTemporary();
        return failed;
    }
    if (sftp_rename(m_pSession->sftp, sTemp.c_str(), sTarget.c_str()) != SSH_OK)
    {
        // SFTP's rename does not replace a file (OpenSSH's server keeps to version 3): the bytes
        // are all there, so the old file makes room for them. Asked only when the rename failed,
        // which costs a new file nothing.
        sftp_unlink(m_pSession->sftp, sTarget.c_str());
        if (sftp_rename(m_pSession->sftp, sTemp.c_str(), sTarget.c_str()) != SSH_OK)
        {
            SResult failed = Failure(L"replace", sRemote);
            removeTemporary();
            return failed;
        }
    }
    return {};
}

SResult CSshTransport::Download(const std::wstring& sRemote, const FReceive& fnReceive)
{
    if (std::wstring sWhy = RefusedSentPath(sRemote); !sWhy.empty())
        return SResult::Failed(sWhy);
    if (SResult connected = Connect(); !connected.bOk)
        return connected;
    sftp_file pFile = sftp_open(m_pSession->sftp, U8(sRemote).c_str(), O_RDONLY, 0);
    if (!pFile)
        return Failure(L"download", sRemote);
    std::string buffer(kPiece, '\0');
    for (;;)
    {
        const ssize_t nRead = m_bStop ? -1 : sftp_read(pFile, buffer.data(), buffer.size());
        if (nRead == 0)
            break;
        if (nRead < 0)
        {
            sftp_close(pFile);
            return Failure(L"download", sRemote);
        }
        if (!fnReceive(std::string_view(buffer.data(), std::size_t(nRead))))
        {
            sftp_close(pFile);
            return Logged(L"download", sRemote, SResult::Failed(L"the file cannot be written"));
        }
    }
    sftp_close(pFile);
    return {};
}

} // namespace QM::Wanderbox
