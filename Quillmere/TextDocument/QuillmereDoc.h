#pragma once
// The host's document for every text file the editor shows: a class-library document, the
// IStandartDocument components see and a component store for per-document parts. The text
// lives in the editor's controller, which the document owns; the document reads and writes the
// file, keeps its encoding, line-break style and title (with a trailing '*' while modified),
// announces its life through signals, and implements background documents (kept open without a
// visible frame), auxiliary documents (saved by another document) and documents that keep
// other documents open.
//
// User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/buffer/DocText.h"
#include "Quillmere/DocManager/HostDocument.h"
#include "Win/Gui/DocView.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
class CChildFrame;

class CQuillmereDoc : public Win::CDocument,
                      public QM::SDK::CStorageImpl<QM::SDK::IStandartDocument>,
                      public QM::SDK::IHostDocument
{
public:
    explicit CQuillmereDoc(QM::SDK::IApplication* pApp);
    ~CQuillmereDoc() override;

    // The class record through which a template makes documents of this class.
    static Win::CRuntimeClass* RuntimeClass(QM::SDK::IApplication* pApp);

    // The file as the last open or reload read it: the checksum of the bytes read (taken on the
    // reading thread), and its time and size just before the read. The check for files changed
    // elsewhere starts from it instead of reading a large file again on the window's thread.
    struct SFileState
    {
        std::wstring sPath;
        std::chrono::system_clock::time_point tModified;
        std::uint64_t nSize = 0;
        std::uint32_t nCrc = 0;
        bool bKnown = false;
    };
    const SFileState& GetStateAtRead() const { return m_stateAtRead; }

    // IBase
    void Release() override { delete this; }

    // IDocument
    QM::SDK::IStandartView* GetActiveView() override;
    void Activate() override;
    std::wstring GetTitle() override;
    std::wstring GetPathName() override;
    void UpdateAllViews() override { Win::CDocument::UpdateAllViews(nullptr); }
    bool Close() override;
    bool IsModified() override { return Win::CDocument::IsModified(); }
    void Reserved9() override {}
    void Save() override;
    bool WriteToFile(const std::wstring& sPath) override;
    bool Rename(const std::wstring& sNewPath) override;
    void Reserved13(int) override {}
    bool IsHiddenClosed() override { return m_bHiddenClosed; }
    void HoldDocument(QM::SDK::IStandartDocument* pDocument) override;
    bool IsDirty(int nKey) override;
    void SetDirty(int nKey, bool bDirty) override;
    bool IsDelegatedSave() override { return IsAuxiliary(); }
    bool IsDirtyInHeld(int nKey) override;
    void Reserved20(int) override {}
    void NotifyFrameCreating(QM::SDK::IChildFrame* pFrame) override;
    bool IsAuxiliary() override { return m_bAuxiliary; }
    bool IsSpecialDocument() override { return false; }
    std::wstring GetTabToolTip() override { return {}; }
    void SetBackground(int nMode) override;

    // IStandartDocument
    std::wstring GetSourceAddress() override { return m_strSourceAddress; }
    QM::Editor::IController* GetController() override;
    QM::SDK::IFileType* GetFileType() override { return m_pFileType; }
    void SetFileType(QM::SDK::IFileType* pFileType) override;
    QM::Encoding::IEnc* GetEncoding() override;
    std::wstring GetLineBreak() override { return m_strLineBreak; }
    std::wstring GetExtraInfo() override { return m_strExtraInfo; }
    void SetExtraInfo(const std::wstring& sInfo) override;
    // The user's choice: from then on every line ends with it.
    void SetLineBreak(const std::wstring& sLineBreak) override;
    void ReloadFromDisk() override;
    bool HasMixedLineBreaks() override;

    // IHostDocument
    QM::SDK::IHostChildFrame* GetHostFrame() override;
    void ClearHostFrame() override { m_pFrame = nullptr; }
    void SetHiddenClosed(bool bHidden) override;
    void AddBackgroundOpen() override;
    bool HasPath() override { return !Win::CDocument::GetPathName().empty(); }
    bool SaveModified() override;
    int AskSaveModified() override;
    bool ApplySaveAnswer(int nAnswer) override;
    bool DoFileSave() override;
    bool OnSaveDocument(const std::wstring& sPath) override;

    // CDocument
    void SetTitle(const std::wstring& sTitle) override;
    void SetModifiedFlag(bool bModified = true) override { Win::CDocument::SetModifiedFlag(bModified); }
    bool OnNewDocument() override;
    bool OnOpenDocument(const std::wstring& sPath) override;
    void OnCloseDocument() override;
    bool DoSave(const std::wstring& sPath, bool bReplace = true) override;
    void AddToRecentFileList(const std::wstring& sPath) override;

    // QM::Base::CAccessViolation when the application is not alive.
    virtual QM::SDK::IApplication* GetApplication();
    virtual void UpdateTitle();
    virtual bool IsBackground() { return m_bBackground != 0; }

    // A second document shown inside an existing frame (the child frame's auxiliary document):
    // a controller with an empty text and no undo; no title, no signals.
    bool InitAuxiliary();
    // The first text view; QM::Base::CWorkError "No view" when there is none.
    QM::SDK::IStandartView* GetFirstView();
    // The save dialog; false when cancelled or when the save failed.
    bool SaveAs();

    // The template closes every document for real: holding relations no longer count.
    void ForgetHeldDocuments() { m_heldDocuments.clear(); }
    CChildFrame* GetFrame() const { return m_pFrame; }
    void SetFrame(CChildFrame* pFrame) { m_pFrame = pFrame; }

    int m_bAuxiliary = 0;
    int m_bHiddenClosed = 0;
    int m_bBackground = 0;
    int m_nHoldCount = 0;
    CDocument* m_pDelegate = nullptr;

private:
    // What reading a file gives: its text, or its lines when split, and the line break most of
    // its lines have (the default one when none has a break).
    struct SFileText
    {
        std::wstring sText;
        QM::Editor::CDocLines lines;
        std::wstring sLineBreak;
        // Whether the file starts with the mark of the encoding it was read in.
        bool bWithMark = true;
        // The lines' breaks by kind (every line's), counted where they were split.
        std::array<int, QM::Base::kLineBreakKinds> anLineBreaks{};
        bool bBreaksCounted = false;
        // The file as it was read: its checksum, and its time and size just before the read.
        SFileState state;
    };
    // The bytes of the file read and decoded with the encoding (null: detected, and then
    // stored through ppEncoding), split into lines with bSplit; false with a message for a file
    // that cannot be read (when bReportOpenError), and without one when the program was told to
    // quit while a large file was read. A large file is read on a worker thread while the
    // window keeps painting, with its progress in the status bar.
    // A byte-order mark at the start of the file decides the encoding, whatever was asked for:
    // pEncoding then becomes the mark's.
    bool ReadText(const std::wstring& sPath, QM::Encoding::IEnc*& pEncoding, SFileText& file, bool bSplit,
                  bool bReportOpenError);
    // Says on the status bar, for a while, that the file opened in the encoding of its mark
    // rather than in the one chosen.
    void ShowMarkNote(QM::Encoding::IEnc* pChosen, QM::Encoding::IEnc* pMark);
    // The controller of the lines (none: one empty line).
    void MakeController(QM::Editor::CDocLines&& lines);
    // The text as the file gets it: each line with its own break, or every line with the one
    // a save as is converting to.
    std::wstring GetFileText();
    // The default encoding and line break and an empty text; a new document also takes its
    // title and is announced.
    bool StartEmpty(bool bAuxiliary);
    void OnModifiedChanged(bool bModified);
    void OnViewCreated(QM::SDK::IView* pView);
    friend class CViewCreatedHub;
    void ReleaseHeldDocuments();
    // The frame of the first view, or null.
    CChildFrame* FirstViewFrame();

    QM::SDK::IApplication* m_pApp;
    QM::Editor::IController* m_pController = nullptr;
    QM::SDK::IFileType* m_pFileType = nullptr;
    QM::Encoding::IEnc* m_pEncoding = nullptr;
    // Whether saving writes the encoding's byte-order mark: the file had it when read, or the
    // user saved in the encoding with Save As. A file read without one keeps without one.
    bool m_bWithMark = true;
    class CStatusNote;
    std::unique_ptr<CStatusNote> m_pMarkNote;
    // The break of lines that have none of their own (Lib/buffer/LineBreak.h).
    std::wstring m_strLineBreak = L"\n";
    // While a save as writes with a line break the user chose: that break.
    std::wstring m_strConvertTo;
    std::wstring m_strSourceAddress;
    std::wstring m_strExtraInfo;
    CChildFrame* m_pFrame = nullptr;
    std::vector<QM::SDK::IStandartDocument*> m_heldDocuments;
    std::vector<std::pair<int, int>> m_dirtyFlags{{0, 0}, {1, 0}};
    SFileState m_stateAtRead;
    boost::signals2::scoped_connection m_modified;
};
