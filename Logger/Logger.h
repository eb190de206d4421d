#pragma once
// Diagnostic logging shared by every deliverable that links libLogger.so.
//
// Almost everything here is a scope object whose constructor and destructor do
// the work: stacks of function names that can be dumped after a crash, message
// lines, an exception report, switches for the log and a simple profiler. The
// library also owns the process-wide check counter that the check macro of the
// foundation code bumps before every check.
//
// Where the lines go. Both files live in the per-user data folder (see
// Win::GetUserDataFolder: $QM_USER_DATA, else the XDG data folder):
//   quillmere.log       message lines, exception reports, depth-stack lines,
//                       collector lines and the dumps of both name stacks;
//   quillmere_spec.log  special message lines.
// The folder is looked up again on every write (nothing is cached), so a test
// that points QM_USER_DATA at a fresh folder before writing gets its lines
// there. It is created on the first write that needs it; when it cannot be
// created the files go to the program folder instead.
//
// Every write is one open-append-close (O_APPEND, so lines of concurrent
// writers never overwrite each other); nothing stays open between writes.
// Text is UTF-8 and every line ends with "\n". A writer never throws and never
// reports its own file errors: a line that cannot be written is lost.
//
// The function stack and the special stack are kept per thread: a push or pop
// touches only the calling thread's list. A dump lists, between its two marker
// lines, a "Thread <id>" line (the Linux thread id) followed by that thread's
// names, oldest first, for every thread whose list is not empty. The depth
// stack of CStackWriter is one list for the whole process.

#include <atomic>
#include <cstdint>
#include <string>

// Every class here is used from other shared objects and plug-ins.
#define QM_LOG_API __attribute__((visibility("default")))

namespace QM::Log
{

// The process-wide check counter. Inc runs before every check of every
// deliverable, so it is one relaxed atomic increment and nothing more.
class QM_LOG_API CLogIt
{
public:
    static void Inc() { m_nLogIt.fetch_add(1, std::memory_order_relaxed); }
    static int Get() { return m_nLogIt.load(std::memory_order_relaxed); }

    static std::atomic<int> m_nLogIt;
};

// Pushes a name on the calling thread's function stack for its lifetime.
class QM_LOG_API CFuncStackWriter
{
public:
    explicit CFuncStackWriter(const std::string& sName);
    ~CFuncStackWriter();
};

// Pushes a name on the calling thread's function stack and leaves it there.
class QM_LOG_API CPushMessageToFuncLog
{
public:
    explicit CPushMessageToFuncLog(const std::string& sName);
};

// Removes the newest name of the calling thread's function stack (nothing when it is empty).
class QM_LOG_API CPopMessageToFuncLog
{
public:
    CPopMessageToFuncLog();
};

// CFuncStackWriter that works only while the log switch is on (checked on entry and again on exit).
class QM_LOG_API CDrivenFuncStackWriter
{
public:
    explicit CDrivenFuncStackWriter(const std::string& sName);
    ~CDrivenFuncStackWriter();
};

// Pushes a qualified method name ("CccViewItem::Draw") on the calling thread's
// special stack for its lifetime; the crash report dumps that stack.
class QM_LOG_API CSpecialFuncStackWriter
{
public:
    explicit CSpecialFuncStackWriter(const std::string& sName);
    ~CSpecialFuncStackWriter();
};

// Dumps the function stacks into quillmere.log ("Last functions" ... "End Last functions").
class QM_LOG_API CFuncStackUnwind
{
public:
    CFuncStackUnwind();
};

// The same dump into the same quillmere.log (it once went to a file of its own).
class QM_LOG_API CFuncStackUnwind1
{
public:
    CFuncStackUnwind1();
};

// Dumps the special stacks into quillmere.log ("SPECIAL Last functions" ... "SPECIAL End Last functions").
class QM_LOG_API CSpecialFuncStackUnwind
{
public:
    CSpecialFuncStackUnwind();

    // The same dump for a crash handler, which must never wait for a lock: it
    // tries the stack lock for a short, bounded number of attempts and then
    // reads the stacks without it (a thread that died while holding the lock
    // would otherwise hang the report). The first form opens quillmere.log
    // itself; the second writes to a descriptor the handler already holds and
    // allocates no memory.
    static void DumpForCrash() noexcept;
    static void DumpForCrash(int nFd) noexcept;
};

// Writes a message line: [source TAB] line ":" TAB text.
class QM_LOG_API CMessageWriter
{
public:
    CMessageWriter(const std::string& sSource, int nLine, const std::string& sText);
    // The text is written as UTF-8.
    CMessageWriter(const std::string& sSource, int nLine, const std::wstring& sText);
};

// Writes an exception report framed by "!" lines, naming the newest depth-stack entry.
class QM_LOG_API CExceptionWriter
{
public:
    CExceptionWriter(const std::string& sSource, int nLine, const std::string& sText);
};

// Enters a level of the depth stack for its lifetime. While the write level is
// at least nLevel, entering and leaving write message lines indented by the
// depth ("F" on entry, "F Leave" on exit).
class QM_LOG_API CStackWriter
{
public:
    CStackWriter(const std::string& sSource, int nLine, const std::string& sFunction, int nLevel);
    ~CStackWriter();

private:
    int m_nLevel;
};

// While the log switch is on, writes its text as a line of its own.
class QM_LOG_API CDrivenFuncCollectorWriter
{
public:
    explicit CDrivenFuncCollectorWriter(const std::string& sText);
    ~CDrivenFuncCollectorWriter();
};

// Writes a line into quillmere_spec.log, as UTF-8 (a lone surrogate becomes '?').
class QM_LOG_API CSpecialMessageWriter
{
public:
    explicit CSpecialMessageWriter(const std::wstring& sText);
};

// Turns the log switch on; the effect outlives the object.
class QM_LOG_API CTurnOnLog
{
public:
    CTurnOnLog();
};

// Turns the log switch off; the effect outlives the object.
class QM_LOG_API CTurnOffLog
{
public:
    CTurnOffLog();
};

// Sets the write level for its lifetime and restores the previous one afterwards.
class QM_LOG_API CSetLogWriteLevel
{
public:
    explicit CSetLogWriteLevel(int nLevel);
    ~CSetLogWriteLevel();

private:
    int m_nOldLevel;
};

// Raises the profile counter for its lifetime; while it is above 0 the depth
// stack records when each level was entered. Never goes below 0.
class QM_LOG_API CEnableProfileStack
{
public:
    CEnableProfileStack();
    ~CEnableProfileStack();
};

} // namespace QM::Log

// Measures the milliseconds since it was made; writes nothing by itself.
class QM_LOG_API CProfiler
{
public:
    CProfiler(const std::string& sSource, int nLine, const std::string& sText);
    CProfiler(const CProfiler& other);
    CProfiler& operator=(const CProfiler& other);
    ~CProfiler();

    // Milliseconds since construction; the arguments only name the measuring point for the caller.
    int GetProfileTime(const std::string& sSource, int nLine, const std::string& sText) const;

private:
    std::uint64_t m_nStartTick;
    std::string m_sSource;
    int m_nLine;
    std::string m_sText;
};
