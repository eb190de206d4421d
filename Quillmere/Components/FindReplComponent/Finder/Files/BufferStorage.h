#pragma once
// What a search walks: the units of its scope one after another (the active view, the
// selection, open documents, files of folders or of the project), each as one text source. The
// searchers ask the storage for the current text and tell it to move on; the storage owns the
// source. Three kinds, one per kind of run, differ in the source they make for a file.

#include "Interface/Base/Exception.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/FileList.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FilePrefilter.h"

#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Editor
{
class IViewEdit;
}

namespace QM::Encoding
{
class IEnc;
}

namespace QM::Find
{

class CFindData;
class CFindText;

// There is no text to search: the run ends.
class CNoBuffer : public QM::Base::CWorkError
{
public:
    CNoBuffer() { Init(std::string(), 0, std::string()); }
};

// A closed file whose replacements were not written back, and why.
struct SWriteFailure
{
    std::wstring sPath;
    std::wstring sReason;
};

// Find and replace next and previous, on the user-interface thread.
class CBufferStorage
{
public:
    CBufferStorage() = default;
    CBufferStorage(const CBufferStorage&) = delete;
    CBufferStorage& operator=(const CBufferStorage&) = delete;

    virtual IFileList& GetFileList() { return m_fileList; }
    // The selection of the selection's document (else the active one); CNoBuffer when it is
    // not open.
    virtual CFindText* CreatePartText();
    virtual CFindText* CreateFileText(const std::wstring& sPath);
    virtual CFindText* CreateCurrentViewText();
    virtual CFindText* CreateText(const std::wstring& sName);
    virtual ~CBufferStorage();
    // Starts a search of the request's scope. CAccessViolation for a dead request.
    virtual void Init(QM::SDK::IApplication* pApplication, CFindData* pRequest);
    // The source of the current unit, made anew when the user has moved to another view since
    // the last call. CNoBuffer when no unit is left.
    virtual CFindText* GetCurrentText();
    // Leaves the current unit (a closed file is written back); false when none is left.
    virtual bool NextFile();
    // The current unit's source made anew, to see the document's present text.
    virtual CFindText* Reload();

    // The name output lines show: the selection's document path for the selection.
    std::wstring GetFileName() const;
    // The closed files of this search that were not written back.
    const std::vector<SWriteFailure>& GetWriteFailures() const { return m_aWriteFailures; }

protected:
    // Destroys the current source; a closed file it changed is written back first and a
    // failure is kept among the write failures.
    void ReleaseCurrent();

    bool m_bCurrentView = false;
    QM::SDK::IApplication* m_pApplication = nullptr;
    // Compared by identity only: the view the current source was made for.
    QM::Editor::IViewEdit* m_pRecordedView = nullptr;
    CMainFileList m_fileList;
    CFindText* m_pCurrent = nullptr;
    std::wstring m_sCurrentFile;
    std::wstring m_sSelectionPath;
    std::vector<SWriteFailure> m_aWriteFailures;
};

// Replace all, on the user-interface thread: a file that is not open is edited on disk, or
// opened in the editor when "Open replaced document" is on.
class CClosedBufferStorage : public CBufferStorage
{
public:
    CFindText* CreateFileText(const std::wstring& sPath) override;
    void Init(QM::SDK::IApplication* pApplication, CFindData* pRequest) override;
    CFindText* Reload() override { return m_pCurrent; }

    bool GetOpenReplaced() const { return m_bOpenReplaced; }

private:
    bool m_bOpenReplaced = false;
};

// Find all on the finder's worker thread. Init, on the user-interface thread, copies what the
// run reads of the editor: the active view or the selection, and the text of every open
// document. The worker then reads only those copies and files on disk, never a view.
class CClosedBufferStorageForThread : public CBufferStorage
{
public:
    CFindText* CreatePartText() override;
    CFindText* CreateFileText(const std::wstring& sPath) override;
    CFindText* CreateCurrentViewText() override;
    ~CClosedBufferStorageForThread() override;
    void Init(QM::SDK::IApplication* pApplication, CFindData* pRequest) override;
    // No view is asked for: the source of the current unit.
    CFindText* GetCurrentText() override;
    CFindText* Reload() override { return m_pCurrent; }
    // What finds the matches of a file kept as its bytes.
    const CFilePrefilter& GetPrefilter() const { return m_prefilter; }

private:
    void DropPrepared();

    // The source of the scope current document or selected text, made at Init.
    CFindText* m_pPrepared = nullptr;
    // Passes over the files whose bytes hold no match without decoding them.
    CFilePrefilter m_prefilter;
    // The default encoding at Init: the store of every file of the run is made with it.
    QM::Encoding::IEnc* m_pDefaultEncoding = nullptr;
    // (path, text with "\n") of each open document at Init.
    std::vector<std::pair<std::wstring, std::wstring>> m_aCopies;
};

} // namespace QM::Find
