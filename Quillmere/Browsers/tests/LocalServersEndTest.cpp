// The local PHP servers the preview and "View In Browser" share belong to the program: its start
// puts them among its components, and its end ends their processes.
#include "Lib/localserver/LocalPhpServer.h"
#include "Quillmere/TextDocument/tests/DocHost.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>

using namespace DocTest;

namespace
{

class LocalServersEndTest : public CDocFixture
{
};

TEST_F(LocalServersEndTest, TheProgramsServersEndWithTheProgram)
{
    QM::Base::ILocalPhpServers* pShared = QM::Base::FindSharedLocalServers(&Host());
    ASSERT_NE(pShared, nullptr);
    const std::wstring sRoot = pShared->GetRootUrl(m_folder.W());
    ASSERT_EQ(sRoot.rfind(L"http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(pShared->GetRootUrl(m_folder.W()), sRoot) << "one server for the folder";
    auto* pServers = dynamic_cast<QM::Base::CLocalPhpServers*>(pShared);
    ASSERT_NE(pServers, nullptr);
    ASSERT_NE(pServers->Find(m_folder.W()), nullptr);
    const int nPid = pServers->Find(m_folder.W())->GetPid();
    ASSERT_GT(nPid, 0);
    ASSERT_EQ(::kill(nPid, 0), 0);

    StopHost();
    // Ended and reaped: no process of that id is left, not even a zombie.
    EXPECT_EQ(::kill(nPid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
