// The lines the writers append, byte for byte, and the switches that steer them.

#include "Logger/Logger.h"
#include "Logger/LoggerTesting.h"

#include "LogTestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <vector>

using namespace QM::Log;

namespace
{

std::size_t OpenDescriptorCount()
{
    std::size_t n = 0;
    if (DIR* pDir = opendir("/proc/self/fd"))
    {
        while (readdir(pDir))
            ++n;
        closedir(pDir);
    }
    return n;
}

std::string ProgramFolder()
{
    char szPath[4096];
    const ssize_t n = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
    if (n <= 0)
        return {};
    const std::string sPath(szPath, std::size_t(n));
    return sPath.substr(0, sPath.rfind('/'));
}

const std::string kExceptionHead = "!!!!!!!!!!!!Exception!!!!!!!!!!!!!!!!!!!!!!!!!\n";
const std::string kExceptionFoot = std::string(46, '!') + "\n";

} // namespace

using LoggerLines = CLogFolderTest;

TEST_F(LoggerLines, MessageLinesAreExactAndUtf8)
{
    struct SCase
    {
        const char* pszSource;
        int nLine;
        std::string sText;
        std::string sExpected;
    };
    const std::vector<SCase> cases = {
        {"Editor.cpp", 12, "text", "Editor.cpp\t12:\ttext\n"},
        {"", 12, "text", "12:\ttext\n"},
        {"a b.cpp", -3, "", "a b.cpp\t-3:\t\n"},
        {"x", 0, "tab\tinside", "x\t0:\ttab\tinside\n"},
    };
    std::string sExpected;
    for (const SCase& c : cases)
    {
        CMessageWriter(c.pszSource, c.nLine, c.sText);
        sExpected += c.sExpected;
    }
    // The wide form writes UTF-8 (not the low byte of each character); what
    // UTF-8 cannot hold, a lone surrogate, becomes '?'.
    CMessageWriter("w.cpp", 7, std::wstring(L"Gr\u00FC\u00DFe \u20AC \U0001F600 ") + wchar_t(0xD800));
    sExpected += "w.cpp\t7:\tGr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC \xF0\x9F\x98\x80 ?\n";
    EXPECT_EQ(MainLog(), sExpected);
}

TEST_F(LoggerLines, StackWriterIndentsByDepthAndLeaves)
{
    {
        CStackWriter outer("view.cpp", 42, "CView::Draw", 0);
        {
            CStackWriter inner("", 43, "CView::Paint", 0);
            // Above the write level (0): the level is entered silently, but it still counts for depth.
            CStackWriter quiet("view.cpp", 44, "CView::Quiet", 1);
            CStackWriter deep("view.cpp", 45, "CView::Deep", -1);
        }
    }
    EXPECT_EQ(MainLog(), "\tview.cpp\t42:\tCView::Draw\n"
                         "\t\t43:\tCView::Paint\n"
                         "\t\t\t\tview.cpp\t45:\tCView::Deep\n"
                         "\t\t\t\t0:\tCView::Deep Leave\n"
                         "\t\t0:\tCView::Paint Leave\n"
                         "\t0:\tCView::Draw Leave\n");
}

TEST_F(LoggerLines, ExceptionReportNamesNewestDepthEntry)
{
    CExceptionWriter("doc.cpp", 7, "boom");
    {
        CStackWriter level("doc.cpp", 1, "CDocument::Save", 1); // level 1: writes no lines of its own
        CExceptionWriter("", 8, "disk full");
    }
    EXPECT_EQ(MainLog(), kExceptionHead + "doc.cpp\t7:\tboom\nLast Stack FunctionRoot\n" + kExceptionFoot +
                             kExceptionHead + "\t8:\tdisk full\nLast Stack FunctionCDocument::Save\n" +
                             kExceptionFoot);
}

TEST_F(LoggerLines, MoreLeavesThanEntriesEmptyTheDepthStackQuietly)
{
    {
        CStackWriter level("", 1, "CFrame::Close", 1);
        {
            // A copy leaves without having entered: with the original's leave,
            // "Root" goes too, and one more leave finds nothing to remove.
            CStackWriter copy(level);
            CStackWriter copy2(level);
        }
    }
    CExceptionWriter("f.cpp", 3, "late");
    EXPECT_EQ(MainLog(), kExceptionHead + "f.cpp\t3:\tlate\n" + kExceptionFoot);

    // Put "Root" back for the tests that run after this one in the same process.
    new CStackWriter("", 0, "Root", 1);
    ClearMainLog();
    CExceptionWriter("f.cpp", 4, "again");
    EXPECT_EQ(MainLog(), kExceptionHead + "f.cpp\t4:\tagain\nLast Stack FunctionRoot\n" + kExceptionFoot);
}

TEST_F(LoggerLines, WriteLevelIsRestoredAndSteersStackLines)
{
    ASSERT_EQ(Testing::GetWriteLevel(), 0);
    {
        CSetLogWriteLevel five(5);
        EXPECT_EQ(Testing::GetWriteLevel(), 5);
        {
            CSetLogWriteLevel two(2);
            EXPECT_EQ(Testing::GetWriteLevel(), 2);
        }
        EXPECT_EQ(Testing::GetWriteLevel(), 5);
        CStackWriter written("", 1, "Written", 5);
    }
    EXPECT_EQ(Testing::GetWriteLevel(), 0);
    {
        CStackWriter silent("", 2, "Silent", 5);
    }
    EXPECT_EQ(MainLog(), "\t1:\tWritten\n\t0:\tWritten Leave\n");
}

TEST_F(LoggerLines, DrivenWritersFollowTheLogSwitch)
{
    CTurnOffLog();
    ASSERT_EQ(Testing::GetLogSwitch(), 0);
    {
        CDrivenFuncStackWriter driven("CDriven::Off");
        CDrivenFuncCollectorWriter("collected while off");
        CFuncStackUnwind();
    }
    EXPECT_EQ(MainLog(), "Last functions\nEnd Last functions\n");

    ClearMainLog();
    CTurnOnLog();
    EXPECT_EQ(Testing::GetLogSwitch(), 1);
    {
        CDrivenFuncStackWriter driven("CDriven::On");
        CDrivenFuncCollectorWriter("collected while on");
        CFuncStackUnwind();
        // Switched off inside the scope: the leave no longer pops.
        CTurnOffLog();
    }
    CFuncStackUnwind();
    const std::string sBlock = "Thread " + std::to_string(gettid()) + "\nCDriven::On\n";
    EXPECT_EQ(MainLog(), "collected while on\nLast functions\n" + sBlock + "End Last functions\n" +
                             "Last functions\n" + sBlock + "End Last functions\n");
    CPopMessageToFuncLog();
}

TEST_F(LoggerLines, ProfileCounterNeverGoesBelowZero)
{
    ASSERT_EQ(Testing::GetProfileCounter(), 0);
    {
        CEnableProfileStack counted;
        EXPECT_EQ(Testing::GetProfileCounter(), 1);
        {
            // A copy is destroyed without having been counted.
            CEnableProfileStack copy(counted);
        }
        EXPECT_EQ(Testing::GetProfileCounter(), 0);
        // While profiling, the depth stack still writes the same lines.
        CStackWriter level("", 5, "Profiled", 0);
    }
    EXPECT_EQ(Testing::GetProfileCounter(), 0);
    {
        CEnableProfileStack again;
        EXPECT_EQ(Testing::GetProfileCounter(), 1);
    }
    EXPECT_EQ(Testing::GetProfileCounter(), 0);
    EXPECT_EQ(MainLog(), "\t5:\tProfiled\n\t0:\tProfiled Leave\n");
}

TEST_F(LoggerLines, SpecialMessagesGoToTheirOwnFileAsUtf8)
{
    CSpecialMessageWriter(L"CParser::Parse failed");
    CSpecialMessageWriter(std::wstring(L"bad ") + wchar_t(0xDFFF) + L" char \u00E9");
    EXPECT_EQ(SpecialLog(), "CParser::Parse failed\nbad ? char \xC3\xA9\n");
    EXPECT_FALSE(MainLogExists());
}

TEST_F(LoggerLines, CheckCounterCountsEveryInc)
{
    const int nBefore = CLogIt::Get();
    for (int i = 0; i < 5; ++i)
        CLogIt::Inc();
    EXPECT_EQ(CLogIt::Get(), nBefore + 5);
    EXPECT_EQ(CLogIt::m_nLogIt.load(), nBefore + 5);
}

TEST_F(LoggerLines, ProfilerMeasuresFromItsStartAndCopies)
{
    CProfiler profiler("p.cpp", 1, "start");
    const int nFirst = profiler.GetProfileTime("p.cpp", 2, "mid");
    EXPECT_GE(nFirst, 0);
    CProfiler copy(profiler);
    EXPECT_GE(copy.GetProfileTime("", 0, ""), nFirst);
    CProfiler assigned("q.cpp", 9, "other");
    assigned = profiler;
    EXPECT_GE(assigned.GetProfileTime("", 0, ""), nFirst);
    EXPECT_FALSE(MainLogExists()); // a profiler writes nothing
}

// The data folder is looked up for every write: moving QM_USER_DATA moves the next line.
TEST_F(LoggerLines, EachWriteUsesTheCurrentDataFolder)
{
    const std::string sFirst = m_sData;
    CMessageWriter("", 1, "first");
    UseDataFolder(m_sRoot + "/other/nested");
    CMessageWriter("", 2, "second");
    EXPECT_EQ(MainLog(), "2:\tsecond\n");
    EXPECT_EQ(ReadFile(sFirst + "/quillmere.log"), "1:\tfirst\n");
}

TEST_F(LoggerLines, UnwritableLogLosesTheLineQuietly)
{
    ASSERT_EQ(mkdir(m_sData.c_str(), 0700), 0);
    // A folder where the file should be: every open fails.
    ASSERT_EQ(mkdir((m_sData + "/quillmere.log").c_str(), 0700), 0);
    const std::size_t nDescriptors = OpenDescriptorCount();
    CMessageWriter("", 1, "lost");
    CExceptionWriter("", 2, "lost too");
    {
        CStackWriter level("", 3, "Lost", 0);
        CFuncStackWriter name("Lost");
        CFuncStackUnwind();
        CSpecialFuncStackUnwind::DumpForCrash();
    }
    EXPECT_EQ(OpenDescriptorCount(), nDescriptors);
}

TEST_F(LoggerLines, WithoutADataFolderTheProgramFolderIsUsed)
{
    // The data folder would have to be made inside a plain file: impossible.
    const std::string sBlocker = m_sRoot + "/plain-file";
    {
        std::ofstream blocker(sBlocker);
    }
    UseDataFolder(sBlocker + "/data");

    const std::string sFallback = ProgramFolder() + "/quillmere_spec.log";
    const bool bExisted = access(sFallback.c_str(), F_OK) == 0;
    const std::string sMarker = "fallback line " + std::to_string(getpid());
    CSpecialMessageWriter(std::wstring(sMarker.begin(), sMarker.end()));
    const std::string sText = ReadFile(sFallback);
    if (!bExisted)
        unlink(sFallback.c_str());
    EXPECT_NE(sText.find(sMarker + "\n"), std::string::npos);
}
