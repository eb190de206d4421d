// The function and special stacks: their dumps, their separation by thread,
// their clean-up when a thread ends, and the crash dump that never waits.

#include "Logger/Logger.h"
#include "Logger/LoggerTesting.h"

#include "LogTestSupport.h"

#include <fcntl.h>
#include <functional>
#include <map>
#include <semaphore>
#include <thread>
#include <vector>

using namespace QM::Log;

namespace
{

using Blocks = std::map<long, std::vector<std::string>>;

// Splits one dump into its thread blocks; fails the test when the dump is not
// exactly the markers around whole "Thread <id>" blocks.
Blocks ParseDump(const std::string& sText, const std::string& sPrefix)
{
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < sText.size())
    {
        const std::size_t nEnd = sText.find('\n', nStart);
        EXPECT_NE(nEnd, std::string::npos) << "unterminated last line";
        if (nEnd == std::string::npos)
            return {};
        lines.push_back(sText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    Blocks blocks;
    if (lines.size() < 2 || lines.front() != sPrefix + "Last functions" ||
        lines.back() != sPrefix + "End Last functions")
    {
        ADD_FAILURE() << "not one dump:\n" << sText;
        return blocks;
    }
    std::vector<std::string>* pCurrent = nullptr;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    {
        if (lines[i].rfind("Thread ", 0) == 0)
        {
            const long nId = std::stol(lines[i].substr(7));
            EXPECT_EQ(blocks.count(nId), 0u) << "thread listed twice";
            pCurrent = &blocks[nId];
        }
        else if (pCurrent)
            pCurrent->push_back(lines[i]);
        else
            ADD_FAILURE() << "name outside a thread block: " << lines[i];
    }
    for (const auto& [nId, names] : blocks)
        EXPECT_FALSE(names.empty()) << "empty block for thread " << nId;
    return blocks;
}

// A thread that runs its steps one at a time, each when the test says so, and
// reports its id and the end of each step.
class CStepThread
{
public:
    explicit CStepThread(std::vector<std::function<void()>> aSteps)
        : m_thread(
              [this, aSteps = std::move(aSteps)]
              {
                  m_nId = gettid();
                  for (const auto& step : aSteps)
                  {
                      m_go.acquire();
                      step();
                      m_done.release();
                  }
              })
    {
    }
    ~CStepThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Runs the next step and waits until it has finished.
    void Step()
    {
        m_go.release();
        m_done.acquire();
    }
    void Join() { m_thread.join(); }
    long Id() const { return m_nId; }

private:
    std::binary_semaphore m_go{0};
    std::binary_semaphore m_done{0};
    long m_nId = 0; // written before the first step ends
    std::thread m_thread;
};

} // namespace

using FuncStack = CLogFolderTest;

TEST_F(FuncStack, EmptyDumpsWriteOnlyTheMarkers)
{
    CFuncStackUnwind();
    CFuncStackUnwind1();
    CSpecialFuncStackUnwind();
    CSpecialFuncStackUnwind::DumpForCrash();
    EXPECT_EQ(MainLog(), "Last functions\nEnd Last functions\n"
                         "Last functions\nEnd Last functions\n"
                         "SPECIAL Last functions\nSPECIAL End Last functions\n"
                         "SPECIAL Last functions\nSPECIAL End Last functions\n");
}

TEST_F(FuncStack, NestedNamesDumpOldestFirstAndStacksStaySeparate)
{
    const std::string sThread = "Thread " + std::to_string(gettid()) + "\n";
    {
        CFuncStackWriter outer("CApp::Run");
        CSpecialFuncStackWriter special("CccViewItem::Draw");
        {
            CFuncStackWriter inner("CApp::Idle");
            CFuncStackUnwind();
            CSpecialFuncStackUnwind();
        }
        CFuncStackUnwind1();
    }
    CFuncStackUnwind();
    EXPECT_EQ(MainLog(), "Last functions\n" + sThread + "CApp::Run\nCApp::Idle\nEnd Last functions\n" +
                             "SPECIAL Last functions\n" + sThread +
                             "CccViewItem::Draw\nSPECIAL End Last functions\n" + "Last functions\n" +
                             sThread + "CApp::Run\nEnd Last functions\n" +
                             "Last functions\nEnd Last functions\n");
}

TEST_F(FuncStack, PushAndPopMessagesOutsideScopes)
{
    CPushMessageToFuncLog("first");
    CPushMessageToFuncLog("second");
    CPopMessageToFuncLog();
    CFuncStackUnwind();
    CPopMessageToFuncLog();
    CPopMessageToFuncLog(); // on an empty list: nothing happens
    CFuncStackUnwind();
    EXPECT_EQ(MainLog(), "Last functions\nThread " + std::to_string(gettid()) +
                             "\nfirst\nEnd Last functions\nLast functions\nEnd Last functions\n");
}

TEST_F(FuncStack, EachThreadPushesAndPopsOnlyItsOwnList)
{
    std::vector<CFuncStackWriter*> aOwnA, aOwnB;
    CStepThread a({[&] { aOwnA.push_back(new CFuncStackWriter("A::Outer")); },
                   [&] { aOwnA.push_back(new CFuncStackWriter("A::Inner")); },
                   [&]
                   {
                       delete aOwnA[1];
                       delete aOwnA[0];
                   }});
    CStepThread b({[&] { aOwnB.push_back(new CFuncStackWriter("B::Outer")); },
                   [&] { aOwnB.push_back(new CFuncStackWriter("B::Inner")); }, [] { CPopMessageToFuncLog(); },
                   []
                   {
                       CPopMessageToFuncLog();
                       CPopMessageToFuncLog(); // its own list is empty: A's names stay
                   },
                   [&]
                   {
                       delete aOwnB[1];
                       delete aOwnB[0];
                   }});
    // Interleaved pushes: A, B, A, B.
    a.Step();
    b.Step();
    a.Step();
    b.Step();

    CFuncStackUnwind();
    Blocks blocks = ParseDump(MainLog(), "");
    EXPECT_EQ(blocks, (Blocks{{a.Id(), {"A::Outer", "A::Inner"}}, {b.Id(), {"B::Outer", "B::Inner"}}}));

    // B's pop takes B's newest name, although A pushed last.
    ClearMainLog();
    b.Step();
    CFuncStackUnwind();
    blocks = ParseDump(MainLog(), "");
    EXPECT_EQ(blocks, (Blocks{{a.Id(), {"A::Outer", "A::Inner"}}, {b.Id(), {"B::Outer"}}}));

    ClearMainLog();
    b.Step();
    CFuncStackUnwind();
    blocks = ParseDump(MainLog(), "");
    EXPECT_EQ(blocks, (Blocks{{a.Id(), {"A::Outer", "A::Inner"}}}));

    // The scope objects' own leaves: A's empty its list, B's find nothing to remove.
    ClearMainLog();
    a.Step();
    b.Step();
    CFuncStackUnwind();
    EXPECT_EQ(MainLog(), "Last functions\nEnd Last functions\n");
}

TEST_F(FuncStack, ThreadsLoggingAtOnceKeepTheirLinesWhole)
{
    constexpr int kLines = 300;
    std::counting_semaphore<2> start(0);
    auto work = [&](const std::string& sName)
    {
        start.acquire();
        CSpecialFuncStackWriter special(sName + "::Work");
        for (int i = 0; i < kLines; ++i)
        {
            CFuncStackWriter name(sName);
            CMessageWriter(sName + ".cpp", i, std::string(200, sName[0]));
        }
    };
    std::thread first(work, "x");
    std::thread second(work, "y");
    start.release(2);
    first.join();
    second.join();

    const std::string sLog = MainLog();
    std::map<std::string, int> counts;
    std::size_t nStart = 0;
    while (nStart < sLog.size())
    {
        const std::size_t nEnd = sLog.find('\n', nStart);
        ASSERT_NE(nEnd, std::string::npos);
        const std::string sLine = sLog.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        const char c = sLine.empty() ? '?' : sLine[0];
        const std::size_t nTab = sLine.find(":\t");
        ASSERT_NE(nTab, std::string::npos) << sLine;
        EXPECT_EQ(sLine.substr(nTab + 2), std::string(200, c)) << "torn line: " << sLine;
        ++counts[sLine.substr(0, sLine.find('\t'))];
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{{"x.cpp", kLines}, {"y.cpp", kLines}}));

    // Both threads left balanced stacks behind.
    ClearMainLog();
    CFuncStackUnwind();
    CSpecialFuncStackUnwind();
    EXPECT_EQ(MainLog(),
              "Last functions\nEnd Last functions\nSPECIAL Last functions\nSPECIAL End Last functions\n");
}

TEST_F(FuncStack, EndedThreadsGiveTheirListsBack)
{
    const std::size_t nInUse = Testing::CountThreadRecords(true);
    const std::size_t nRecords = Testing::CountThreadRecords(false);
    for (int i = 0; i < 20; ++i)
    {
        // Ends with names still pushed, as a thread that exits from deep inside does.
        std::thread leaver(
            []
            {
                CPushMessageToFuncLog("left behind");
                new CSpecialFuncStackWriter("never left");
            });
        leaver.join();
        EXPECT_EQ(Testing::CountThreadRecords(true), nInUse);
    }
    // One record served all twenty threads in turn.
    EXPECT_LE(Testing::CountThreadRecords(false), nRecords + 1);
    CFuncStackUnwind();
    CSpecialFuncStackUnwind();
    EXPECT_EQ(MainLog(),
              "Last functions\nEnd Last functions\nSPECIAL Last functions\nSPECIAL End Last functions\n");
}

// A crash handler must get its dump out even when another thread holds the
// stack lock and never lets go. (Were it to wait, this test would hang until
// the test runner's time-out.)
TEST_F(FuncStack, CrashDumpDoesNotWaitForTheLock)
{
    CSpecialFuncStackWriter* pWork = nullptr;
    CStepThread worker({[&] { pWork = new CSpecialFuncStackWriter("CWorker::Run"); }, [&] { delete pWork; }});
    CStepThread holder({[] { Testing::LockStacks(); }, [] { Testing::UnlockStacks(); }});
    worker.Step();
    holder.Step();

    CSpecialFuncStackUnwind::DumpForCrash();
    const std::string sPath = m_sData + "/crash.txt";
    const int nFd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(nFd, 0);
    CSpecialFuncStackUnwind::DumpForCrash(nFd);
    close(nFd);

    holder.Step();
    const std::string sExpected = "SPECIAL Last functions\nThread " + std::to_string(worker.Id()) +
                                  "\nCWorker::Run\nSPECIAL End Last functions\n";
    EXPECT_EQ(MainLog(), sExpected);
    EXPECT_EQ(ReadFile(sPath), sExpected);

    // With the lock free again the ordinary dump agrees.
    ClearMainLog();
    CSpecialFuncStackUnwind();
    EXPECT_EQ(MainLog(), sExpected);
    worker.Step();
}

// The crash may come from inside the logger on the thread that holds the lock.
TEST_F(FuncStack, CrashDumpFromTheThreadHoldingTheLock)
{
    CSpecialFuncStackWriter name("CFrame::OnCrash");
    Testing::LockStacks();
    CSpecialFuncStackUnwind::DumpForCrash();
    Testing::UnlockStacks();
    EXPECT_EQ(MainLog(), "SPECIAL Last functions\nThread " + std::to_string(gettid()) +
                             "\nCFrame::OnCrash\nSPECIAL End Last functions\n");
}
