// The crash report of a child process that really crashes: what its log
// holds, the backup of a modified document, the notice started apart; and
// the on-demand dump and module list of a living process.

#include "Quillmere/Crash/CrashReport.h"
#include "Quillmere/Crash/CrashWriter.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/ICrashBackup.h"
#include "Lib/testing/FakeTextView.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// A text document with a file and unsaved changes; SaveToFile writes its text.
class CFakeDocument : public QM::SDK::ICrashBackupDocument
{
public:
    enum class EFail
    {
        No,
        Throw,
        Hang
    };
    CFakeDocument(std::wstring sPath, std::string sText, bool bModified, EFail eFail = EFail::No)
        : m_sPath(std::move(sPath)), m_sText(std::move(sText)), m_bModified(bModified), m_eFail(eFail)
    {
    }
    bool IsModified() override { return m_bModified; }
    std::wstring GetPathName() override { return m_sPath; }
    void SaveToFile(const std::wstring& sPath) override
    {
        if (m_eFail == EFail::Throw)
            throw std::runtime_error("the disk is full");
        if (m_eFail == EFail::Hang)
            for (;;)
                pause();
        Win::WriteFileAtomic(sPath, m_sText);
    }

private:
    std::wstring m_sPath;
    std::string m_sText;
    bool m_bModified;
    EFail m_eFail;
};

class CFakeDocuments : public QM::SDK::ICrashBackupSource
{
public:
    void ForEachTextDocument(const std::function<void(QM::SDK::ICrashBackupDocument&)>& fnVisit) override
    {
        for (CFakeDocument& document : m_aDocuments)
            fnVisit(document);
    }
    // What else the source keeps in memory only (a component's bookmarks): written after the
    // documents.
    void KeepState() override { Win::WriteFileAtomic(m_sStateFile, "kept"); }
    std::vector<CFakeDocument> m_aDocuments;
    std::wstring m_sStateFile;
};

class CCrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The crashing child is a fork of this process, so it works in this test's folder.
        GTEST_FLAG_SET(death_test_style, "fast");
        char szTemplate[] = "/tmp/qm-crash-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_sFolder = Win::FromUtf8(szTemplate);
    }
    void TearDown() override
    {
        if (!std::getenv("QM_CRASH_TEST_KEEP"))
            Win::RemoveFolder(m_sFolder, true);
    }

    std::wstring Log() const { return m_sFolder + L"/quillmere.log"; }
    std::wstring Notice() const { return m_sFolder + L"/notice.txt"; }
    std::wstring Doc(const wchar_t* pszName) const { return m_sFolder + L"/" + pszName; }

    // What the crashing child does first: the handlers as the program installs
    // them, a notice program that writes down what it was given, and documents.
    void Prepare(CFakeDocument::EFail eFail = CFakeDocument::EFail::Throw, int nSeconds = 5)
    {
        const std::wstring sScript = L"printf '%s\\n' \"$@\" > '" + Notice() + L".part' && mv '" + Notice() +
                                     L".part' '" + Notice() + L"'";
        QM::Crash::InstallCrashHandlers({Log(), {L"/bin/sh", L"-c", sScript, L"notice"}, nSeconds});
        static CFakeDocuments s_documents;
        s_documents.m_aDocuments = {
            CFakeDocument(Doc(L"changed.php"), "<?php echo 'unsaved';\n", true),
            CFakeDocument(Doc(L"saved.php"), "saved", false),
            CFakeDocument(L"", "untitled", true),
            CFakeDocument(Doc(L"failing.php"), "x", true, eFail),
            CFakeDocument(Doc(L"after.php"), "after the failing one", true),
        };
        s_documents.m_sStateFile = Doc(L"kept.state");
        QM::Crash::AddBackupSource(&s_documents);
    }

    std::string LogText() const { return Win::FileExists(Log()) ? Win::ReadWholeFile(Log()) : std::string(); }

    // The notice runs on its own after the crash; wait (boundedly) until it has written.
    std::string NoticeText() const
    {
        for (int i = 0; i < 1000 && !Win::FileExists(Notice()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Win::FileExists(Notice()) ? Win::ReadWholeFile(Notice()) : std::string();
    }

    void ExpectModulesAndStack(const std::string& sLog)
    {
        EXPECT_THAT(sLog, HasSubstr("Program build version in 5.10.1\nModules ::\n"));
        EXPECT_TRUE(std::regex_search(
            sLog,
            std::regex(
                "Module name:: libc\\.so\\.6 ; Start Addr :: 0x[0-9a-f]{16} ; End Addr 0x[0-9a-f]{16};\n")));
        EXPECT_THAT(sLog, HasSubstr("\nBEGIN UNWINDE STACK\n"));
        EXPECT_TRUE(std::regex_search(
            sLog, std::regex("stack record::  ;; module -- crash_tests  ; 0x[0-9a-f]{16}\n")));
        EXPECT_THAT(sLog, HasSubstr("\nEND UNWINDE STACK\n"));
    }

    void ExpectBackups()
    {
        EXPECT_EQ(Win::ReadWholeFile(Doc(L"changed.php.qmback")), "<?php echo 'unsaved';\n");
        EXPECT_EQ(Win::ReadWholeFile(Doc(L"after.php.qmback")), "after the failing one");
        EXPECT_FALSE(Win::FileExists(Doc(L"saved.php.qmback")));
        EXPECT_FALSE(Win::FileExists(Doc(L"failing.php.qmback")));
        // The kept state, after every document and although one of them failed.
        EXPECT_EQ(Win::ReadWholeFile(Doc(L"kept.state")), "kept");
    }

    std::wstring m_sFolder;
};

// The faults below are undefined behaviour, which an optimiser may remove or turn into
// another fault: each is made through values it cannot see, so every build faults alike.

// Kept out of line and exported, so the stack names them.
extern "C" __attribute__((noinline)) void CrashByNullPointer()
{
    // A pointer the compiler cannot know to be null: a store, not a trap instruction.
    volatile int* volatile p = nullptr;
    *p = 1;
}

__attribute__((noinline)) int DivideByZero(int n)
{
    volatile int nDivisor = n;
    // Kept in a volatile: the division must run even when its result goes unused.
    volatile int nQuotient = 10 / nDivisor;
    return nQuotient;
}

__attribute__((noinline)) int Recurse(int n)
{
    volatile char aPad[1024];
    aPad[0] = char(n);
    if (n < 0) // never: the recursion runs until the stack is gone
        return 0;
    const int nDeeper = Recurse(n + 1);
    // The frame is still used after the call, so the recursion cannot become a loop.
    asm volatile("" : : "r"(aPad) : "memory");
    return nDeeper + aPad[0];
}

__attribute__((noinline)) void ThrowWorkError()
{
    throw QM::Base::CWorkError(std::wstring(L"the index is gone"), __LINE__, __FILE__);
}

// Out of a function that promises not to throw: nothing can catch it.
void ThrowThroughNoexcept() noexcept
{
    ThrowWorkError();
}

// The pure call is made where nothing is optimised: an optimiser knows the type under
// construction and may drop a call it can prove undefined.
struct SBase
{
    __attribute__((noinline, optimize("O0"))) SBase() { CallPure(); }
    virtual ~SBase() = default;
    virtual void Pure() = 0;
    // Through a pointer whose object the compiler cannot know: a real call through the
    // table of the object under construction, which names no function yet.
    __attribute__((noinline, optimize("O0"))) void CallPure()
    {
        SBase* pSelf = this;
        asm volatile("" : "+r"(pSelf));
        pSelf->Pure();
    }
};
struct SDerived : SBase
{
    void Pure() override {}
};

} // namespace

TEST_F(CCrashTest, ABadMemoryAccessWritesTheReportBacksUpAndStartsTheNotice)
{
    EXPECT_EXIT(
        {
            Prepare();
            CrashByNullPointer();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string sLog = LogText();
    EXPECT_TRUE(std::regex_search(sLog, std::regex("\n\ncrash on address :: 0x[0-9a-f]{16}\n")));
    EXPECT_TRUE(std::regex_search(
        sLog, std::regex("Crash in Module name:: crash_tests ;  Offset 0x[0-9a-f]{16};\n")));
    EXPECT_THAT(sLog, HasSubstr("\n\n!!EXCEPTION_ACCESS_VIOLATION!!\n\n"));
    ExpectModulesAndStack(sLog);
    // Then, outside the signal handler, the same stack with function names.
    EXPECT_THAT(sLog, HasSubstr("Stack with names ::"));
    EXPECT_TRUE(std::regex_search(
        sLog, std::regex("stack record:: CrashByNullPointer ;; module -- crash_tests  ; ")));
    ExpectBackups();
    EXPECT_EQ(NoticeText(), Win::ToUtf8(Log()) + "\n");
}

TEST_F(CCrashTest, EachFaultIsNamed)
{
    struct SCase
    {
        const char* pszName;
        void (*fnCrash)();
        int nSignal;
        const char* pszKind;
    };
    const SCase aCases[] = {
        {"divide", [] { DivideByZero(0); }, SIGFPE, "!!EXCEPTION_INT_DIVIDE_BY_ZERO!!"},
        {"trap", [] { __builtin_trap(); }, SIGILL, "!!EXCEPTION_ILLEGAL_INSTRUCTION!!"},
        {"abort", [] { std::abort(); }, SIGABRT, "!!USER EXEPTION!!"},
        {"stack overflow", [] { Recurse(0); }, SIGSEGV, "!!EXCEPTION_STACK_OVERFLOW!!"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        Win::RemoveFolder(m_sFolder, true);
        Win::CreateFolder(m_sFolder, false);
        EXPECT_EXIT(
            {
                Prepare();
                c.fnCrash();
            },
            ::testing::KilledBySignal(c.nSignal), "");
        const std::string sLog = LogText();
        EXPECT_THAT(sLog, HasSubstr(c.pszKind));
        EXPECT_THAT(sLog, HasSubstr("crash on address :: 0x"));
        ExpectModulesAndStack(sLog);
        ExpectBackups();
        EXPECT_EQ(NoticeText(), Win::ToUtf8(Log()) + "\n");
    }
}

TEST_F(CCrashTest, AnUncaughtExceptionIsReportedWithItsMessage)
{
    EXPECT_EXIT(
        {
            Prepare();
            ThrowThroughNoexcept();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const std::string sLog = LogText();
    EXPECT_THAT(sLog, Not(HasSubstr("crash on address")));
    EXPECT_THAT(sLog, HasSubstr("\n\n!!USER EXEPTION!!\n\n"));
    EXPECT_THAT(sLog, HasSubstr("\nException: Internal exception: the index is gone\n"));
    ExpectModulesAndStack(sLog);
    ExpectBackups();
    // The notice is given the message to show.
    EXPECT_EQ(NoticeText(), Win::ToUtf8(Log()) + "\nInternal exception: the index is gone\n");
}

TEST_F(CCrashTest, APureVirtualCallIsReported)
{
    EXPECT_EXIT(
        {
            Prepare();
            SDerived derived;
        },
        ::testing::KilledBySignal(SIGABRT), "");
    const std::string sLog = LogText();
    EXPECT_EQ(sLog.find("PureVirtualFuncCallExeption!!!\nProgram build version in 5.10.1\n"),
              sLog.find("Pure"));
    EXPECT_THAT(sLog, Not(HasSubstr("crash on address")));
    EXPECT_THAT(sLog, Not(HasSubstr("Crash in")));
    ExpectModulesAndStack(sLog);
    ExpectBackups();
    EXPECT_EQ(NoticeText(), Win::ToUtf8(Log()) + "\n");
}

TEST_F(CCrashTest, ABackupThatHangsIsGivenUpAndTheProcessStillEnds)
{
    EXPECT_EXIT(
        {
            // The program's own limit: it also covers the real writes of the documents before
            // the hanging one (each synced to disk), which a busy disk can hold up for a second.
            Prepare(CFakeDocument::EFail::Hang, 5);
            CrashByNullPointer();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_THAT(LogText(), HasSubstr("!!EXCEPTION_ACCESS_VIOLATION!!"));
    // The document before the hanging one was saved, the notice still came.
    EXPECT_EQ(Win::ReadWholeFile(Doc(L"changed.php.qmback")), "<?php echo 'unsaved';\n");
    EXPECT_FALSE(Win::FileExists(Doc(L"after.php.qmback")));
    EXPECT_EQ(NoticeText(), Win::ToUtf8(Log()) + "\n");
}

TEST_F(CCrashTest, TheDumpHoldsTheStackAndTheDocumentText)
{
    QM::Editor::Test::CFakeTextDocument buffer(L"a\nb");
    const std::wstring sDump = m_sFolder + L"/dump.txt";
    Win::WriteFileAtomic(sDump, "kept\n");
    QM::Crash::WriteCrashDump(sDump, &buffer);
    const std::string sText = Win::ReadWholeFile(sDump);
    EXPECT_EQ(sText.rfind("kept\nStack state\nProgram build version in 5.10.1\nModules ::\n", 0), 0u);
    EXPECT_THAT(
        sText,
        HasSubstr("stack record:: CCrashTest_TheDumpHoldsTheStackAndTheDocumentText_Test::TestBody()"));
    EXPECT_EQ(sText.substr(sText.size() - 31), "\nDOCCONTENT\na\nb\n\nENDDOCCONTENT\n");
}

TEST(CrashModules, TheModuleOfAnAddressAndItsOffset)
{
    std::vector<std::string> aLines;
    const auto nAddress = reinterpret_cast<std::uintptr_t>(&CrashByNullPointer);
    const std::string sModule = QM::Crash::BuildModuleList(nAddress, aLines);
    std::smatch match;
    ASSERT_TRUE(
        std::regex_match(sModule, match, std::regex("Module name:: crash_tests ;  Offset 0x([0-9a-f]{16});")))
        << sModule;
    const std::uintptr_t nOffset = std::stoull(match[1].str(), nullptr, 16);
    bool bFound = false;
    for (const std::string& sLine : aLines)
    {
        std::smatch line;
        if (std::regex_match(
                sLine, line,
                std::regex("Module name:: crash_tests ; Start Addr :: 0x([0-9a-f]{16}) ; End Addr "
                           "0x([0-9a-f]{16});\n")))
        {
            bFound = true;
            EXPECT_EQ(std::stoull(line[1].str(), nullptr, 16) + nOffset, nAddress);
        }
    }
    EXPECT_TRUE(bFound);
    EXPECT_EQ(QM::Crash::BuildModuleList(0, aLines), "");
}

// A file mapped only as data (a font, a cache, a locale file, shared memory) is no module; a
// file with an executable mapping is one, spanning all its mappings.
TEST(CrashModules, OnlyMappedFilesWithCodeAreModules)
{
    using QM::Crash::Detail::AddMapsLine;
    using QM::Crash::Detail::EndModules;
    using QM::Crash::Detail::SModule;
    const char* aMaps[] = {
        "7f0000000000-7f0000001000 r--p 00000000 08:01 11 /usr/share/fonts/truetype/DejaVuSans.ttf",
        "7f0000010000-7f0000020000 r--p 00000000 08:01 12 /usr/lib/x86_64-linux-gnu/libc.so.6",
        "7f0000020000-7f0000030000 r-xp 00010000 08:01 12 /usr/lib/x86_64-linux-gnu/libc.so.6",
        "7f0000030000-7f0000031000 rw-p 00020000 08:01 12 /usr/lib/x86_64-linux-gnu/libc.so.6",
        "7f0000040000-7f0000041000 rw-s 00000000 08:01 13 /home/u/.local/share/Quillmere/registry.db-shm",
        "7f0000050000-7f0000051000 r--p 00000000 08:01 14 /usr/lib/locale/C.utf8/LC_CTYPE",
        "7f0000060000-7f0000061000 rw-s 00000000 00:01 15 /memfd:xshmfence (deleted)",
        "7f0000070000-7f0000071000 r--p 00000000 08:01 16 /var/cache/fontconfig/abc-le64.cache-8",
        "7f0000080000-7f0000081000 r-xp 00000000 00:00 0  [vdso]",
        "7f0000090000-7f0000091000 rw-p 00000000 00:00 0 ",
        "7f00000a0000-7f00000a1000 r--p 00000000 08:01 17 /usr/share/mime/mime.cache",
    };
    SModule aModules[8];
    int nCount = 0;
    for (const char* pszLine : aMaps)
        AddMapsLine(pszLine, aModules, 8, nCount, false);
    EndModules(aModules, nCount);
    ASSERT_EQ(nCount, 2);
    EXPECT_STREQ(aModules[0].szName, "libc.so.6");
    EXPECT_EQ(aModules[0].nStart, 0x7f0000010000u);
    EXPECT_EQ(aModules[0].nEnd, 0x7f0000031000u);
    EXPECT_STREQ(aModules[1].szName, "[vdso]");
}

TEST(CrashModules, TheLivingProcessListsItsCodeAndNotItsDataFiles)
{
    // A data file and shared memory mapped as a font cache and a settings store's are.
    char szTemplate[] = "/tmp/qm_crash_mapsXXXXXX";
    ASSERT_NE(::mkdtemp(szTemplate), nullptr);
    const std::string sFont = std::string(szTemplate) + "/font.ttf";
    Win::WriteFileAtomic(Win::FromUtf8(sFont), std::string(4096, 'f'));
    const int nFd = ::open(sFont.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(nFd, 0);
    void* pFont = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, nFd, 0);
    ASSERT_NE(pFont, MAP_FAILED);
    const int nMem = ::memfd_create("qm-shm", MFD_CLOEXEC);
    ASSERT_GE(nMem, 0);
    ASSERT_EQ(::ftruncate(nMem, 4096), 0);
    void* pMem = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, nMem, 0);
    ASSERT_NE(pMem, MAP_FAILED);

    std::vector<std::string> aLines;
    QM::Crash::BuildModuleList(0, aLines);
    bool bProgram = false, bLibc = false;
    for (const std::string& sLine : aLines)
    {
        EXPECT_THAT(sLine, Not(HasSubstr("font.ttf")));
        EXPECT_THAT(sLine, Not(HasSubstr("memfd:")));
        EXPECT_THAT(sLine, Not(HasSubstr("locale")));
        bProgram = bProgram || sLine.rfind("Module name:: crash_tests ;", 0) == 0;
        bLibc = bLibc || sLine.rfind("Module name:: libc.so.6 ;", 0) == 0;
    }
    EXPECT_TRUE(bProgram);
    EXPECT_TRUE(bLibc);

    ::munmap(pMem, 4096);
    ::close(nMem);
    ::munmap(pFont, 4096);
    ::close(nFd);
    Win::RemoveFolder(Win::FromUtf8(szTemplate), true);
}

namespace
{
// Not exported even though the test program exports its names: only the file's own symbol
// table knows it, as for every function inside a component module.
__attribute__((noinline)) int UnexportedStep(int n)
{
    asm volatile("" ::: "memory");
    return n * 3 + 1;
}
} // namespace

TEST(CrashNames, FunctionsOutsideTheExportedNamesAreNamed)
{
    EXPECT_EQ(UnexportedStep(2), 7);
    const auto nStart = reinterpret_cast<std::uintptr_t>(&UnexportedStep);
    EXPECT_EQ(Win::FunctionName(nStart), "(anonymous namespace)::UnexportedStep(int)");
    EXPECT_EQ(Win::FunctionName(nStart + 1), "(anonymous namespace)::UnexportedStep(int)");
    // An exported function still comes from the loader's names.
    EXPECT_EQ(Win::FunctionName(reinterpret_cast<std::uintptr_t>(&CrashByNullPointer)), "CrashByNullPointer");
    // Addresses in no file have no name.
    static char aData[64];
    void* pAnon = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pAnon, MAP_FAILED);
    EXPECT_EQ(Win::FunctionName(reinterpret_cast<std::uintptr_t>(pAnon)), "");
    EXPECT_EQ(Win::FunctionName(reinterpret_cast<std::uintptr_t>(aData)), "");
    ::munmap(pAnon, 4096);
}
