#pragma once
// The crash report. When the program dies of a fatal signal (a bad memory
// access, an illegal instruction, a division by zero, abort), of an
// exception nobody caught (std::terminate) or of a call of a pure virtual
// function, a report is appended to "quillmere.log" in the data folder:
//
//   crash on address :: 0x00005586c1e2a1f4          (fatal signals only)
//   Crash in Module name:: quillmere ;  Offset 0x000000000002a1f4;
//   Program build version in 5.10.1
//   Modules ::
//   Module name:: libc.so.6 ; Start Addr :: 0x00007f... ; End Addr 0x00007f...;
//   !!EXCEPTION_ACCESS_VIOLATION!!
//   BEGIN UNWINDE STACK / stack record:: ... / END UNWINDE STACK
//
// Addresses have 16 hexadecimal digits. The report is written first, by
// async-signal-safe code from buffers made at installation (a crashed heap
// or a lock held by the dying thread cannot stop it). Only then, in a copy
// of the process that is ended when it exceeds the time limit, the stack is
// written again with function names and the modified documents are backed
// up ("<path>.qmback", see Interface/SDK/ICrashBackup.h). Last, the crash
// notice is shown by a separate process: the handler itself never shows a
// window.

#include <cstdint>
#include <string>
#include <vector>

namespace QM::SDK
{
class ICrashBackupSource;
}
namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::Crash
{

struct SCrashSettings
{
    // The log the reports are appended to.
    std::wstring sLogPath;
    // The program that shows the notice and its first arguments; the log path
    // and, for an uncaught exception, its message follow them. Empty: no notice.
    std::vector<std::wstring> aNoticeCommand;
    // How long the names of the stack and the document backups may take together.
    int nBackupSeconds = 5;
};

// Installs the handlers for the fatal signals, std::terminate and pure
// virtual calls, with an alternate signal stack for the calling thread (so a
// stack overflow is reported too). Call once, early, on the main thread;
// a second call only changes the settings.
void InstallCrashHandlers(const SCrashSettings& settings);
bool AreCrashHandlersInstalled();
// The data folder follows portable mode: the log moves with it.
void SetCrashLogPath(const std::wstring& sPath);

// Documents whose changes a crash must not lose. A source stays registered
// until it is removed; at most 16 at a time (AddBackupSource is false beyond).
bool AddBackupSource(QM::SDK::ICrashBackupSource* pSource);
void RemoveBackupSource(QM::SDK::ICrashBackupSource* pSource);
// Saves every modified text document of the registered sources beside its
// file as "<path>.qmback"; a document that fails does not stop the others.
// Then every source keeps the rest of its state (KeepState).
// Returns the number of backups written.
int BackupModifiedDocuments();

// IApplication::WriteCrashDump: appends "Stack state", the build version, the
// module list, the current stack with function names and, when a buffer is
// given, its text between "DOCCONTENT" and "ENDDOCCONTENT" (UTF-8, each line
// followed by a line feed). Best effort: a file that cannot be opened is skipped.
void WriteCrashDump(const std::wstring& sPath, QM::Editor::IDocBuffer* pBuffer);

// The module lines of the process, one per mapped file, and the text naming
// the module that holds nAddress with the offset into it ("" when none does,
// or when nAddress is 0).
std::string BuildModuleList(std::uintptr_t nAddress, std::vector<std::string>& aLines);

} // namespace QM::Crash
