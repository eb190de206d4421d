#include "Quillmere/TextDocument/QuillmereDoc.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IStatusBar.h"
#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Interface/SDK/IReopenManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/buffer/LineBreak.h"
#include "Lib/helpers/Checksum.h"
#include "Lib/textfile/TextFile.h"
#include "Logger/Logger.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/FileDialogs/SaveFileDlg.h"
#include "Quillmere/ChildFrame/ChildFrame.h"
#include "Quillmere/DocManager/DocManager.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"
#include "Win/Reaper.h"
#include "Win/Thread.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using QM::Polyglot::CPolyglot;

namespace
{

const char* const kSource = "App\\Document\\QuillmereDoc";

void Check(bool bAlive, int nLine)
{
    QM::Base::CheckAlive(bAlive, nLine, kSource);
}

// A kind the text-file reader reports as the document line's break.
QM::Base::ELineBreak LineBreakOfKind(int nKind)
{
    switch (nKind)
    {
    case QM::TextFile::kLineBreakCRLF:
        return QM::Base::ELineBreak::CRLF;
    case QM::TextFile::kLineBreakLF:
        return QM::Base::ELineBreak::LF;
    case QM::TextFile::kLineBreakCR:
        return QM::Base::ELineBreak::CR;
    default:
        return QM::Base::ELineBreak::Default;
    }
}

// The reason an open failed, in the words of the class library's file-exception causes.
std::wstring CauseText(int nErrno)
{
    switch (nErrno)
    {
    case ENOENT:
        return L"The file could not be located";
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return L"All or part of the path is invalid";
    case EMFILE:
    case ENFILE:
        return L"The permitted number of open files was exceeded";
    case EACCES:
    case EPERM:
    case EISDIR:
        return L"The file could not be accessed";
    case EIO:
        return L"There was a hardware error";
    case ENOSPC:
        return L"The disk is full";
    default:
        return L"An unspecified error occurred";
    }
}

std::wstring WithoutStars(std::wstring s)
{
    while (!s.empty() && s.back() == L'*')
        s.pop_back();
    std::size_t nLead = 0;
    while (nLead < s.size() && s[nLead] == L'*')
        ++nLead;
    return s.substr(nLead);
}

std::wstring WithoutOneStar(std::wstring s)
{
    if (!s.empty() && s.back() == L'*')
        s.pop_back();
    return s;
}

std::wstring FirstExtension(QM::SDK::IFileType* pType)
{
    if (!QM::Base::IsAlive(pType))
        return {};
    const std::vector<std::wstring>* pExtensions = pType->GetExtensions();
    return pExtensions && !pExtensions->empty() ? pExtensions->front() : std::wstring();
}

// The byte-order mark an encoding writes first (none for an 8-bit page or UTF-8 without one).
std::string_view MarkOf(int nCodePage)
{
    switch (nCodePage)
    {
    case QM::TextFile::kUtf16BE:
        return "\xFE\xFF";
    case QM::TextFile::kUtf16LE:
        return "\xFF\xFE";
    case QM::TextFile::kUtf8:
        return "\xEF\xBB\xBF";
    default:
        return {};
    }
}

QM::Editor::IUndoRedo* UndoOf(QM::Editor::IController* pController)
{
    return QM::Base::IsAlive(pController) ? pController->GetUndoRedo() : nullptr;
}

} // namespace

// A message of the status bar that goes away by itself after a while, or with its document.
class CQuillmereDoc::CStatusNote : public QM::Base::ITimerHandler
{
public:
    static constexpr Win::UINT kShownMs = 15000;

    CStatusNote(QM::SDK::IMainFrame* pFrame, const std::wstring& sText) : m_pFrame(pFrame)
    {
        m_pLayer = pFrame->GetStatusBarHandler()->AddLayer(0, sText);
        if (QM::Base::ITimerController* pTimers = pFrame->GetTimerController())
            pTimers->AddTimer(this);
    }
    ~CStatusNote() override { Clear(); }
    CStatusNote(const CStatusNote&) = delete;
    CStatusNote& operator=(const CStatusNote&) = delete;

    void OnTimer() override { Clear(); }
    Win::UINT GetPeriod() override { return kShownMs; }
    std::wstring GetName() override { return L"CQuillmereDoc::CStatusNote"; }

private:
    void Clear()
    {
        if (m_pFrame && QM::Base::IsAlive(m_pFrame))
            if (QM::Base::ITimerController* pTimers = m_pFrame->GetTimerController())
                pTimers->RemoveTimer(this);
        m_pFrame = nullptr;
        // A layer outlives its status bar safely: it only forgets it.
        if (m_pLayer)
            m_pLayer->Release();
        m_pLayer = nullptr;
    }

    QM::SDK::IMainFrame* m_pFrame;
    QM::SDK::IStatusBarLayer* m_pLayer = nullptr;
};

// Hands each new view of an application to its own document. One connection per application: a
// connection per document had every new view call every open document, and opening thousands of
// files at once cost the square of their number.
class CViewCreatedHub
{
public:
    static void Add(QM::SDK::IApplication* pApp, CQuillmereDoc* pDocument)
    {
        std::unique_ptr<CViewCreatedHub>& pHub = Hubs()[pApp];
        // A hub whose application has gone (another one may have come at its address) starts anew.
        if (pHub && !pHub->m_connection.connected())
            pHub.reset();
        if (!pHub)
        {
            pHub = std::make_unique<CViewCreatedHub>();
            CViewCreatedHub* pThis = pHub.get();
            pHub->m_connection =
                pApp->sigViewCreated.connect([pThis](QM::SDK::IView* pView) { pThis->Deliver(pView); });
        }
        pHub->m_documents[static_cast<QM::SDK::IDocument*>(pDocument)] = pDocument;
    }
    static void Remove(QM::SDK::IApplication* pApp, CQuillmereDoc* pDocument)
    {
        const auto it = Hubs().find(pApp);
        if (it != Hubs().end() && it->second)
            it->second->m_documents.erase(static_cast<QM::SDK::IDocument*>(pDocument));
    }

private:
    void Deliver(QM::SDK::IView* pView)
    {
        if (!pView)
            return;
        const auto it = m_documents.find(pView->GetDocument());
        if (it != m_documents.end())
            it->second->OnViewCreated(pView);
    }
    // Never freed: documents may go after the process's statics.
    static std::unordered_map<QM::SDK::IApplication*, std::unique_ptr<CViewCreatedHub>>& Hubs()
    {
        static auto* pHubs = new std::unordered_map<QM::SDK::IApplication*, std::unique_ptr<CViewCreatedHub>>;
        return *pHubs;
    }

    boost::signals2::scoped_connection m_connection;
    std::unordered_map<QM::SDK::IDocument*, CQuillmereDoc*> m_documents;
};

CQuillmereDoc::CQuillmereDoc(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    if (m_pApp)
        CViewCreatedHub::Add(m_pApp, this);
}

CQuillmereDoc::~CQuillmereDoc()
{
    sigDestroying(this);
    m_pMarkNote.reset();
    if (m_pApp)
        CViewCreatedHub::Remove(m_pApp, this);
    m_modified.disconnect();
    if (m_pController)
        m_pController->Release();
    m_pController = nullptr;
    QM::Base::SafeRelease(m_pFileType);
    m_pFileType = nullptr;
    ReleaseComponents();
}

Win::CRuntimeClass* CQuillmereDoc::RuntimeClass(QM::SDK::IApplication* pApp)
{
    static Win::CRuntimeClass s_class;
    s_class.m_sClassName = "CQuillmereDoc";
    s_class.m_fnCreateDocument = [pApp]() -> Win::CDocument* { return new CQuillmereDoc(pApp); };
    return &s_class;
}

QM::SDK::IApplication* CQuillmereDoc::GetApplication()
{
    Check(QM::Base::IsAlive(m_pApp), __LINE__);
    return m_pApp;
}

void CQuillmereDoc::OnViewCreated(QM::SDK::IView* pView)
{
    if (pView && pView->GetDocument() == static_cast<QM::SDK::IDocument*>(this))
        sigDocViewCreated(pView);
}

// Views and activation ----------------------------------------------------------------------------

QM::SDK::IStandartView* CQuillmereDoc::GetFirstView()
{
    for (Win::CView* pView : GetViews())
        if (auto* pStandart = dynamic_cast<QM::SDK::IStandartView*>(pView))
            return pStandart;
    throw QM::Base::CWorkError(std::wstring(L"No view"), __LINE__, kSource);
}

QM::SDK::IStandartView* CQuillmereDoc::GetActiveView()
{
    try
    {
        QM::SDK::IView* pActive = GetApplication()->GetActiveView();
        Check(QM::Base::IsAlive(pActive), __LINE__);
        for (Win::CView* pView : GetViews())
            // A view of another kind (the preview's browser) leaves the answer to the text views.
            if (dynamic_cast<QM::SDK::IView*>(pView) == pActive)
                if (auto* pText = dynamic_cast<QM::SDK::IStandartView*>(pActive))
                    return pText;
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
    }
    catch (const QM::Base::CWorkError&)
    {
    }
    return GetFirstView();
}

void CQuillmereDoc::Activate()
{
    try
    {
        GetFirstView()->Activate(false);
    }
    catch (const QM::Base::CWorkError&)
    {
        // A document without views has nothing to bring up.
    }
}

CChildFrame* CQuillmereDoc::FirstViewFrame()
{
    for (Win::CView* pView : GetViews())
        if (auto* pFrame = dynamic_cast<CChildFrame*>(pView->GetParentFrame()))
            return pFrame;
    return nullptr;
}

QM::SDK::IHostChildFrame* CQuillmereDoc::GetHostFrame()
{
    return m_pFrame;
}

void CQuillmereDoc::NotifyFrameCreating(QM::SDK::IChildFrame* pFrame)
{
    GetApplication()->sigChildFrameCreating(pFrame, this);
}

// Titles and paths --------------------------------------------------------------------------------

std::wstring CQuillmereDoc::GetTitle()
{
    return HasPath() ? Win::CDocument::GetPathName() : GetPathName();
}

std::wstring CQuillmereDoc::GetPathName()
{
    return HasPath() ? Win::CDocument::GetPathName() : WithoutStars(Win::CDocument::GetTitle());
}

void CQuillmereDoc::SetTitle(const std::wstring& sTitle)
{
    std::wstring sName = Win::Path::FileName(GetTitle());
    if (sName.empty() || sName.find(L'.') == std::wstring::npos)
        sName = WithoutOneStar(sTitle);
    if (IsModified())
        sName += L'*';
    Win::CDocument::SetTitle(sName);
}

void CQuillmereDoc::UpdateTitle()
{
    std::wstring sName = Win::Path::FileName(GetTitle());
    if (sName.find(L'.') == std::wstring::npos)
    {
        sName = WithoutOneStar(sName);
        if (m_pFileType)
        {
            Check(QM::Base::IsAlive(m_pFileType), __LINE__);
            const std::wstring sExtension = FirstExtension(m_pFileType);
            if (!sExtension.empty())
                sName += L"." + sExtension;
        }
    }
    if (IsModified())
        sName += L'*';
    Win::CDocument::SetTitle(sName);
}

void CQuillmereDoc::OnModifiedChanged(bool bModified)
{
    if (bModified)
        SetDirty(0, true);
    if (bModified != IsModified())
    {
        SetModifiedFlag(bModified);
        SetTitle(Win::CDocument::GetTitle());
    }
}

void CQuillmereDoc::AddToRecentFileList(const std::wstring& sPath)
{
    try
    {
        QM::SDK::IQMRegistryManager* pStore = GetApplication()->GetRegistryManager();
        QM::SDK::IRecentFilesManager* pRecent = pStore ? pStore->GetRecentFilesManager() : nullptr;
        if (!pRecent)
            return;
        QM::SDK::SRecentFileInfo info = pRecent->GetRecentFileInfo(sPath);
        info.fileName = sPath;
        if (m_pEncoding)
            info.encoding = m_pEncoding->GetCodePage();
        pRecent->AddRecentFile(info);
        pRecent->sigRecentFilesChanged();
    }
    catch (const QM::Base::CException&)
    {
        // The recent list is a convenience; the document is open all the same.
    }
}

void CQuillmereDoc::SetExtraInfo(const std::wstring& sInfo)
{
    m_strExtraInfo = sInfo;
    QM::SDK::IQMRegistryManager* pStore = GetApplication()->GetRegistryManager();
    if (QM::SDK::IRecentFilesManager* pRecent = pStore ? pStore->GetRecentFilesManager() : nullptr)
        pRecent->SetRecentFileFtp(GetTitle(), sInfo);
}

// Controller, file type, encoding -----------------------------------------------------------------

QM::Editor::IController* CQuillmereDoc::GetController()
{
    Check(QM::Base::IsAlive(m_pController), __LINE__);
    return m_pController;
}

void CQuillmereDoc::SetFileType(QM::SDK::IFileType* pFileType)
{
    if (!m_pFileType)
    {
        if (!pFileType)
            return;
        Check(QM::Base::IsAlive(pFileType), __LINE__);
        m_pFileType = pFileType;
        return;
    }
    // The first type stays; a later one is not ours to keep.
    QM::Base::SafeRelease(pFileType);
}

QM::Encoding::IEnc* CQuillmereDoc::GetEncoding()
{
    Check(m_pEncoding != nullptr, __LINE__);
    return m_pEncoding;
}

void CQuillmereDoc::MakeController(QM::Editor::CDocLines&& lines)
{
    auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(GetApplication()->GetComponent(L"IEditor"));
    if (!pEditor)
        throw QM::Base::CCriticalError(std::wstring(L"Can't find component IEditor"), __LINE__, kSource);
    m_pController = pEditor->CreateControllerOfLines(std::move(lines));
    Check(QM::Base::IsAlive(m_pController), __LINE__);
}

// New, open, reload ----------------------------------------------------------------------------

bool CQuillmereDoc::OnNewDocument()
{
    return StartEmpty(false);
}

bool CQuillmereDoc::InitAuxiliary()
{
    return StartEmpty(true);
}

bool CQuillmereDoc::StartEmpty(bool bAuxiliary)
{
    const std::wstring sTitle = Win::CDocument::GetTitle();
    if (!Win::CDocument::OnNewDocument())
        return false;
    try
    {
        QM::Encoding::IEncoding* pEncoding = GetApplication()->GetEncoding();
        Check(QM::Base::IsAlive(pEncoding), __LINE__);
        m_pEncoding = pEncoding->GetDefaultEncoding();
        m_strLineBreak = pEncoding->GetDefaultLineBreak();
        MakeController({});
        if (bAuxiliary)
        {
            // Shown inside another document's frame: no title, no signals, no undo.
            m_pController->SetUndoFlag(1);
            return true;
        }
        std::wstring sNewTitle = sTitle;
        const std::wstring& sExtension = QM::SDK::CQMDocManager::s_sNewDocExtension;
        if (!sExtension.empty())
            sNewTitle += L"." + sExtension;
        else if (const std::wstring sFirst = FirstExtension(m_pFileType); !sFirst.empty())
            sNewTitle += L"." + sFirst;
        SetTitle(sNewTitle);
        m_pApp->sigDocumentReady(this, true);
        m_pApp->sigDocumentOpened(this, true);
        m_modified = GetController()->GetUndoRedo()->sigModified.connect([this](bool bModified)
                                                                         { OnModifiedChanged(bModified); });
        return true;
    }
    catch (const QM::Base::CException&)
    {
        Win::MessageBox(nullptr, L"Can't create new Document!!!", L"Quillmere",
                        Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
}

namespace
{

// From this size on a file is read, decoded and split on a worker thread while the window stays
// alive, with its progress in the status bar; a smaller one takes less than the eye notices.
constexpr std::uint64_t kBackgroundReadSize = 1024 * 1024;

// The progress of a background read in the status bar's progress pane, which says "Done" at the
// end.
class CReadProgress
{
public:
    CReadProgress(QM::SDK::IApplication* pApp, const std::wstring& sPath)
    {
        try
        {
            QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
            m_pBar = pFrame ? pFrame->GetStatusBar() : nullptr;
        }
        catch (const QM::Base::CException&)
        {
            m_pBar = nullptr; // no frame yet: nothing to show the progress in
        }
        if (!m_pBar)
            return;
        m_pBar->StartProgress(100, 1, CPolyglot::LoadStr(std::string("Opening")) + L" " + Win::Path::FileName(sPath));
        // The user's clicks wait until the file is read: a stop button would do nothing.
        m_pBar->ClearStopRequest();
    }
    ~CReadProgress()
    {
        if (m_pBar)
            m_pBar->StopProgress();
    }
    CReadProgress(const CReadProgress&) = delete;
    CReadProgress& operator=(const CReadProgress&) = delete;

    void Show(int nPercent)
    {
        if (m_pBar && nPercent != m_nShown)
            m_pBar->SetProgressPercent(m_nShown = nPercent);
    }

private:
    QM::SDK::IStatusBar* m_pBar = nullptr;
    int m_nShown = -1;
};

} // namespace

bool CQuillmereDoc::ReadText(const std::wstring& sPath, QM::Encoding::IEnc*& pEncoding, SFileText& file,
                             bool bSplit, bool bReportOpenError)
{
    std::uint64_t nSize = 0;
    try
    {
        nSize = Win::GetFileSize(sPath);
    }
    catch (const Win::CFileError&)
    {
        // Reading it says why it cannot be read.
    }
    std::optional<CReadProgress> progress;
    std::atomic<int> nPercent{0};
    // Runs a step of the read here (a small file) or on a worker thread; false when the program
    // was told to quit meanwhile.
    auto run = [&](const std::function<void(const Win::CStopFlag&)>& fnStep)
    {
        if (nSize < kBackgroundReadSize)
        {
            fnStep(Win::CStopFlag());
            return true;
        }
        if (!progress)
            progress.emplace(m_pApp, sPath);
        return Win::CApp::RunWhileResponsive(fnStep, [&] { progress->Show(nPercent); }, 50);
    };

    std::string bytes;
    int nReadError = 0;
    // The file's time and size before the read, and the checksum of what was read: the check for
    // files changed elsewhere compares the file with them.
    SFileState state;
    try
    {
        state.sPath = sPath;
        state.tModified = Win::GetModificationTime(sPath);
        state.nSize = nSize;
        state.bKnown = true;
    }
    catch (const Win::CFileError&)
    {
        // Reading it says why it cannot be read.
    }
    // Opened here, whatever its size: a file that cannot be opened is reported at once, before
    // any progress is shown or the loop runs for a read that never starts.
    std::optional<Win::CFile> source;
    try
    {
        source.emplace(sPath, Win::CFile::EMode::Read);
    }
    catch (const Win::CFileError& e)
    {
        nReadError = e.Code();
    }
    QM::Encoding::IEncoding* pService = GetApplication()->GetEncoding();
    Check(QM::Base::IsAlive(pService), __LINE__);
    // The bytes are checked, looked at for their encoding and let go on the reading thread too:
    // over tens of megabytes each of these holds a window for tens of milliseconds.
    int nExpected = 1;
    std::string sHead;
    if (source && !run(
                      [&](const Win::CStopFlag&)
                      {
                          try
                          {
                              bytes = Win::ReadWholeFile(*source);
                          }
                          catch (const Win::CFileError& e)
                          {
                              nReadError = e.Code();
                              return;
                          }
                          state.nCrc = QM::Base::Crc32(bytes);
                          if (!pEncoding)
                              pEncoding = pService->DetectEncoding(QM::Encoding::IEnc::StringBuffer(bytes));
                          nExpected = int(std::min<std::uint64_t>(std::max<std::size_t>(bytes.size(), 1), INT_MAX));
                          sHead = bytes.substr(0, 4);
                          std::string().swap(bytes);
                      }))
        return false;
    if (nReadError != 0)
    {
        if (bReportOpenError)
            Win::MessageBox(nullptr, L"Cannot open file.\r\nError reason: " + CauseText(nReadError), L"Quillmere",
                            Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }

    // Every line keeps the break it ends with; the document's own is the kind most lines have
    // (the first of them to appear on a tie), which lines broken from the last one take.
    std::array<int, QM::Base::kLineBreakKinds> anCounts{};
    std::vector<QM::Base::ELineBreak> aOrder;
    bool bOpened = true;
    // The lines come through the text reader, which keeps every byte of the file. A mark at the
    // start decides the encoding: read in another one, the mark would be lost or turned around
    // by the next save.
    const int nCodePage = pEncoding->GetCodePage();
    int nReadPage = nCodePage;
    file = {};
    if (!run(
            [&](const Win::CStopFlag& stop)
            {
                int nPage = nCodePage;
                CTextFileRead reader(sPath, nPage);
                if (!reader.IsOpen())
                {
                    bOpened = false;
                    return;
                }
                nReadPage = nPage;
                std::wstring& sText = file.sText;
                sText.reserve(std::size_t(nExpected));
                std::wstring sLine;
                // Decoding takes the first half of the bar, splitting the second.
                const int nSplitShare = bSplit ? 50 : 0;
                for (std::size_t nLine = 1; reader.ReadLine(sLine); ++nLine)
                {
                    sText += sLine;
                    const auto eBreak = LineBreakOfKind(reader.GetLastLineBreak());
                    if (eBreak != QM::Base::ELineBreak::Default)
                    {
                        sText += QM::Base::LineBreakText(eBreak, L"");
                        if (anCounts[std::size_t(eBreak)]++ == 0)
                            aOrder.push_back(eBreak);
                    }
                    if (nLine % 4096 == 0)
                    {
                        if (stop)
                            return;
                        nPercent = int(std::min<double>(1.0, double(sText.size()) / nExpected) *
                                       (100 - nSplitShare));
                    }
                }
                if (!bSplit)
                    return;
                const double fTotal = double(std::max<std::size_t>(sText.size(), 1));
                file.lines = QM::Base::SplitTextIntoOwnedLines<QM::Editor::CDocLine>(
                    sText,
                    [&](std::size_t nDone)
                    {
                        nPercent = 100 - nSplitShare + int(nDone / fTotal * nSplitShare);
                        return !stop;
                    });
                std::wstring().swap(sText);
                // The lines' breaks are counted here, off the window's thread, which the buffer
                // would read every line for.
                for (const std::unique_ptr<QM::Editor::CDocLine>& pLine : file.lines)
                    ++file.anLineBreaks[std::size_t(pLine->m_eLineBreak)];
                file.bBreaksCounted = true;
            }))
        return false;
    if (!bOpened)
        return false;
    if (nReadPage != pEncoding->GetCodePage())
        pEncoding = pService->GetEncoding(nReadPage);
    const std::string_view mark = MarkOf(pEncoding->GetCodePage());
    file.bWithMark = std::string_view(sHead).substr(0, mark.size()) == mark;
    file.state = state;
    file.sLineBreak = pService->GetDefaultLineBreak();
    int nMost = 0;
    for (QM::Base::ELineBreak eBreak : aOrder)
        if (anCounts[std::size_t(eBreak)] > nMost)
        {
            nMost = anCounts[std::size_t(eBreak)];
            file.sLineBreak = QM::Base::LineBreakText(eBreak, L"");
        }
    return true;
}

bool CQuillmereDoc::OnOpenDocument(const std::wstring& sPath)
{
    if (!Win::CDocument::OnOpenDocument(sPath))
        return false;
    // The address of a browser window the file came from is a Windows browser's; no browser
    // here gives one, so the source address stays empty.
    QM::Encoding::IEnc*& pOpenEncoding = QM::SDK::CQMDocManager::s_pOpenEncoding;
    QM::Encoding::IEnc* pEncoding = pOpenEncoding;
    SFileText file;
    if (!ReadText(sPath, pEncoding, file, true, true))
        return false;
    QM::Encoding::IEnc* pChosen = pOpenEncoding;
    m_pEncoding = pEncoding;
    m_bWithMark = file.bWithMark;
    pOpenEncoding = pEncoding;
    m_strLineBreak = file.sLineBreak;
    try
    {
        MakeController(std::move(file.lines));
        if (file.bBreaksCounted)
            m_pController->GetDocBuffer()->TakeLineBreakCounts(file.anLineBreaks);
    }
    catch (const QM::Base::CException& e)
    {
        // No editor to hold the text: the open fails, and says why.
        Win::MessageBox(nullptr, L"Cannot open file.\r\nError reason: " + e.GetMessage(), L"Quillmere",
                        Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
    m_modified = m_pController->GetUndoRedo()->sigModified.connect([this](bool bModified)
                                                                   { OnModifiedChanged(bModified); });
    m_stateAtRead = file.state;
    SetPathName(sPath, true);
    m_pApp->sigDocumentOpened(this, false);
    SetTitle(Win::Path::FileName(GetPathName()));
    sigPathChanged(this, GetPathName());
    m_pApp->sigDocumentReady(this, true);
    if (pChosen && pChosen != pEncoding)
        ShowMarkNote(pChosen, pEncoding);
    return true;
}

void CQuillmereDoc::ShowMarkNote(QM::Encoding::IEnc* pChosen, QM::Encoding::IEnc* pMark)
{
    QM::SDK::IMainFrame* pFrame = GetApplication()->GetMainFrame();
    if (!pFrame || !QM::Base::IsAlive(pFrame) || !pFrame->GetStatusBarHandler())
        return;
    const std::wstring sText = Win::Path::FileName(GetPathName()) + L": " +
                               CPolyglot::LoadStr(std::string("opened in")) + L" " + pMark->GetName() + L", " +
                               CPolyglot::LoadStr(std::string("as its byte-order mark says, not in")) + L" " +
                               pChosen->GetName();
    QM::Log::CMessageWriter(__FILE__, __LINE__, Win::ToUtf8(sText));
    m_pMarkNote.reset();
    m_pMarkNote = std::make_unique<CStatusNote>(pFrame, sText);
}

void CQuillmereDoc::ReloadFromDisk()
{
    if (!SaveModified())
        return;
    // The document's own encoding: the one of the last file opened anywhere may differ, and a
    // later save would then write the text in an encoding it was not read in.
    QM::Encoding::IEnc* pEncoding = m_pEncoding;
    SFileText file;
    // A large file is read while the loop runs: the check for files changed elsewhere waits, or
    // it could ask about this very file meanwhile.
    const QM::SDK::CReopenSuspension suspension(GetApplication()->GetReopenManager());
    if (!ReadText(GetTitle(), pEncoding, file, false, false))
    {
        Win::MessageBox(nullptr, L"Cannot reload document!!!", L"Quillmere", Win::MB_OK | Win::MB_ICONERROR);
        return;
    }
    m_pEncoding = pEncoding;
    m_bWithMark = file.bWithMark;
    m_strLineBreak = file.sLineBreak;
    m_stateAtRead = file.state;
    GetController()->SetText(file.sText);
    // The text is the file's again.
    if (QM::Editor::IUndoRedo* pUndo = UndoOf(m_pController))
        pUndo->SetSavePoint();
    OnModifiedChanged(false);
    sigReloaded(this);
}

// Saving ----------------------------------------------------------------------------------------

bool CQuillmereDoc::WriteToFile(const std::wstring& sPath)
{
    const std::wstring sText = GetFileText();
    std::unique_ptr<QM::Encoding::IEnc::StringBuffer> pBytes(GetEncoding()->Encode(sText));
    // Characters the encoding cannot hold would be replaced on disk: the user decides first.
    if (pBytes->m_bLossy &&
        Win::MessageBox(nullptr,
                        CPolyglot::LoadStr(std::string("Some characters cannot be saved in the encoding")) + L" " +
                            GetEncoding()->GetName() + L":\r\n" + Win::Path::FileName(sPath) + L"\r\n" +
                            CPolyglot::LoadStr(std::string("They will be replaced. Save anyway?")),
                        L"Quillmere", Win::MB_YESNO | Win::MB_ICONEXCLAMATION) != Win::IDYES)
        return false;
    std::string_view bytes(pBytes->m_pData, std::size_t(std::max(0, pBytes->m_nLength)));
    // A file read without the encoding's mark is written without it: only Save As in the
    // encoding adds it.
    if (const std::string_view mark = MarkOf(GetEncoding()->GetCodePage());
        !m_bWithMark && !mark.empty() && bytes.substr(0, mark.size()) == mark)
        bytes.remove_prefix(mark.size());
    // The old file stays whole until the new text is written completely: a full disk or a
    // failed write is reported and loses nothing.
    try
    {
        Win::WriteWholeFile(sPath, bytes);
    }
    catch (const Win::CFileError& e)
    {
        Win::MessageBox(nullptr, L"Cannot open file.\r\nError reason: " + Win::FromUtf8(e.what()),
                        L"Quillmere", Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
    return true;
}

bool CQuillmereDoc::OnSaveDocument(const std::wstring& sPath)
{
    if (sPath.empty())
        throw QM::Base::CCriticalError(std::string("lpszPathName"), __LINE__, kSource);
    if (!WriteToFile(sPath))
        return false;
    SetModifiedFlag(false);
    SetPathName(sPath, true);
    if (QM::Editor::IUndoRedo* pUndo = UndoOf(m_pController))
        pUndo->SetSavePoint();
    sigSaved(this);
    return true;
}

bool CQuillmereDoc::DoSave(const std::wstring& sPath, bool bReplace)
{
    if (m_bAuxiliary && m_pDelegate)
        return m_pDelegate->DoSave(sPath, bReplace);
    sigBeforeSave(this);
    return sPath.empty() ? SaveAs() : OnSaveDocument(sPath);
}

bool CQuillmereDoc::DoFileSave()
{
    try
    {
        for (QM::SDK::IStandartDocument* pHeld : m_heldDocuments)
            if (pHeld->IsModified())
                pHeld->Save();
    }
    catch (const QM::Base::CException&)
    {
        // One held document that cannot save does not keep this one from saving.
    }
    if (m_pDelegate)
        return m_pDelegate->DoFileSave();
    // A file that is gone or cannot be written any more asks for a new name.
    const std::wstring sPath = Win::CDocument::GetPathName();
    if (sPath.empty() || !Win::IsFile(sPath) || Win::GetFileWriteKind(sPath) == Win::EFileWriteKind::None)
        return DoSave(std::wstring(), true);
    return DoSave(sPath, true);
}

void CQuillmereDoc::Save()
{
    if (!HasPath())
        SaveAs();
    else
        OnSaveDocument(Win::CDocument::GetPathName());
}

bool CQuillmereDoc::SaveAs()
{
    QM::SDK::IDocManager* pManager = GetApplication()->GetDocManager();
    // Lines that end differently check no line break: saving keeps them unless one is chosen.
    CSaveFileDlg dialog(GetApplication(), FirstExtension(m_pFileType), GetTitle(),
                        pManager ? pManager->GetFileFilter() : std::wstring(), m_pEncoding,
                        HasMixedLineBreaks() ? std::wstring() : m_strLineBreak);
    if (!dialog.DoModal())
        return false;
    std::vector<std::wstring> aPaths;
    dialog.GetFileNames(aPaths);
    if (aPaths.empty())
        return false;
    // The document saves in what the dialog chose; a save that does not happen keeps its own.
    // A line break chosen there is every line's from then on.
    // Saving as, the user chooses the encoding knowingly: it is written whole, mark included.
    QM::Encoding::IEnc* pOldEncoding = m_pEncoding;
    const bool bOldWithMark = std::exchange(m_bWithMark, true);
    if (dialog.GetEncoding())
        m_pEncoding = dialog.GetEncoding();
    m_strConvertTo = dialog.GetLineBreak();
    const std::wstring sOldPath = GetPathName();
    const bool bSaved = OnSaveDocument(aPaths.back());
    const std::wstring sChosen = std::exchange(m_strConvertTo, std::wstring());
    if (!bSaved)
    {
        m_pEncoding = pOldEncoding;
        m_bWithMark = bOldWithMark;
        return false;
    }
    if (!sChosen.empty())
        SetLineBreak(sChosen);
    // Only a save that happened moves the document: watchers follow the path it really has.
    sigPathChanged(this, sOldPath);
    return true;
}

std::wstring CQuillmereDoc::GetFileText()
{
    QM::Editor::IDocBuffer* pBuffer = GetController()->GetDocBuffer();
    return m_strConvertTo.empty() ? pBuffer->GetFileText(m_strLineBreak) : pBuffer->GetText(m_strConvertTo);
}

void CQuillmereDoc::SetLineBreak(const std::wstring& sLineBreak)
{
    m_strLineBreak = sLineBreak;
    // The user's choice: every line ends with it.
    if (m_pController)
    {
        QM::Editor::IDocBuffer* pBuffer = GetController()->GetDocBuffer();
        pBuffer->SetLineBreaks(0, std::vector<QM::Base::ELineBreak>(std::size_t(pBuffer->GetLinesCount())));
    }
}

bool CQuillmereDoc::HasMixedLineBreaks()
{
    if (!m_pController)
        return false;
    std::array<int, QM::Base::kLineBreakKinds> anCounts = GetController()->GetDocBuffer()->CountLineBreaks();
    // Lines without a break of their own are written with the document's.
    if (const auto eOwn = QM::Base::LineBreakOfText(m_strLineBreak); eOwn != QM::Base::ELineBreak::Default)
    {
        anCounts[std::size_t(eOwn)] += anCounts[0];
        anCounts[0] = 0;
    }
    return std::count_if(anCounts.begin(), anCounts.end(), [](int n) { return n > 0; }) > 1;
}

bool CQuillmereDoc::SaveModified()
{
    if (!IsModified())
        return true;
    return ApplySaveAnswer(AskSaveModified());
}

int CQuillmereDoc::AskSaveModified()
{
    if (!IsModified())
        return Win::IDNO;
    std::wstring sName;
    if (!HasPath())
    {
        sName = WithoutOneStar(Win::CDocument::GetTitle());
        if (sName.empty())
            sName = L"Untitled";
    }
    else
        sName = Win::Path::FileName(Win::CDocument::GetPathName()).substr(0, 260);
    return Win::MessageBox(nullptr, L"Save changes to " + sName + L"?", L"Quillmere",
                           Win::MB_YESNOCANCEL | Win::MB_ICONEXCLAMATION);
}

bool CQuillmereDoc::ApplySaveAnswer(int nAnswer)
{
    if (nAnswer == Win::IDCANCEL)
        return false;
    if (nAnswer == Win::IDYES)
        return DoFileSave();
    SetModifiedFlag(false);
    // The tab follows the flag now: the undo stack's later "not modified" finds nothing changed
    // and would leave the '*' standing.
    SetTitle(Win::CDocument::GetTitle());
    return true;
}

bool CQuillmereDoc::Rename(const std::wstring& sNewPath)
{
    const std::wstring sOldPath = GetPathName();
    if (Win::IsDirectory(sNewPath))
    {
        Win::MessageBox(nullptr,
                        CPolyglot::LoadStr(std::string("Cannot rename file")) + L"\r\n" +
                            CPolyglot::LoadStr(std::string("Destination path is folder")) + L"!",
                        L"Quillmere", Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
    if (Win::IsFile(sNewPath) && !Win::PathsEqual(sNewPath, sOldPath))
    {
        const std::wstring sQuestion = CPolyglot::LoadStr(std::string("File already exists")) + L"\r\n" +
                                       CPolyglot::LoadStr(std::string("Do you want to replace it")) +
                                       L"?\r\n" + sNewPath;
        if (Win::MessageBox(nullptr, sQuestion, L"Quillmere", Win::MB_YESNO | Win::MB_ICONQUESTION) !=
            Win::IDYES)
            return false;
        // The rename below replaces the file in one step: deleting it first would lose it when
        // the rename then fails.
    }
    try
    {
        Win::RenameFile(sOldPath, sNewPath);
    }
    catch (const Win::CFileError&)
    {
        Win::MessageBox(nullptr, CPolyglot::LoadStr(std::string("Invalid file name.")), L"Quillmere",
                        Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
    SetPathName(sNewPath, false);
    sigPathChanged(this, sOldPath);
    return true;
}

// Closing, background and holding ------------------------------------------------------------

bool CQuillmereDoc::Close()
{
    if (!SaveModified())
        return false;
    if (!m_bBackground)
        m_bAutoDelete = true;
    OnCloseDocument();
    return true;
}

void CQuillmereDoc::OnCloseDocument()
{
    if (m_bBackground && !m_bAutoDelete)
    {
        // Kept open by someone: the document is hidden, not closed.
        if (CChildFrame* pFrame = FirstViewFrame())
            pFrame->SetHidden(true, true);
        SetHiddenClosed(true);
        return;
    }
    if (CChildFrame* pFrame = FirstViewFrame())
        pFrame->SetActivationIgnored(true);
    ReleaseHeldDocuments();
    Win::CDocument::OnCloseDocument();
    // What the document held is freed on other threads; the pages it leaves free go back to
    // the system then, or the program would stay as large as its largest file made it. Not
    // once the program ends: its memory goes back whole, and each trim walks the heaps under
    // their locks while the documents still closing allocate and free.
    if (!Win::CApp::IsShuttingDown())
        Win::TrimAfterReaped();
}

void CQuillmereDoc::SetHiddenClosed(bool bHidden)
{
    if (bool(m_bHiddenClosed) == bHidden)
        return;
    m_bHiddenClosed = bHidden;
    sigHiddenChanged(this, bHidden);
}

void CQuillmereDoc::AddBackgroundOpen()
{
    const int nBefore = m_nHoldCount++;
    m_bBackground = 1;
    if (nBefore != -1)
        m_bAutoDelete = false;
}

void CQuillmereDoc::SetBackground(int nMode)
{
    if (nMode != 1)
        return;
    m_bBackground = 1;
    m_bAutoDelete = false;
}

void CQuillmereDoc::HoldDocument(QM::SDK::IStandartDocument* pDocument)
{
    if (std::find(m_heldDocuments.begin(), m_heldDocuments.end(), pDocument) != m_heldDocuments.end())
        return;
    m_heldDocuments.push_back(pDocument);
    if (auto* pHeld = dynamic_cast<CQuillmereDoc*>(pDocument))
        if (++pHeld->m_nHoldCount != 0)
            pHeld->m_bAutoDelete = false;
}

void CQuillmereDoc::ReleaseHeldDocuments()
{
    try
    {
        for (QM::SDK::IStandartDocument* pDocument : m_heldDocuments)
        {
            auto* pHeld = dynamic_cast<CQuillmereDoc*>(pDocument);
            if (!pHeld || !QM::Base::IsAlive(pDocument))
                continue;
            const bool bHiddenClosed = pHeld->IsHiddenClosed();
            if (--pHeld->m_nHoldCount <= 0)
            {
                pHeld->m_bAutoDelete = true;
                pHeld->m_bBackground = 0;
            }
            if (bHiddenClosed)
                pHeld->Close();
            else
            {
                if (!pHeld->IsBackground())
                    if (CChildFrame* pFrame = pHeld->FirstViewFrame())
                        pFrame->SetHiddenFlag(false);
                pHeld->m_pDelegate = nullptr;
            }
        }
    }
    catch (const QM::Base::CException&)
    {
        // What could not be released stays held.
    }
}

bool CQuillmereDoc::IsDirty(int nKey)
{
    for (const auto& flag : m_dirtyFlags)
        if (flag.first == nKey)
            return flag.second != 0;
    return false;
}

void CQuillmereDoc::SetDirty(int nKey, bool bDirty)
{
    for (auto& flag : m_dirtyFlags)
        if (bDirty)
            flag.second = 1;
        else if (flag.first == nKey)
            flag.second = 0;
}

bool CQuillmereDoc::IsDirtyInHeld(int nKey)
{
    return std::any_of(m_heldDocuments.begin(), m_heldDocuments.end(),
                       [nKey](QM::SDK::IStandartDocument* p)
                       { return QM::Base::IsAlive(p) && p->IsDirty(nKey); });
}
