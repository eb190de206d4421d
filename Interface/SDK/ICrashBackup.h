#pragma once
// What the crash report asks of the documents: when the program crashes,
// every modified text document is saved beside its file, as the document's
// path followed by ".qmback", so that the user's unsaved work survives.
//
// The holder of the open documents (the document manager) implements
// ICrashBackupSource and registers it with the host's crash report
// (QM::Crash::AddBackupSource) for as long as it exists. Components register
// theirs through the application (IApplication::AddCrashBackupSource).
//
// These calls are made only after a crash, in a copy of the crashed process
// that is ended when it takes longer than the backup time limit: they must
// not wait for other threads (which do not exist in that copy). Exceptions
// are caught document by document.

#include <functional>
#include <string>

namespace QM::SDK
{

// One open text document as the backup sees it.
class ICrashBackupDocument
{
public:
    virtual ~ICrashBackupDocument() = default;
    virtual bool IsModified() = 0;
    // The document's file; empty for a document that was never saved (it has no place for a backup).
    virtual std::wstring GetPathName() = 0;
    // Writes the whole text, as saving the document would, to that file. Throws on failure.
    virtual void SaveToFile(const std::wstring& sPath) = 0;
};

class ICrashBackupSource
{
public:
    virtual ~ICrashBackupSource() = default;
    // Calls fnVisit for every open text document.
    virtual void ForEachTextDocument(const std::function<void(ICrashBackupDocument&)>& fnVisit) = 0;
    // Writes what else the source keeps in memory only and a crash must not lose (called after
    // every source's documents were backed up).
    virtual void KeepState() {}
};

} // namespace QM::SDK
