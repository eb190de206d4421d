#pragma once
// The application's document manager (QM::SDK::IDocManager) and its close session.
//
// Documents are found through the application's document templates, in template order and
// within a template in its order. Paths keep their native form; "file://" URLs are decoded;
// two paths name one document when Win::PathsEqual says so.

#include "Interface/SDK/ICrashBackup.h"
#include "Interface/SDK/IDocManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kit
{
class CMDIFrameWnd;
}

namespace QM::SDK
{

class IApplication;
class IDocTemplate;
class CQMDocManager;

class CCloseDocumentsSession : public ICloseDocumentsSession
{
public:
    explicit CCloseDocumentsSession(CQMDocManager* pManager) : m_pManager(pManager) {}

    void AddPath(std::wstring sPath) override;
    void AddDocument(IDocument* pDocument) override;
    int AddAll() override;
    bool Close() override;
    void Reserved() override {}

    // At shut-down hidden documents stay open as always, but a modified one is asked whether to
    // save its changes first, so that leaving the program cannot lose them unasked.
    void SetShutDown(bool bShutDown) { m_bShutDown = bShutDown; }
    const std::vector<IDocument*>& GetDocuments() const { return m_aDocuments; }

private:
    CQMDocManager* m_pManager;
    std::vector<IDocument*> m_aDocuments;
    bool m_bShutDown = false;
};

class CQMDocManager : public IDocManager, public ICrashBackupSource
{
public:
    // Carried into the document's own loading code, which the template's open cannot pass them
    // to; each is valid only during the one open or create call that set it.
    static QM::Encoding::IEnc* s_pOpenEncoding; // null: detect
    static std::wstring s_sNewDocExtension;     // empty: none

    // QM::Base::CAccessViolation for an application that is not alive.
    explicit CQMDocManager(IApplication* pApp);
    ~CQMDocManager() override;
    CQMDocManager(const CQMDocManager&) = delete;
    CQMDocManager& operator=(const CQMDocManager&) = delete;

    void Release() override {} // owned by the application

    IDocument* OpenDocument(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding, bool bVisible) override;
    IDocument* OpenAndShowDocument(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding) override;
    IDocument* OpenWithSecondTemplate(const std::wstring& sPath, int* pAlreadyOpen) override;
    IDocument* FindDocument(const std::wstring& sPath) override;
    IStandartDocument* FindStandartDocument(const std::wstring& sPath) override;
    void SaveAllModified() override;
    void BeginOpening(const std::wstring& sPath) override;
    void EndOpening(const std::wstring& sPath) override;
    IDocument* NewDocument(IFileType* pFileType) override;
    void NewDocumentWithText(std::wstring sExtension, std::wstring sText) override;
    void AddFileType(IFileType* pFileType) override;
    const std::vector<IFileType*>& GetFileTypes() override { return m_aFileTypes; }
    IFileType* AttachFileType(IDocument* pDocument) override;
    int GetOpenDocumentCount() override;
    std::vector<std::wstring> GetDocumentPaths() override;
    std::vector<IDocument*> GetDocuments() override;
    std::vector<std::wstring> GetLastClosedPaths() override { return m_aLastClosedPaths; }
    IDocument* GetActiveDocument() override;
    IStandartDocument* GetActiveStandartDocument() override;
    std::shared_ptr<ICloseDocumentsSession> CloseAllButActive() override;
    std::shared_ptr<ICloseDocumentsSession> CloseAll() override;
    std::shared_ptr<ICloseDocumentsSession> CloseDocument(const std::wstring& sPath) override;
    std::shared_ptr<ICloseDocumentsSession> CreateCloseSession() override;
    std::wstring GetFileFilter() override;
    int WriteTextFile(const std::wstring& sPath, const std::wstring& sText) override;

    // The class library's open entry: an open document with that path is brought up,
    // otherwise the first document template opens the file.
    IDocument* OpenDocumentFile(const std::wstring& sPath, bool bVisible);
    // The shut-down's session: CloseAll, asking also about modified hidden documents.
    std::shared_ptr<CCloseDocumentsSession> CloseAllAtShutDown();
    // After a crash: every modified host text document with a path writes its text beside
    // itself, to its path followed by ".qmback". Untitled documents have no place for it and are
    // logged. Nothing throws.
    void BackupModifiedDocuments();
    // ICrashBackupSource: the host text documents, whose text goes to the file as the
    // document's own encoding and line break have it. No dialog is ever shown.
    void ForEachTextDocument(const std::function<void(ICrashBackupDocument&)>& fnVisit) override;
    // Just before the process ends on the save-and-exit message: every document with a path
    // is saved to it without asking; untitled documents are skipped and logged. Nothing throws.
    void SaveEveryDocument();
    // The question for a file over the size of the setting (QuestionSize); false when the user
    // declined.
    bool ConfirmSize(const std::wstring& sPath);
    // The size in bytes over which a file is asked about: the "LargeFileSize" value of the
    // "Settings" section when it holds a positive one, else kMaxQuietSize.
    unsigned long long QuestionSize();

    // The path to open for what a caller gave: a "file:" URL becomes its path, fully
    // percent-decoded; anything else is kept as it is.
    static std::wstring NormalizePath(const std::wstring& sPath);
    // What the program says when it has no document template to open a file with.
    static std::wstring NoDocumentsText(const std::wstring& sPath);
    static constexpr const wchar_t* kNoDocumentsCaption = L"Documents not available yet";

    // A file of this size opens (shown coloured) in about two seconds on a two-core machine; a
    // smaller one needs no warning that it is slow.
    static constexpr unsigned long long kMaxQuietSize = 15000000;
    static constexpr const wchar_t* kSizeSection = L"Settings";
    static constexpr const wchar_t* kSizeEntry = L"LargeFileSize";

    // The main frame whose tab strips hold the documents' windows; null without one.
    Kit::CMDIFrameWnd* TabFrame();
    // Whether the document is one of those open.
    bool IsOpen(IDocument* pDocument);

private:
    enum class EOpenMode
    {
        Open,        // OpenDocument
        OpenAndShow, // OpenAndShowDocument
    };

    IDocument* Open(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding, bool bVisible, EOpenMode eMode);
    void ShowFound(IDocument* pDocument, EOpenMode eMode);
    bool IsBeingOpened(const std::wstring& sPath) const;
    std::vector<IDocTemplate*> GetTemplates();
    void RebuildMainMenu();
    // Runs fnEach for every document; an exception ends only that document's turn.
    void ForEachDocumentQuietly(const std::function<void(IDocument*)>& fnEach);

    IApplication* m_pApp;
    std::vector<IFileType*> m_aFileTypes;
    std::vector<std::wstring> m_aBeingOpened;
    std::vector<std::wstring> m_aLastClosedPaths;
};

} // namespace QM::SDK
