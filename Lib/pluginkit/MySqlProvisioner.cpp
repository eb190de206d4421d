#include "Lib/pluginkit/MySqlProvisioner.h"

#include "Lib/pluginkit/MySqlModule.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/SqlSplitter.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Library.h"
#include "Win/Thread.h"

#include <algorithm>

namespace QM::PluginKit
{

namespace
{

// What one batch of the import holds at most.
constexpr std::size_t kBatchBytes = 1u << 20;
// What is read of the dump at a time.
constexpr std::size_t kReadBytes = 1u << 20;

constexpr unsigned kDatabaseExists = 1007;

MySql::CreateSessionFn* SessionFactory(std::string& sError)
{
    static std::string s_sError;
    static MySql::CreateSessionFn* const s_pfnCreate = reinterpret_cast<MySql::CreateSessionFn*>(
        Win::LoadLayerModuleEntry(MySql::kModuleName, MySql::kCreateSessionEntry, "MySQL client", s_sError));
    sError = s_sError;
    return s_pfnCreate;
}

// A copy of a password that is wiped when it goes.
struct SWiped
{
    std::string s;
    ~SWiped() { std::fill(s.begin(), s.end(), '\0'); }
};

} // namespace

std::string QuoteIdentifier(std::string_view sName)
{
    std::string s = "`";
    for (const char c : sName)
    {
        s += c;
        if (c == '`')
            s += '`';
    }
    return s + "`";
}

std::string QuoteGrantDatabase(std::string_view sName)
{
    std::string sEscaped;
    for (const char c : sName)
    {
        if (c == '_' || c == '%' || c == '\\')
            sEscaped += '\\';
        sEscaped += c;
    }
    return QuoteIdentifier(sEscaped);
}

CMySqlProvisioner::CMySqlProvisioner(SMySqlTexts texts) : m_texts(std::move(texts)) {}

CMySqlProvisioner::~CMySqlProvisioner()
{
    Close();
}

void CMySqlProvisioner::Fail(const std::wstring& sText, const std::string& sServerError, int nLine) const
{
    const std::wstring sMessage = sText + Win::FromUtf8(sServerError);
    if (m_texts.fnRaise)
        m_texts.fnRaise(sMessage, nLine, __FILE__);
    throw CPluginException(sMessage, nLine, __FILE__);
}

MySql::ISession& CMySqlProvisioner::Session() const
{
    if (!m_pSession)
        Fail(m_texts.sConnectFailed, "not connected", __LINE__);
    return *m_pSession;
}

void CMySqlProvisioner::Connect(const std::wstring& sHost, unsigned nPort, const std::wstring& sUser,
                                const std::wstring& sPassword, const std::wstring& sSocket)
{
    Close();
    std::string sError;
    MySql::CreateSessionFn* pfnCreate = SessionFactory(sError);
    if (!pfnCreate)
        Fail(m_texts.sConnectFailed, sError, __LINE__);
    std::unique_ptr<MySql::ISession> pSession(pfnCreate());
    MySql::SConnect connect;
    connect.sHost = Win::ToUtf8(sHost);
    connect.nPort = nPort;
    connect.sSocket = Win::ToUtf8(sSocket);
    connect.sUser = Win::ToUtf8(sUser);
    SWiped password{Win::ToUtf8(sPassword)};
    connect.sPassword = password.s;
    const MySql::SError error = pSession->Connect(connect);
    std::fill(connect.sPassword.begin(), connect.sPassword.end(), '\0');
    if (error.Failed())
        Fail(m_texts.sConnectFailed, error.sText, __LINE__);
    m_pSession = std::move(pSession);
}

bool CMySqlProvisioner::IsEncrypted() const
{
    return m_pSession && m_pSession->IsEncrypted();
}

void CMySqlProvisioner::Close()
{
    if (m_pSession)
        m_pSession->Close();
    m_pSession.reset();
}

std::string CMySqlProvisioner::Account(const std::wstring& sUser, const std::wstring& sHost) const
{
    MySql::ISession& session = Session();
    return session.QuoteString(Win::ToUtf8(sUser)) + "@" + session.QuoteString(Win::ToUtf8(sHost));
}

bool CMySqlProvisioner::CreateUser(const std::wstring& sUser, const std::wstring& sHost,
                                   const std::wstring& sPassword)
{
    MySql::ISession& session = Session();
    SWiped statement{"CREATE USER IF NOT EXISTS " + Account(sUser, sHost)};
    if (!sPassword.empty())
    {
        SWiped password{Win::ToUtf8(sPassword)};
        statement.s += " IDENTIFIED BY " + session.QuoteString(password.s);
    }
    const MySql::SError error = session.Run({statement.s});
    if (error.Failed())
        Fail(m_texts.sCreateUserFailed, error.sText, __LINE__);
    // An existing user leaves the note 1973 ("it already exists"); other notes may come either way.
    std::vector<std::string> aWarnings;
    if (session.Query("SHOW WARNINGS", aWarnings).Failed())
        return false;
    for (const std::string& sRow : aWarnings)
        if (sRow.find("\t1973\t") != std::string::npos)
            return false;
    return true;
}

void CMySqlProvisioner::DropUser(const std::wstring& sUser, const std::wstring& sHost)
{
    const MySql::SError error = Session().Run({"DROP USER IF EXISTS " + Account(sUser, sHost)});
    if (error.Failed())
        Fail(m_texts.sDropFailed, error.sText, __LINE__);
}

void CMySqlProvisioner::Grant(const std::wstring& sDatabase, const std::wstring& sUser, const std::wstring& sHost)
{
    MySql::ISession& session = Session();
    const MySql::SError error = session.Run(
        {"GRANT ALL PRIVILEGES ON " + QuoteGrantDatabase(Win::ToUtf8(sDatabase)) + ".* TO " + Account(sUser, sHost)});
    if (error.Failed())
        Fail(m_texts.sGrantFailed, error.sText, __LINE__);
}

bool CMySqlProvisioner::CreateDatabase(const std::wstring& sDatabase)
{
    const MySql::SError error = Session().Run({"CREATE DATABASE " + QuoteIdentifier(Win::ToUtf8(sDatabase)) +
                                               " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"});
    if (error.Failed() && error.nNumber != kDatabaseExists)
        Fail(m_texts.sCreateDatabaseFailed, error.sText, __LINE__);
    return !error.Failed();
}

void CMySqlProvisioner::DropDatabase(const std::wstring& sDatabase)
{
    const MySql::SError error =
        Session().Run({"DROP DATABASE IF EXISTS " + QuoteIdentifier(Win::ToUtf8(sDatabase))});
    if (error.Failed())
        Fail(m_texts.sDropFailed, error.sText, __LINE__);
}

void CMySqlProvisioner::SelectDatabase(const std::wstring& sDatabase)
{
    const MySql::SError error = Session().SelectDatabase(Win::ToUtf8(sDatabase));
    if (error.Failed())
        Fail(m_texts.sSelectDatabaseFailed, error.sText, __LINE__);
}

void CMySqlProvisioner::ImportSql(const std::wstring& sPath, const std::vector<unsigned>& aTolerated,
                                  const std::optional<std::wstring>& tablePrefix, const Win::CStopFlag* pStop)
{
    MySql::ISession& session = Session();
    Win::CFile file;
    try
    {
        file.Open(sPath, Win::CFile::EMode::Read);
    }
    catch (const Win::CFileError&)
    {
        Fail(m_texts.sCannotOpenDump, std::string(), __LINE__);
    }
    std::vector<std::string> aBatch;
    std::size_t nBatchBytes = 0;
    const auto check = [&](const MySql::SError& error)
    {
        if (error.Failed() && std::find(aTolerated.begin(), aTolerated.end(), error.nNumber) == aTolerated.end())
            Fail(m_texts.sImportFailed, error.sText, __LINE__);
    };
    const auto checkStop = [&]
    {
        if (pStop && pStop->IsSet())
            Fail(L"Cancelled", std::string(), __LINE__);
    };
    const auto sendBatch = [&]
    {
        checkStop();
        std::size_t nFailed = 0;
        const MySql::SError error = session.Run(aBatch, &nFailed);
        check(error);
        // The batch stopped at a tolerated statement; the rest of it goes one statement at a time,
        // so that a dump run again over its own rows (every insert a duplicate) sends each
        // statement once rather than the batch's rest after every one.
        if (error.Failed())
            for (std::size_t n = nFailed + 1; n < aBatch.size(); ++n)
            {
                checkStop();
                check(session.Run({aBatch[n]}));
            }
        aBatch.clear();
        nBatchBytes = 0;
    };
    CSqlSplitter splitter(
        [&](std::string&& sStatement)
        {
            if (nBatchBytes > 0 && nBatchBytes + sStatement.size() > kBatchBytes)
                sendBatch();
            nBatchBytes += sStatement.size() + 2;
            aBatch.push_back(std::move(sStatement));
        });
    if (tablePrefix)
        splitter.SubstituteTablePrefix(Win::ToUtf8(*tablePrefix));
    const auto checkPrefix = [&]
    {
        if (splitter.Refused())
            Fail(m_texts.sImportFailed, "the table prefix holds characters a name outside backticks cannot hold",
                 __LINE__);
    };
    std::string buffer(kReadBytes, '\0');
    for (;;)
    {
        std::size_t nRead = 0;
        try
        {
            nRead = file.Read(buffer.data(), buffer.size());
        }
        catch (const Win::CFileError&)
        {
            Fail(m_texts.sCannotOpenDump, std::string(), __LINE__);
        }
        if (nRead == 0)
            break;
        splitter.Feed(std::string_view(buffer.data(), nRead));
        checkPrefix();
    }
    splitter.Finish();
    checkPrefix();
    sendBatch();
}

} // namespace QM::PluginKit
