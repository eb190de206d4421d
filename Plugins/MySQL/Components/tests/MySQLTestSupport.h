#pragma once
// What the MySQL client's tests share: the program's MariaDB server, records of its accounts,
// and the "SQL Error" boxes the client shows, answered and recorded.

#include "Lib/testing/MariaDbServer.h"
#include "Lib/testing/PumpUntil.h"
#include "Plugins/MySQL/Components/MyDbDesk.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DbDesk::Testing
{

// One server for the whole program, started by the first test that asks for it.
inline QM::Testing::CMariaDbServer& Server()
{
    static QM::Testing::CMariaDbServer server;
    return server;
}

inline SSQLConnectionInfo AccountInfo(const std::string& sUser, const std::string& sPassword,
                                      const std::string& sDatabase = {})
{
    SSQLConnectionInfo info;
    info.UserName = Win::FromUtf8(sUser);
    info.Password = Win::FromUtf8(sPassword);
    info.Host = L"127.0.0.1";
    info.Port = std::to_wstring(Server().Port());
    info.Database = Win::FromUtf8(sDatabase);
    return info;
}

inline SSQLConnectionInfo AdminInfo(const std::string& sDatabase = {})
{
    return AccountInfo("qm_admin", Server().AdminPassword(), sDatabase);
}

// A handle of the admin account in the database, open.
inline std::unique_ptr<CSQLConnectionThread> OpenAdmin(const std::string& sDatabase, bool bWaitTimeout = true)
{
    auto p = std::make_unique<CSQLConnectionThread>(AdminInfo(sDatabase), SSQLTLSSettings(), SSQLConnectOptions(),
                                                    nullptr);
    p->Open(bWaitTimeout, __LINE__);
    return p;
}

struct SBox
{
    std::wstring sCaption, sText;
    unsigned nType;
};

// Records every message box while it lives and answers it with OK.
class CBoxRecorder
{
public:
    CBoxRecorder()
    {
        m_previous = Win::SetDialogResponder(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                if (request.eKind == Win::EDialogKind::MessageBox)
                    m_aBoxes.push_back({request.sCaption, request.sText, request.nType});
                Win::SDialogAnswer answer;
                answer.nResult = Win::IDOK;
                return answer;
            });
    }
    ~CBoxRecorder() { Win::SetDialogResponder(m_previous); }
    CBoxRecorder(const CBoxRecorder&) = delete;
    CBoxRecorder& operator=(const CBoxRecorder&) = delete;

    const std::vector<SBox>& Boxes() const { return m_aBoxes; }

private:
    Win::DialogResponder m_previous;
    std::vector<SBox> m_aBoxes;
};

// The first row's first column of a statement run as root.
inline std::string RootValue(const std::string& sStatement)
{
    std::string s = Server().Sql(sStatement);
    const std::size_t n = s.find_first_of("\t\n");
    return n == std::string::npos ? s : s.substr(0, n);
}

// The table tests' fixture: a database of the test's own, an open admin handle in it, root's
// statements there and table objects of it.
class CTableFixture : public ::testing::Test
{
protected:
    explicit CTableFixture(std::string sPrefix) : m_sPrefix(std::move(sPrefix)) {}

    void SetUp() override
    {
        ASSERT_TRUE(Server().IsRunning());
        m_sDatabase = Server().NewDatabase(m_sPrefix);
        m_pHandle = OpenAdmin(m_sDatabase);
    }

    std::string Root(const std::string& sStatements)
    {
        bool bOk = false;
        std::string s = Server().Sql("USE `" + m_sDatabase + "`;\n" + sStatements, &bOk);
        EXPECT_TRUE(bOk) << s;
        return s;
    }

    // bNew: a table made in the client, not yet on the server.
    std::unique_ptr<CSQLTable> Table(const std::wstring& sName, int bNew = 0)
    {
        return std::make_unique<CSQLTable>(sName, Win::FromUtf8(m_sDatabase), m_pHandle.get(), bNew);
    }

    std::string m_sPrefix;
    std::string m_sDatabase;
    std::unique_ptr<CSQLConnectionThread> m_pHandle;
};

} // namespace DbDesk::Testing
