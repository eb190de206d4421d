#include "Wanderbox/Components/CurlTransport.h"

#include "Logger/Logger.h"
#include "Wanderbox/Components/SshTransport.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace QM::Wanderbox
{

namespace
{

// libcurl's global set-up is not safe to run on two threads at once: it runs once, on whichever
// thread makes the first client.
void InitCurlOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A list of commands for curl, freed with it.
class CCommands
{
public:
    CCommands() = default;
    CCommands(const CCommands&) = delete;
    CCommands& operator=(const CCommands&) = delete;
    ~CCommands() { curl_slist_free_all(m_pList); }
    void Add(const std::string& sCommand) { m_pList = curl_slist_append(m_pList, sCommand.c_str()); }
    curl_slist* Get() const { return m_pList; }

private:
    curl_slist* m_pList = nullptr;
};

std::size_t AppendBytes(char* pData, std::size_t nSize, std::size_t nCount, void* pOut)
{
    static_cast<std::string*>(pOut)->append(pData, nSize * nCount);
    return nSize * nCount;
}

// A piece of a download for the caller's receiver; a refused piece makes curl end the transfer
// with a write error.
std::size_t HandOn(char* pData, std::size_t nSize, std::size_t nCount, void* pReceive)
{
    try
    {
        return (*static_cast<const FReceive*>(pReceive))(std::string_view(pData, nSize * nCount)) ? nSize * nCount : 0;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

std::size_t ReadFromFile(char* pData, std::size_t nSize, std::size_t nCount, void* pFile)
{
    try
    {
        return static_cast<Win::CFile*>(pFile)->Read(pData, nSize * nCount);
    }
    catch (const std::exception&)
    {
        return CURL_READFUNC_ABORT;
    }
}

} // namespace

struct CCurlTransport::SCurl
{
    CURL* pEasy = nullptr;
    char szError[CURL_ERROR_SIZE] = {};
    ~SCurl()
    {
        if (pEasy)
            curl_easy_cleanup(pEasy);
    }
};

struct SCurlCallbacks
{
    // Keeps the server's last answer for the reason of a failure. What we send is never kept:
    // it holds the password.
    static int OnDebug(CURL*, curl_infotype eType, char* pData, std::size_t nSize, void* pClient)
    {
        if (eType != CURLINFO_HEADER_IN)
            return 0;
        std::string sLine(pData, nSize);
        while (!sLine.empty() && (sLine.back() == '\n' || sLine.back() == '\r'))
            sLine.pop_back();
        if (!sLine.empty())
            static_cast<CCurlTransport*>(pClient)->m_sLastResponse = sLine;
        return 0;
    }

    static int OnProgress(void* pClient, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<CCurlTransport*>(pClient)->m_bStop ? 1 : 0;
    }
};

CCurlTransport::CCurlTransport(SConnection connection, SClientTimes times)
    : m_connection(std::move(connection)), m_times(times), m_pCurl(std::make_unique<SCurl>())
{
    InitCurlOnce();
    m_pCurl->pEasy = curl_easy_init();
}

CCurlTransport::~CCurlTransport() = default;

std::string CCurlTransport::Url(const std::wstring& sPath) const
{
    std::string sHost = Win::ToUtf8(m_connection.sHost);
    if (sHost.find(':') != std::string::npos)
        sHost = "[" + sHost + "]";
    const std::string sStart = "ftp://" + sHost + ":" + std::to_string(m_connection.Port());
    // "%2F" starts an FTP path at the server's root rather than in the login folder.
    std::wstring sRest = sPath;
    while (!sRest.empty() && sRest.front() == L'/')
        sRest.erase(0, 1);
    return sStart + "/%2F" + (sRest.empty() ? std::string("/") : "/" + EncodeUrlPath(sRest));
}

void CCurlTransport::Prepare(const std::wstring& sPath)
{
    CURL* h = m_pCurl->pEasy;
    // The options go back to their defaults; the open connection stays for the next request.
    curl_easy_reset(h);
    m_pCurl->szError[0] = 0;
    m_sLastResponse.clear();
    const std::string sUrl = Url(sPath);
    curl_easy_setopt(h, CURLOPT_URL, sUrl.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_pCurl->szError);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_times.nConnectMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_times.nStallSeconds);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &SCurlCallbacks::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &SCurlCallbacks::OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    const std::string sUser = Win::ToUtf8(m_connection.sUser);
    curl_easy_setopt(h, CURLOPT_USERNAME, sUser.c_str());
    const std::string sSecret = Win::ToUtf8(m_connection.sPassword);
    curl_easy_setopt(h, CURLOPT_PASSWORD, sSecret.c_str());
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_times.nStallSeconds);
    if (m_connection.bActiveMode)
        curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
    if (m_connection.eProtocol == EProtocol::Ftps)
    {
        // Explicit TLS on the FTP port, for the commands and the data; the certificate and
        // the host name are checked against the system's store (curl's defaults, kept).
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    }
}

SResult CCurlTransport::Perform(const std::wstring& sWhat, const std::wstring& sPath)
{
    const CURLcode eCode = curl_easy_perform(m_pCurl->pEasy);
    if (eCode == CURLE_OK)
        return {};
    std::wstring sReason;
    if (eCode == CURLE_ABORTED_BY_CALLBACK && m_bStop)
        sReason = L"stopped";
    else
    {
        sReason = Win::FromUtf8(m_pCurl->szError[0] ? m_pCurl->szError : curl_easy_strerror(eCode));
        if (eCode == CURLE_LOGIN_DENIED)
            sReason = L"the server refused the login (" + sReason + L")";
        else if (eCode == CURLE_OPERATION_TIMEDOUT)
            sReason = L"no answer in time (" + sReason + L")";
        if (!m_sLastResponse.empty())
            sReason += L"; the server said: " + Win::FromUtf8(m_sLastResponse);
    }
    QM::Log::CMessageWriter(__FILE__, __LINE__,
                            L"Remote folder: cannot " + sWhat + L" " + m_connection.Address() + sPath + L": " + sReason);
    SResult result = SResult::Failed(sReason);
    switch (eCode)
    {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_ABORTED_BY_CALLBACK:
        result.bConnection = true;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        result.bConnection = true;
        break;
    default:
        break;
    }
    return result;
}

SResult CCurlTransport::ListOnce(const std::wstring& sFolder, bool bMachine, std::string& bytes)
{
    Prepare(WithSlash(sFolder));
    bytes.clear();
    curl_easy_setopt(m_pCurl->pEasy, CURLOPT_WRITEFUNCTION, &AppendBytes);
    curl_easy_setopt(m_pCurl->pEasy, CURLOPT_WRITEDATA, &bytes);
    if (bMachine)
        curl_easy_setopt(m_pCurl->pEasy, CURLOPT_CUSTOMREQUEST, "MLSD");
    return Perform(L"list", WithSlash(sFolder));
}

SResult CCurlTransport::List(const std::wstring& sFolder, std::vector<SListedEntry>& aEntries,
                            std::vector<std::pair<std::wstring, std::wstring>>& aRefused)
{
    if (std::wstring sWhy = RefusedSentPath(sFolder); !sWhy.empty())
        return SResult::Failed(sWhy);
    std::string bytes;
    SResult result;
    bool bMachine = !m_bNoMachineListing;
    if (bMachine)
    {
        result = ListOnce(sFolder, true, bytes);
        long nCode = 0;
        curl_easy_getinfo(m_pCurl->pEasy, CURLINFO_RESPONSE_CODE, &nCode);
        // A server that does not know MLSD answers 500 to 504: it lists the Unix way.
        if (!result.bOk && nCode >= 500 && nCode <= 504)
        {
            m_bNoMachineListing = true;
            bMachine = false;
        }
    }
    if (!bMachine)
        result = ListOnce(sFolder, false, bytes);
    if (!result.bOk)
        return result;
    aEntries.clear();
    for (SListedEntry& entry : bMachine ? ParseMachineListing(bytes) : ParseUnixListing(bytes))
    {
        if (std::wstring sWhy = RefusedListedName(entry.sName); !sWhy.empty())
            aRefused.emplace_back(entry.sName, sWhy);
        else
            aEntries.push_back(std::move(entry));
    }
    return {};
}

SResult CCurlTransport::MakeFolder(const std::wstring& sFolder)
{
    if (std::wstring sWhy = RefusedSentPath(sFolder); !sWhy.empty())
        return SResult::Failed(sWhy);
    CCommands commands;
    // "*": a folder that exists already fails to be made, and that is no failure.
    for (const std::wstring& sPart : FoldersOf(sFolder))
        commands.Add("*MKD " + Win::ToUtf8(sPart));
    commands.Add("CWD " + Win::ToUtf8(WithSlash(sFolder)));
    Prepare(L"/");
    curl_easy_setopt(m_pCurl->pEasy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_pCurl->pEasy, CURLOPT_QUOTE, commands.Get());
    return Perform(L"make the folder", sFolder);
}

void CCurlTransport::RemoveQuietly(const std::wstring& sPath)
{
    CCommands commands;
    commands.Add("*DELE " + Win::ToUtf8(sPath));
    Prepare(L"/");
    curl_easy_setopt(m_pCurl->pEasy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_pCurl->pEasy, CURLOPT_QUOTE, commands.Get());
    curl_easy_perform(m_pCurl->pEasy);
}

SResult CCurlTransport::Upload(const std::wstring& sLocal, const std::wstring& sRemote)
{
    if (std::wstring sWhy = RefusedSentPath(sRemote); !sWhy.empty())
        return SResult::Failed(sWhy);
    if (NameOf(sRemote).empty() || sRemote.back() == L'/')
        return SResult::Failed(L"the remote path names no file");
    Win::CFile file;
    std::uint64_t nSize = 0;
    try
    {
        file.Open(sLocal, Win::CFile::EMode::Read);
        nSize = file.GetLength();
    }
    catch (const std::exception& e)
    {
        return SResult::Failed(L"the file cannot be read: " + Win::FromUtf8(e.what()));
    }
    // The bytes go under a name of their own first, so that a transfer that breaks off leaves
    // the old file whole; the rename puts the new one in its place.
    const std::wstring sTemporary = TemporaryNameBeside(sRemote);
    CCommands after;
    after.Add("RNFR " + Win::ToUtf8(sTemporary));
    after.Add("RNTO " + Win::ToUtf8(sRemote));
    Prepare(sTemporary);
    CURL* h = m_pCurl->pEasy;
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(h, CURLOPT_READDATA, &file);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(nSize));
    curl_easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, after.Get());
    SResult result = Perform(L"upload to", sRemote);
    if (!result.bOk)
        RemoveQuietly(sTemporary);
    return result;
}

SResult CCurlTransport::Download(const std::wstring& sRemote, const FReceive& fnReceive)
{
    if (std::wstring sWhy = RefusedSentPath(sRemote); !sWhy.empty())
        return SResult::Failed(sWhy);
    Prepare(sRemote);
    curl_easy_setopt(m_pCurl->pEasy, CURLOPT_WRITEFUNCTION, &HandOn);
    curl_easy_setopt(m_pCurl->pEasy, CURLOPT_WRITEDATA, &fnReceive);
    return Perform(L"download", sRemote);
}

} // namespace QM::Wanderbox

extern "C" __attribute__((visibility("default"))) QM::Wanderbox::IRemoteTransport*
QmWanderboxMakeTransport(const QM::Wanderbox::SConnection& connection, const std::wstring& sKnownHosts,
                         const QM::Wanderbox::FAskHostKey& fnAskHostKey, const QM::Wanderbox::SClientTimes& times)
{
    if (connection.eProtocol == QM::Wanderbox::EProtocol::Sftp)
        return new QM::Wanderbox::CSshTransport(connection, sKnownHosts, fnAskHostKey, times);
    return new QM::Wanderbox::CCurlTransport(connection, times);
}
