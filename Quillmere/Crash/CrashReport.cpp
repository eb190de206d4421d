#include "Quillmere/Crash/CrashReport.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/ICrashBackup.h"
#include "Logger/Logger.h"
#include "Quillmere/Crash/CrashWriter.h"
#include "Win/Append.h"
#include "Win/CodePage.h"
#include "Win/Fault.h"
#include "Win/File.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>

namespace QM::Crash
{

namespace Detail
{
// Defined beside the pure-virtual handler; referenced here so the linker always takes it.
void LinkPureCallHandler();
} // namespace Detail

using namespace Detail;

namespace
{

constexpr const char* kBuildVersion = "5.10.1";
constexpr std::size_t kPathSize = 4096;
constexpr int kMaxNoticeArgs = 8;
constexpr int kMaxSources = 16;
constexpr std::size_t kMessageSize = 2048;

// Everything a handler needs, made before any crash.
struct SState
{
    std::atomic<bool> bInstalled{false};
    std::atomic<bool> bInCrash{false};
    char aszLogPath[2][kPathSize] = {};
    std::atomic<int> nLogIndex{0};
    char aszNotice[kMaxNoticeArgs][kPathSize] = {};
    int nNoticeArgs = 0;
    char* apNoticeArgv[kMaxNoticeArgs + 3] = {};
    char szMessage[kMessageSize] = {};
    int nBackupSeconds = 5;
    SModule aModules[kMaxModules];
    int nModules = 0;
    void* aFrames[kMaxFrames] = {};
    int nFrames = 0;
    std::atomic<QM::SDK::ICrashBackupSource*> apSources[kMaxSources] = {};
};

SState g_state;
std::mutex g_settingsMutex;

// --- safe pieces -------------------------------------------------------------------------------

int OpenLog()
{
    const char* pszPath = g_state.aszLogPath[g_state.nLogIndex.load()];
    if (!*pszPath)
        return -1;
    return Win::OpenForAppend(pszPath);
}

void WriteNamedStackAndBackups()
{
    BackupModifiedDocuments();
    const int nFd = OpenLog();
    if (nFd < 0)
        return;
    {
        CSafeWriter w(nFd);
        w.Put("\nStack with names ::");
        PutStack(w, g_state.aFrames, g_state.nFrames, g_state.aModules, g_state.nModules, true);
    }
    Win::CloseDescriptor(nFd);
}

// The notice comes from a program of its own, started detached: a window
// shown from a crashed process could hang on the very thing that crashed.
void SpawnNotice()
{
    if (g_state.nNoticeArgs == 0)
        return;
    int n = 0;
    for (; n < g_state.nNoticeArgs; ++n)
        g_state.apNoticeArgv[n] = g_state.aszNotice[n];
    g_state.apNoticeArgv[n++] = g_state.aszLogPath[g_state.nLogIndex.load()];
    if (g_state.szMessage[0])
        g_state.apNoticeArgv[n++] = g_state.szMessage;
    g_state.apNoticeArgv[n] = nullptr;
    Win::SpawnDetached(g_state.apNoticeArgv);
}

// What follows the report in every handler.
void AfterReport()
{
    Win::RunLimited(&WriteNamedStackAndBackups, g_state.nBackupSeconds);
    SpawnNotice();
}

// The first frame of the faulting code: backtrace starts in the handler.
int FirstFrameAt(std::uintptr_t nPc)
{
    for (int i = 0; i < g_state.nFrames; ++i)
        if (reinterpret_cast<std::uintptr_t>(g_state.aFrames[i]) == nPc)
            return i;
    return 0;
}

void TakeStack(int nSkipTo)
{
    const int nFirst = nSkipTo;
    if (nFirst > 0)
    {
        for (int i = nFirst; i < g_state.nFrames; ++i)
            g_state.aFrames[i - nFirst] = g_state.aFrames[i];
        g_state.nFrames -= nFirst;
    }
}

// A second fatal signal while a report is being written: from another thread
// (the handler blocks the fatal signals on its own thread, so its own fault
// ends the process at once). That thread waits for the report to end the process.
[[noreturn]] void WaitForTheReport(int nSignal)
{
    for (int i = 0; i < (g_state.nBackupSeconds + 10) * 100; ++i)
        Win::SleepMilliseconds(10);
    Win::EndByFault(nSignal);
}

void OnFault(const Win::SFault& fault)
{
    if (g_state.bInCrash.exchange(true))
        WaitForTheReport(fault.nSignal);
    const std::uintptr_t nPc = fault.nPc;
    g_state.nFrames = Win::CaptureStack(g_state.aFrames, kMaxFrames);
    TakeStack(FirstFrameAt(nPc));
    g_state.nModules = Win::ReadModules(g_state.aModules, kMaxModules);

    const int nFd = OpenLog();
    if (nFd >= 0)
    {
        QM::Log::CSpecialFuncStackUnwind::DumpForCrash(nFd);
        {
            CSafeWriter w(nFd);
            w.Put("\n\ncrash on address :: ").Hex(nPc).Put("\n");
            w.Put("Crash in ");
            PutCrashModule(w, g_state.aModules, g_state.nModules, nPc);
            w.Put("\n");
            PutModules(w, g_state.aModules, g_state.nModules);
            w.Put(fault.pszKind);
        }
        {
            CSafeWriter w(nFd);
            PutStack(w, g_state.aFrames, g_state.nFrames, g_state.aModules, g_state.nModules, false);
        }
        Win::CloseDescriptor(nFd);
    }
    AfterReport();
    Win::EndByFault(fault.nSignal);
}

// The report of std::terminate and of a pure-virtual call: no fault address,
// the stack from where it was called.
void ReportWithoutFault(const char* pszFirstLine, const char* pszKind)
{
    g_state.nFrames = Win::CaptureStack(g_state.aFrames, kMaxFrames);
    TakeStack(g_state.nFrames > 2 ? 2 : 0); // the handler's own frames
    g_state.nModules = Win::ReadModules(g_state.aModules, kMaxModules);
    const int nFd = OpenLog();
    if (nFd < 0)
        return;
    QM::Log::CSpecialFuncStackUnwind::DumpForCrash(nFd);
    {
        CSafeWriter w(nFd);
        if (pszFirstLine)
            w.Put(pszFirstLine);
        PutModules(w, g_state.aModules, g_state.nModules);
        if (pszKind)
            w.Put(pszKind);
    }
    {
        CSafeWriter w(nFd);
        PutStack(w, g_state.aFrames, g_state.nFrames, g_state.aModules, g_state.nModules, false);
        if (g_state.szMessage[0])
            w.Put("\nException: ").Put(g_state.szMessage).Put("\n");
    }
    Win::CloseDescriptor(nFd);
}

// The message of the exception being handled. Not a signal handler: the
// exception object is still alive and may be asked.
void TakeExceptionMessage()
{
    try
    {
        if (std::exception_ptr p = std::current_exception())
            std::rethrow_exception(p);
    }
    catch (const QM::Base::CException& e)
    {
        Win::CopyText(g_state.szMessage, kMessageSize, Win::ToUtf8(e.GetMessage()).c_str());
    }
    catch (const std::exception& e)
    {
        Win::CopyText(g_state.szMessage, kMessageSize, e.what());
    }
    catch (...)
    {
    }
}

[[noreturn]] void OnTerminate()
{
    if (g_state.bInCrash.exchange(true))
        WaitForTheReport(Win::AbortFault());
    TakeExceptionMessage();
    ReportWithoutFault(nullptr, "\n\n!!USER EXEPTION!!\n\n");
    AfterReport();
    Win::EndByFault(Win::AbortFault());
}

std::string ToOs(const std::wstring& s)
{
    try
    {
        return Win::ToOsPath(s);
    }
    catch (const std::exception&)
    {
        return Win::ToUtf8(s);
    }
}

} // namespace

// --- the writer ------------------------------------------------------------------------------------

namespace Detail
{

CSafeWriter& CSafeWriter::Put(const char* psz)
{
    return Put(psz, std::strlen(psz));
}

CSafeWriter& CSafeWriter::Put(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        if (m_nUsed == sizeof m_aBuffer)
            Flush();
        m_aBuffer[m_nUsed++] = p[i];
    }
    return *this;
}

CSafeWriter& CSafeWriter::Hex(std::uintptr_t n)
{
    char sz[18] = {'0', 'x'};
    for (int i = 0; i < 16; ++i)
        sz[2 + i] = "0123456789abcdef"[(n >> ((15 - i) * 4)) & 15];
    return Put(sz, sizeof sz);
}

void CSafeWriter::Flush()
{
    if (m_pString)
        m_pString->append(m_aBuffer, m_nUsed);
    else
        Win::WriteAllTo(m_nFd, m_aBuffer, m_nUsed); // best effort: a full disk loses the rest of this section
    m_nUsed = 0;
}

int FindModule(const SModule* aModules, int nCount, std::uintptr_t nAddress)
{
    int nFound = -1;
    for (int i = 0; i < nCount; ++i)
        if (nAddress >= aModules[i].nStart && nAddress <= aModules[i].nEnd)
            nFound = i;
    return nFound;
}

void PutCrashModule(CSafeWriter& w, const SModule* aModules, int nCount, std::uintptr_t nAddress)
{
    if (nAddress == 0)
        return;
    const int i = FindModule(aModules, nCount, nAddress);
    if (i < 0)
        return;
    w.Put("Module name:: ").Put(aModules[i].szName).Put(" ; ");
    w.Put(" Offset ").Hex(nAddress - aModules[i].nStart).Put(";");
}

void PutModuleLine(CSafeWriter& w, const SModule& module)
{
    w.Put("Module name:: ").Put(module.szName).Put(" ; ");
    w.Put("Start Addr :: ").Hex(module.nStart).Put(" ; End Addr ").Hex(module.nEnd).Put(";\n");
}

void PutModules(CSafeWriter& w, const SModule* aModules, int nCount)
{
    w.Put("Program build version in ").Put(kBuildVersion).Put("\n");
    w.Put("Modules ::\n");
    for (int i = 0; i < nCount; ++i)
        PutModuleLine(w, aModules[i]);
}

void PutStack(CSafeWriter& w, void* const* aFrames, int nFrames, const SModule* aModules, int nModules,
              bool bNames)
{
    w.Put("\nBEGIN UNWINDE STACK\n");
    for (int i = 0; i < nFrames; ++i)
    {
        const auto nPc = reinterpret_cast<std::uintptr_t>(aFrames[i]);
        if (nPc == 0)
            continue;
        w.Put("stack record:: ");
        // Below the first frame the addresses are return addresses: the call lies just before.
        if (bNames)
        {
            const std::string sName = Win::FunctionName(i == 0 ? nPc : nPc - 1);
            w.Put(sName.c_str(), sName.size());
        }
        w.Put(" ;; module -- ");
        const int nModule = FindModule(aModules, nModules, nPc);
        if (nModule >= 0)
            w.Put(aModules[nModule].szName);
        w.Put("  ; ").Hex(nPc).Put("\n");
    }
    w.Put("\nEND UNWINDE STACK\n");
}

bool IsInstalled()
{
    return g_state.bInstalled;
}

void ReportPureCall()
{
    if (g_state.bInCrash.exchange(true))
        WaitForTheReport(Win::AbortFault());
    ReportWithoutFault("PureVirtualFuncCallExeption!!!\n", nullptr);
    AfterReport();
    Win::EndByFault(Win::AbortFault());
}

} // namespace Detail

// --- installation ----------------------------------------------------------------------------------

void InstallCrashHandlers(const SCrashSettings& settings)
{
    std::lock_guard lock(g_settingsMutex);
    LinkPureCallHandler();
    SetCrashLogPath(settings.sLogPath);
    g_state.nNoticeArgs = 0;
    for (const std::wstring& sArg : settings.aNoticeCommand)
        if (g_state.nNoticeArgs < kMaxNoticeArgs)
            Win::CopyText(g_state.aszNotice[g_state.nNoticeArgs++], kPathSize, ToOs(sArg).c_str());
    g_state.nBackupSeconds = settings.nBackupSeconds > 0 ? settings.nBackupSeconds : 1;
    if (g_state.bInstalled.exchange(true))
        return;

    // Every fatal signal is held while the report is written, so a fault inside it ends the process at once.
    Win::InstallFaultHandler(&OnFault);
    std::set_terminate(&OnTerminate);
}

bool AreCrashHandlersInstalled()
{
    return g_state.bInstalled;
}

void SetCrashLogPath(const std::wstring& sPath)
{
    // The handler reads the slot the index names; the other one is written and then named.
    static std::mutex s_mutex;
    std::lock_guard lock(s_mutex);
    const int nNext = 1 - g_state.nLogIndex.load();
    Win::CopyText(g_state.aszLogPath[nNext], kPathSize, ToOs(sPath).c_str());
    g_state.nLogIndex = nNext;
}

bool AddBackupSource(QM::SDK::ICrashBackupSource* pSource)
{
    for (auto& slot : g_state.apSources)
    {
        QM::SDK::ICrashBackupSource* pEmpty = nullptr;
        if (slot.compare_exchange_strong(pEmpty, pSource))
            return true;
    }
    return false;
}

void RemoveBackupSource(QM::SDK::ICrashBackupSource* pSource)
{
    for (auto& slot : g_state.apSources)
    {
        QM::SDK::ICrashBackupSource* pExpected = pSource;
        slot.compare_exchange_strong(pExpected, nullptr);
    }
}

int BackupModifiedDocuments()
{
    int nWritten = 0;
    for (auto& slot : g_state.apSources)
    {
        QM::SDK::ICrashBackupSource* pSource = slot.load();
        if (!pSource)
            continue;
        try
        {
            pSource->ForEachTextDocument(
                [&nWritten](QM::SDK::ICrashBackupDocument& document)
                {
                    try
                    {
                        if (!document.IsModified())
                            return;
                        const std::wstring sPath = document.GetPathName();
                        if (sPath.empty())
                            return;
                        document.SaveToFile(sPath + L".qmback");
                        ++nWritten;
                    }
                    catch (...)
                    {
                        // One document that cannot be saved does not stop the others.
                    }
                });
        }
        catch (...)
        {
        }
    }
    // The documents first: they are the user's work, and what a source keeps besides may take
    // the rest of the time allowed.
    for (auto& slot : g_state.apSources)
        if (QM::SDK::ICrashBackupSource* pSource = slot.load())
            try
            {
                pSource->KeepState();
            }
            catch (...)
            {
            }
    return nWritten;
}

// --- outside a crash -------------------------------------------------------------------------------

std::string BuildModuleList(std::uintptr_t nAddress, std::vector<std::string>& aLines)
{
    std::vector<SModule> aModules(kMaxModules);
    const int nCount = Win::ReadModules(aModules.data(), kMaxModules);
    for (int i = 0; i < nCount; ++i)
    {
        std::string sLine;
        {
            CSafeWriter w(-1, &sLine);
            PutModuleLine(w, aModules[std::size_t(i)]);
        }
        aLines.push_back(std::move(sLine));
    }
    std::string sCrashModule;
    {
        CSafeWriter w(-1, &sCrashModule);
        PutCrashModule(w, aModules.data(), nCount, nAddress);
    }
    return sCrashModule;
}

void WriteCrashDump(const std::wstring& sPath, QM::Editor::IDocBuffer* pBuffer)
{
    std::string sReport = "Stack state\n";
    {
        std::vector<SModule> aModules(kMaxModules);
        const int nModules = Win::ReadModules(aModules.data(), kMaxModules);
        void* aFrames[kMaxFrames];
        const int nFrames = Win::CaptureStack(aFrames, kMaxFrames);
        CSafeWriter w(-1, &sReport);
        PutModules(w, aModules.data(), nModules);
        // From the caller on: this function's own frame says nothing.
        PutStack(w, aFrames + (nFrames > 1 ? 1 : 0), nFrames > 1 ? nFrames - 1 : nFrames, aModules.data(),
                 nModules, true);
    }
    if (pBuffer)
    {
        sReport += "DOCCONTENT\n";
        sReport += Win::ToUtf8(pBuffer->GetText(L"\n") + L"\n");
        sReport += "\nENDDOCCONTENT\n";
    }
    try
    {
        Win::CFile file(sPath, Win::CFile::EMode::Append);
        file.Write(sReport);
        file.Close();
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, "Cannot write the crash dump: " + std::string(e.what()));
    }
}

} // namespace QM::Crash
