// The MySQL module: one client session over MariaDB's Connector/C (libmariadb), for the
// provisioner. Loaded beside the layer at the first connection, so that a plug-in that never
// sets up a database does not load the client library.
#include "Lib/pluginkit/MySqlModule.h"

#include <mysql.h>

namespace
{

using QM::PluginKit::MySql::SConnect;
using QM::PluginKit::MySql::SError;

class CSession final : public QM::PluginKit::MySql::ISession
{
public:
    ~CSession() override { Close(); }

    SError Connect(const SConnect& connect) override
    {
        Close();
        m_pMySQL = mysql_init(nullptr);
        if (!m_pMySQL)
            return SError{2008, "the client library has no memory for a connection"};
        unsigned nConnect = connect.nConnectTimeoutS, nRead = connect.nReadTimeoutS, nWrite = connect.nWriteTimeoutS;
        mysql_options(m_pMySQL, MYSQL_OPT_CONNECT_TIMEOUT, &nConnect);
        mysql_options(m_pMySQL, MYSQL_OPT_READ_TIMEOUT, &nRead);
        mysql_options(m_pMySQL, MYSQL_OPT_WRITE_TIMEOUT, &nWrite);
        mysql_options(m_pMySQL, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // TLS whenever the server offers it; a server without it is still reached (a local
        // server the wizard names), as the client's own default does with its TLS options off.
        mysql_ssl_set(m_pMySQL, nullptr, nullptr, nullptr, nullptr, "ALL");
        const bool bSocket = !connect.sSocket.empty();
        if (!mysql_real_connect(m_pMySQL, connect.sHost.c_str(), connect.sUser.c_str(), connect.sPassword.c_str(),
                                nullptr, bSocket ? 0 : connect.nPort, bSocket ? connect.sSocket.c_str() : nullptr,
                                CLIENT_MULTI_STATEMENTS))
        {
            SError error = LastError();
            Close();
            return error;
        }
        return {};
    }

    bool IsEncrypted() override { return m_pMySQL && mysql_get_ssl_cipher(m_pMySQL) != nullptr; }

    SError Run(const std::vector<std::string>& aStatements, std::size_t* pFailed) override
    {
        if (!m_pMySQL)
            return SError{2006, "not connected"};
        std::string sBatch;
        for (const std::string& sStatement : aStatements)
        {
            if (!sBatch.empty())
                sBatch += ";\n";
            sBatch += sStatement;
        }
        std::size_t nAt = 0;
        int nStatus = mysql_real_query(m_pMySQL, sBatch.data(), sBatch.size());
        for (;;)
        {
            if (nStatus != 0)
            {
                if (pFailed)
                    *pFailed = nAt;
                SError error = LastError();
                // What the batch left unread is dropped with the connection's state.
                return error;
            }
            if (MYSQL_RES* pResult = mysql_store_result(m_pMySQL))
                mysql_free_result(pResult);
            const int nNext = mysql_next_result(m_pMySQL);
            if (nNext == -1)
                return {};
            ++nAt;
            nStatus = nNext;
        }
    }

    SError Query(const std::string& sStatement, std::vector<std::string>& aRows) override
    {
        aRows.clear();
        if (!m_pMySQL)
            return SError{2006, "not connected"};
        if (mysql_real_query(m_pMySQL, sStatement.data(), sStatement.size()) != 0)
            return LastError();
        MYSQL_RES* pResult = mysql_store_result(m_pMySQL);
        if (!pResult)
            return mysql_field_count(m_pMySQL) == 0 ? SError{} : LastError();
        const unsigned nColumns = mysql_num_fields(pResult);
        while (MYSQL_ROW row = mysql_fetch_row(pResult))
        {
            const unsigned long* pLengths = mysql_fetch_lengths(pResult);
            std::string sRow;
            for (unsigned i = 0; i < nColumns; ++i)
            {
                if (i > 0)
                    sRow += '\t';
                sRow += row[i] ? std::string(row[i], pLengths[i]) : std::string("NULL");
            }
            aRows.push_back(std::move(sRow));
        }
        mysql_free_result(pResult);
        return {};
    }

    SError SelectDatabase(const std::string& sDatabase) override
    {
        if (!m_pMySQL)
            return SError{2006, "not connected"};
        return mysql_select_db(m_pMySQL, sDatabase.c_str()) == 0 ? SError{} : LastError();
    }

    std::string QuoteString(const std::string& sText) override
    {
        std::string sOut(sText.size() * 2 + 1, '\0');
        const unsigned long nLength =
            m_pMySQL ? mysql_real_escape_string(m_pMySQL, sOut.data(), sText.data(), sText.size())
                     : mysql_escape_string(sOut.data(), sText.data(), sText.size());
        sOut.resize(nLength);
        return "'" + sOut + "'";
    }

    void Close() override
    {
        if (m_pMySQL)
            mysql_close(m_pMySQL);
        m_pMySQL = nullptr;
    }

private:
    SError LastError() const
    {
        SError error{mysql_errno(m_pMySQL), mysql_error(m_pMySQL)};
        if (error.nNumber == 0)
            error.nNumber = 2000;
        return error;
    }

    MYSQL* m_pMySQL = nullptr;
};

} // namespace

extern "C" __attribute__((visibility("default"))) QM::PluginKit::MySql::ISession* QmPluginKitMySqlCreateSession()
{
    return new CSession;
}
