#include "Quillmere/DocManager/DocManager.h"
#include "Lib/helpers/PathHelpers.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IReopenManager.h"
#include "Interface/SDK/IView.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/textfile/TextFile.h"
#include "Logger/Logger.h"
#include "Quillmere/DocManager/HostDocument.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/DocView.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace QM::SDK
{

QM::Encoding::IEnc* CQMDocManager::s_pOpenEncoding = nullptr;
std::wstring CQMDocManager::s_sNewDocExtension;

namespace
{

// The source the manager's exceptions name.
const char* const kSource = "App\\App\\DocManager";

[[noreturn]] void ThrowNoSuchDocument(const std::wstring& sPath, int nLine)
{
    throw CNoSuchDocumentException(sPath, nLine, kSource);
}

bool StartsWithNoCase(const std::wstring& s, std::wstring_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (wchar_t(std::towlower(wint_t(s[i]))) != prefix[i])
            return false;
    return true;
}

// Sets a value for the duration of one call and puts the old one back however it ends.
template <class T> class CScopedValue
{
public:
    CScopedValue(T& target, T value) : m_target(target), m_old(std::move(target))
    {
        m_target = std::move(value);
    }
    ~CScopedValue() { m_target = std::move(m_old); }
    CScopedValue(const CScopedValue&) = delete;
    CScopedValue& operator=(const CScopedValue&) = delete;

private:
    T& m_target;
    T m_old;
};

void LogSkipped(const char* pszWhat, IDocument* pDocument)
{
    std::wstring sName;
    try
    {
        sName = pDocument->GetPathName();
    }
    catch (const QM::Base::CException&)
    {
    }
    QM::Log::CSpecialMessageWriter(Win::FromUtf8(pszWhat) + sName);
}

// The line breaks of the text, whatever they were, as sLineBreak.
std::wstring WithLineBreaks(const std::wstring& sText, const std::wstring& sLineBreak)
{
    std::wstring sOut;
    sOut.reserve(sText.size());
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        const wchar_t c = sText[i];
        if (c == L'\r' || c == L'\n')
        {
            if (c == L'\r' && i + 1 < sText.size() && sText[i + 1] == L'\n')
                ++i;
            sOut += sLineBreak;
        }
        else
            sOut.push_back(c);
    }
    return sOut;
}

} // namespace

// The close session --------------------------------------------------------------------------------

void CCloseDocumentsSession::AddPath(std::wstring sPath)
{
    try
    {
        AddDocument(m_pManager->FindDocument(sPath));
    }
    catch (const CNoSuchDocumentException&)
    {
        // Not open: nothing to close.
    }
}

void CCloseDocumentsSession::AddDocument(IDocument* pDocument)
{
    if (pDocument && std::find(m_aDocuments.begin(), m_aDocuments.end(), pDocument) == m_aDocuments.end())
        m_aDocuments.push_back(pDocument);
}

int CCloseDocumentsSession::AddAll()
{
    // Each path stands for the first document of that path, as a look-up by path finds it; the
    // documents are indexed once here, since looking each one up among all cost the square of
    // their number.
    const std::vector<IDocument*> aOpen = m_pManager->GetDocuments();
    std::unordered_map<std::wstring, IDocument*> firstOfPath;
    std::vector<std::wstring> aKeys;
    aKeys.reserve(aOpen.size());
    for (IDocument* pDocument : aOpen)
    {
        aKeys.push_back(Win::Path::Normalize(pDocument->GetPathName()));
        firstOfPath.emplace(aKeys.back(), pDocument);
    }
    std::unordered_set<IDocument*> added(m_aDocuments.begin(), m_aDocuments.end());
    for (const std::wstring& sKey : aKeys)
    {
        IDocument* pDocument = firstOfPath[sKey];
        if (added.insert(pDocument).second)
            m_aDocuments.push_back(pDocument);
    }
    return int(aKeys.size());
}

bool CCloseDocumentsSession::Close()
{
    // Every question comes first: a Cancel at any of them leaves every document open and as it
    // was, the tab groups with them; nothing is closed while an answer may still stop it all.
    struct SAnswer
    {
        IDocument* pDocument;
        IHostDocument* pHost;
        int nAnswer;
    };
    std::vector<SAnswer> aAnswers;
    for (IDocument* pDocument : m_aDocuments)
    {
        // A document closed meanwhile (a held document goes with its holder) is simply gone.
        if (!QM::Base::IsAlive(pDocument))
            continue;
        auto* pHost = dynamic_cast<IHostDocument*>(pDocument);
        // Hidden documents stay open. Leaving the program would close them unasked, though.
        if (pDocument->IsHiddenClosed() && !(m_bShutDown && pHost))
            continue;
        if (!pHost || !pDocument->IsModified())
            continue;
        const int nAnswer = pHost->AskSaveModified();
        if (nAnswer == Win::IDCANCEL)
            return false;
        aAnswers.push_back({pDocument, pHost, nAnswer});
    }
    // Then the saves the user asked for: one that fails (or that is given no name) keeps every
    // document open too.
    for (const SAnswer& answer : aAnswers)
        if (answer.nAnswer == Win::IDYES && QM::Base::IsAlive(answer.pDocument) &&
            !answer.pHost->ApplySaveAnswer(Win::IDYES))
            return false;
    // The changes the user chose to drop go only now, when nothing can stop the closing: a host
    // document asked about closes without another question.
    for (const SAnswer& answer : aAnswers)
        if (answer.nAnswer == Win::IDNO && QM::Base::IsAlive(answer.pDocument))
            answer.pHost->ApplySaveAnswer(Win::IDNO);
    // The tab strips are laid out once when the windows have gone, not once per window.
    Kit::CTabBatch batch(m_pManager->TabFrame());
    for (IDocument* pDocument : m_aDocuments)
        if (QM::Base::IsAlive(pDocument) && !pDocument->IsHiddenClosed() && !pDocument->Close())
            return false;
    return true;
}

// The manager -------------------------------------------------------------------------------------

CQMDocManager::CQMDocManager(IApplication* pApp) : m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
}

CQMDocManager::~CQMDocManager() = default;

std::vector<IDocTemplate*> CQMDocManager::GetTemplates()
{
    std::vector<IDocTemplate*> aTemplates;
    for (Win::POSITION pos = m_pApp->GetFirstDocTemplatePosition(); pos;)
        if (IDocTemplate* pTemplate = m_pApp->GetNextDocTemplate(pos))
            aTemplates.push_back(pTemplate);
    return aTemplates;
}

std::vector<IDocument*> CQMDocManager::GetDocuments()
{
    std::vector<IDocument*> aDocuments;
    for (IDocTemplate* pTemplate : GetTemplates())
        for (Win::POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            if (IDocument* pDocument = pTemplate->GetNextDoc(pos))
                aDocuments.push_back(pDocument);
    return aDocuments;
}

std::wstring CQMDocManager::NormalizePath(const std::wstring& sPath)
{
    if (!StartsWithNoCase(sPath, L"file:"))
        return sPath;
    // file:/p, file:///p and file://localhost/p name the local /p; file://host/p keeps the host
    // as the start of a network path, which simply will not exist here.
    std::wstring sRest = sPath.substr(5);
    if (sRest.compare(0, 2, L"//") == 0)
    {
        sRest.erase(0, 2);
        if (StartsWithNoCase(sRest, L"localhost/"))
            sRest.erase(0, 9);
        else if (sRest.empty() || sRest[0] != L'/')
            sRest = L"//" + sRest;
    }
    // Percent escapes stand for the bytes of the name's UTF-8 form; a stray "%" stays.
    std::wstring sDecoded;
    Win::Path::DecodePercentEscapes(sRest, sDecoded);
    return sDecoded;
}

bool CQMDocManager::IsBeingOpened(const std::wstring& sPath) const
{
    return std::find(m_aBeingOpened.begin(), m_aBeingOpened.end(), sPath) != m_aBeingOpened.end();
}

bool CQMDocManager::IsOpen(IDocument* pDocument)
{
    // As GetOpenDocumentCount: the class library's list is searched as it stands.
    auto* pLibraryDocument = dynamic_cast<Win::CDocument*>(pDocument);
    for (IDocTemplate* pTemplate : GetTemplates())
    {
        if (const auto* pLibrary = dynamic_cast<const Win::CDocTemplate*>(pTemplate))
        {
            const std::vector<Win::CDocument*>& aDocuments = pLibrary->GetDocuments();
            if (pLibraryDocument && std::find(aDocuments.begin(), aDocuments.end(), pLibraryDocument) != aDocuments.end())
                return true;
            continue;
        }
        for (Win::POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            if (pTemplate->GetNextDoc(pos) == pDocument)
                return true;
    }
    return false;
}

Kit::CMDIFrameWnd* CQMDocManager::TabFrame()
{
    try
    {
        return dynamic_cast<Kit::CMDIFrameWnd*>(m_pApp->GetMainFrame());
    }
    catch (const QM::Base::CException&)
    {
        return nullptr; // no main frame: no tabs
    }
}

void CQMDocManager::RebuildMainMenu()
{
    try
    {
        m_pApp->GetMainFrame()->RebuildMenu();
    }
    catch (const QM::Base::CNotImplementedYetError&)
    {
        // The frame has no menu of its own yet: nothing to rebuild.
    }
}

void CQMDocManager::ShowFound(IDocument* pDocument, EOpenMode eMode)
{
    auto* pHost = dynamic_cast<IHostDocument*>(pDocument);
    IHostChildFrame* pFrame = pHost ? pHost->GetHostFrame() : nullptr;
    if (eMode == EOpenMode::Open || pDocument->IsHiddenClosed())
    {
        if (pHost)
            pHost->SetHiddenClosed(false);
        if (pFrame && eMode == EOpenMode::OpenAndShow)
            pFrame->SetHidden(false, false);
    }
    if (pFrame)
        pFrame->SetHidden(false, true);
    try
    {
        if (IStandartView* pView = pDocument->GetActiveView())
            pView->Activate(false);
    }
    catch (const QM::Base::CWorkError&)
    {
        // A document without a view has nothing to activate.
    }
    if (eMode == EOpenMode::Open)
        RebuildMainMenu();
}

IDocument* CQMDocManager::Open(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding, bool bVisible,
                               EOpenMode eMode)
{
    if (IsBeingOpened(sPath))
        return nullptr;
    m_pApp->sigFileOpening(sPath);
    if (eMode == EOpenMode::Open && sigPreOpenFile(sPath) != 0)
        return nullptr; // a component took the file over
    if (pEncoding)
        QM_CHECK_ALIVE(dynamic_cast<QM::Base::IBase*>(pEncoding));

    const std::wstring sNormalized = NormalizePath(sPath);
    IDocument* pFound = nullptr;
    try
    {
        pFound = FindDocument(sNormalized);
    }
    catch (const CNoSuchDocumentException&)
    {
    }
    catch (const QM::Base::CWorkError&)
    {
        if (eMode == EOpenMode::Open)
            throw;
    }
    if (pFound)
    {
        if (bVisible)
            ShowFound(pFound, eMode);
        else if (auto* pHost = dynamic_cast<IHostDocument*>(pFound))
            pHost->AddBackgroundOpen();
        return pFound;
    }

    if (!Win::IsFile(sNormalized))
        return nullptr; // missing, or a folder
    // The question names the file that is opened, also when the caller gave a URL.
    if (!ConfirmSize(sNormalized))
        return nullptr;

    CScopedValue<QM::Encoding::IEnc*> encoding(s_pOpenEncoding, pEncoding);
    CReopenSuspension suspension(m_pApp->GetReopenManager());
    IDocument* pDocument = OpenDocumentFile(sNormalized, bVisible);
    if (!pDocument)
        return nullptr;
    if (auto* pStandart = dynamic_cast<IStandartDocument*>(pDocument))
        pStandart->SetFileType(AttachFileType(pDocument));
    sigFileOpened(pDocument);
    return pDocument;
}

IDocument* CQMDocManager::OpenDocument(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding,
                                       bool bVisible)
{
    return Open(sPath, pEncoding, bVisible, EOpenMode::Open);
}

IDocument* CQMDocManager::OpenAndShowDocument(const std::wstring& sPath, QM::Encoding::IEnc* pEncoding)
{
    return Open(sPath, pEncoding, true, EOpenMode::OpenAndShow);
}

std::wstring CQMDocManager::NoDocumentsText(const std::wstring& sPath)
{
    return L"Quillmere cannot open documents yet: document windows are not part of this version.\r\n\r\n" +
           sPath;
}

IDocument* CQMDocManager::OpenDocumentFile(const std::wstring& sPath, bool bVisible)
{
    if (IsBeingOpened(sPath))
        return nullptr;
    // The whole path, as the platform names files: no quotes are taken off and nothing is cut,
    // since either could name another file.
    const std::wstring sAbsolute = Win::Path::AbsoluteFileName(sPath, L"");
    try
    {
        IDocument* pOpen = FindDocument(sAbsolute);
        pOpen->Activate();
        return pOpen;
    }
    catch (const CNoSuchDocumentException&)
    {
    }
    const std::vector<IDocTemplate*> aTemplates = GetTemplates();
    if (aTemplates.empty())
    {
        Win::MessageBox(nullptr, NoDocumentsText(sAbsolute), kNoDocumentsCaption,
                        Win::MB_OK | Win::MB_ICONINFORMATION);
        return nullptr;
    }
    // Templates carry no file filters here, so every template matches every file as well as
    // any other, and the first one opens it.
    return aTemplates.front()->OpenDocumentFile(sAbsolute.c_str(), bVisible);
}

IDocument* CQMDocManager::OpenWithSecondTemplate(const std::wstring& sPath, int* pAlreadyOpen)
{
    try
    {
        IDocument* pDocument = FindDocument(sPath);
        if (IStandartView* pView = pDocument->GetActiveView())
            pView->Activate(false);
        if (pAlreadyOpen)
            *pAlreadyOpen = 1;
        return pDocument;
    }
    catch (const QM::Base::CException&)
    {
    }
    const std::vector<IDocTemplate*> aTemplates = GetTemplates();
    if (aTemplates.size() < 2)
        return nullptr;
    return aTemplates[1]->OpenDocumentFile(sPath.c_str(), true);
}

IDocument* CQMDocManager::FindDocument(const std::wstring& sPath)
{
    // Every file opened asks first whether it is open already: a template of the class library
    // answers from its index of paths, so that opening thousands of files walks none of them.
    for (IDocTemplate* pTemplate : GetTemplates())
    {
        if (const auto* pLibrary = dynamic_cast<const Win::CDocTemplate*>(pTemplate))
        {
            for (Win::CDocument* pCandidate : pLibrary->DocumentsMaybeAt(sPath))
                if (auto* pDocument = dynamic_cast<IDocument*>(pCandidate);
                    pDocument && Win::PathsEqual(pDocument->GetPathName(), sPath))
                    return pDocument;
            continue;
        }
        for (Win::POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            if (IDocument* pDocument = pTemplate->GetNextDoc(pos);
                pDocument && Win::PathsEqual(pDocument->GetPathName(), sPath))
                return pDocument;
    }
    ThrowNoSuchDocument(sPath, __LINE__);
}

IStandartDocument* CQMDocManager::FindStandartDocument(const std::wstring& sPath)
{
    return dynamic_cast<IStandartDocument*>(FindDocument(sPath));
}

void CQMDocManager::SaveAllModified()
{
    for (IDocument* pDocument : GetDocuments())
    {
        if (!pDocument->IsModified())
            continue;
        // Each document reports its own failure; the others are still saved.
        try
        {
            if (auto* pHost = dynamic_cast<IHostDocument*>(pDocument))
                pHost->DoFileSave();
            else
                pDocument->Save();
        }
        catch (const std::exception&)
        {
        }
    }
}

void CQMDocManager::BeginOpening(const std::wstring& sPath)
{
    m_aBeingOpened.push_back(sPath);
}

void CQMDocManager::EndOpening(const std::wstring& sPath)
{
    const auto it = std::find(m_aBeingOpened.begin(), m_aBeingOpened.end(), sPath);
    if (it != m_aBeingOpened.end())
        it->clear();
}

IDocument* CQMDocManager::NewDocument(IFileType* pFileType)
{
    const std::vector<IDocTemplate*> aTemplates = GetTemplates();
    if (aTemplates.empty())
        return nullptr;
    auto* pHostTemplate = dynamic_cast<IHostDocTemplate*>(aTemplates.front());
    if (pHostTemplate)
        pHostTemplate->SetPendingFileType(pFileType);
    struct SReset
    {
        IHostDocTemplate* p;
        ~SReset()
        {
            if (p)
                p->SetPendingFileType(nullptr);
        }
    } reset{pHostTemplate};
    return aTemplates.front()->OpenDocumentFile(nullptr, true);
}

void CQMDocManager::NewDocumentWithText(std::wstring sExtension, std::wstring sText)
{
    IDocument* pDocument = nullptr;
    {
        CScopedValue<std::wstring> extension(s_sNewDocExtension, sExtension);
        m_pApp->sigFileOpening(L"." + sExtension);
        const std::vector<IDocTemplate*> aTemplates = GetTemplates();
        if (aTemplates.empty())
            return;
        pDocument = aTemplates.front()->OpenDocumentFile(nullptr, true);
    }
    auto* pStandart = dynamic_cast<IStandartDocument*>(pDocument);
    if (!pStandart)
        return; // nothing was made: the text goes nowhere rather than into another document
    // The text goes into the document just made, whichever view is active by now.
    if (QM::Editor::IController* pController = pStandart->GetController())
        if (QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer())
            pBuffer->InsertText(pBuffer->Begin(), sText);
    pStandart->SetFileType(AttachFileType(pDocument));
}

void CQMDocManager::AddFileType(IFileType* pFileType)
{
    if (pFileType)
        m_aFileTypes.push_back(pFileType);
}

IFileType* CQMDocManager::AttachFileType(IDocument* pDocument)
{
    QM_CHECK_ALIVE(pDocument);
    if (m_aFileTypes.empty())
        return nullptr;
    IFileType* pChosen = nullptr;
    for (IFileType* pType : m_aFileTypes)
        if (pType->IsMyDocument(pDocument))
        {
            pChosen = pType;
            break;
        }
    if (!pChosen)
        for (IFileType* pType : m_aFileTypes)
            if (pType->IsMyDocumentContent(pDocument))
            {
                pChosen = pType;
                break;
            }
    // A file nobody recognises is plain text, not whatever type a plug-in registered last.
    if (!pChosen)
        for (IFileType* pType : m_aFileTypes)
            if (pType->GetName() == L"Text")
            {
                pChosen = pType;
                break;
            }
    if (!pChosen)
        pChosen = m_aFileTypes.back();
    return pChosen->Clone(pDocument);
}

int CQMDocManager::GetOpenDocumentCount()
{
    // Asked on every activation and idle turn: a template of the class library is asked for
    // its list as it stands, without the look-up of each document's interface.
    std::size_t nCount = 0;
    for (IDocTemplate* pTemplate : GetTemplates())
    {
        if (const auto* pLibrary = dynamic_cast<const Win::CDocTemplate*>(pTemplate))
        {
            nCount += pLibrary->GetDocuments().size();
            continue;
        }
        for (Win::POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            if (pTemplate->GetNextDoc(pos))
                ++nCount;
    }
    return int(nCount);
}

std::vector<std::wstring> CQMDocManager::GetDocumentPaths()
{
    std::vector<std::wstring> aPaths;
    for (IDocument* pDocument : GetDocuments())
        aPaths.push_back(pDocument->GetPathName());
    return aPaths;
}

IDocument* CQMDocManager::GetActiveDocument()
{
    const std::wstring kCurrent = L"current doc";
    // The active view of the active document window, whichever tab group holds it: the main
    // frame's GetActiveChildFrame is the first group's front tab, also while the user works in
    // the second group, and commands then acted on a document the user was not looking at.
    IView* pView = nullptr;
    try
    {
        pView = m_pApp->GetActiveView();
    }
    catch (const QM::Base::CException&)
    {
        // No main frame, no active document window, or one without a view.
    }
    if (!QM::Base::IsAlive(pView))
        ThrowNoSuchDocument(kCurrent, __LINE__);
    IDocument* pDocument = pView->GetDocument();
    // A view with a document of its own that is not an open file (the preview's browser) stands
    // in its frame for the frame's document.
    if (pDocument && !IsOpen(pDocument))
        try
        {
            QM::SDK::IChildFrame* pFrame = pView->GetChildFrame();
            pDocument = pFrame ? pFrame->GetDocument() : nullptr;
        }
        catch (const QM::Base::CException&)
        {
            pDocument = nullptr;
        }
    if (!pDocument || !IsOpen(pDocument))
        ThrowNoSuchDocument(kCurrent, __LINE__);
    return pDocument;
}

IStandartDocument* CQMDocManager::GetActiveStandartDocument()
{
    return dynamic_cast<IStandartDocument*>(GetActiveDocument());
}

std::shared_ptr<ICloseDocumentsSession> CQMDocManager::CloseAllButActive()
{
    IDocument* pActive = GetActiveDocument();
    auto pSession = std::make_shared<CCloseDocumentsSession>(this);
    for (IDocument* pDocument : GetDocuments())
        if (pDocument != pActive && !pDocument->IsDelegatedSave())
            pSession->AddDocument(pDocument);
    return pSession;
}

std::shared_ptr<ICloseDocumentsSession> CQMDocManager::CloseAll()
{
    m_aLastClosedPaths = GetDocumentPaths();
    auto pSession = std::make_shared<CCloseDocumentsSession>(this);
    pSession->AddAll();
    return pSession;
}

std::shared_ptr<CCloseDocumentsSession> CQMDocManager::CloseAllAtShutDown()
{
    auto pSession = std::static_pointer_cast<CCloseDocumentsSession>(CloseAll());
    pSession->SetShutDown(true);
    return pSession;
}

std::shared_ptr<ICloseDocumentsSession> CQMDocManager::CloseDocument(const std::wstring& sPath)
{
    auto pSession = std::make_shared<CCloseDocumentsSession>(this);
    pSession->AddPath(sPath);
    return pSession;
}

std::shared_ptr<ICloseDocumentsSession> CQMDocManager::CreateCloseSession()
{
    return std::make_shared<CCloseDocumentsSession>(this);
}

std::wstring CQMDocManager::GetFileFilter()
{
    std::wstring sFilter = L"All Files (*.*)|*.*|";
    for (IFileType* pType : m_aFileTypes)
        sFilter += pType->GetFilter();
    return sFilter;
}

int CQMDocManager::WriteTextFile(const std::wstring& sPath, const std::wstring& sText)
{
    QM::Encoding::IEncoding* pEncoding = m_pApp->GetEncoding();
    const std::wstring sLineBreak = pEncoding ? pEncoding->GetDefaultLineBreak() : L"\n";
    const int nCodePage =
        pEncoding ? pEncoding->GetDefaultEncoding()->GetCodePage() : QM::TextFile::kUtf8NoBOM;
    CTextFileWrite writer(sPath, nCodePage);
    if (!writer.IsOpen())
        return -1;
    if (!writer.Write(WithLineBreaks(sText, sLineBreak)))
        return -1;
    return writer.Close() ? 0 : -1;
}

bool CQMDocManager::ConfirmSize(const std::wstring& sPath)
{
    std::uint64_t nLength = 0;
    try
    {
        Win::CFile file(sPath, Win::CFile::EMode::Read);
        nLength = file.GetLength();
    }
    catch (const Win::CFileError&)
    {
        return true; // the open itself reports the problem
    }
    if (nLength <= QuestionSize())
        return true;
    const std::wstring sText =
        L"The file " + sPath +
        L" is too long.\r\nQuillmere will work with it very slowly.\r\nContinue anyway?";
    return Win::MessageBox(nullptr, sText, {}, Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDNO;
}

unsigned long long CQMDocManager::QuestionSize()
{
    const int nSetting = m_pApp ? m_pApp->GetProfileInt(kSizeSection, kSizeEntry, 0) : 0;
    return nSetting > 0 ? static_cast<unsigned long long>(nSetting) : kMaxQuietSize;
}

void CQMDocManager::ForEachDocumentQuietly(const std::function<void(IDocument*)>& fnEach)
{
    std::vector<IDocument*> aDocuments;
    try
    {
        aDocuments = GetDocuments();
    }
    catch (...)
    {
        return;
    }
    for (IDocument* pDocument : aDocuments)
    {
        try
        {
            fnEach(pDocument);
        }
        catch (...)
        {
            // One failing document does not stop the others.
        }
    }
}

void CQMDocManager::BackupModifiedDocuments()
{
    ForEachDocumentQuietly(
        [](IDocument* pDocument)
        {
            auto* pHost = dynamic_cast<IHostDocument*>(pDocument);
            if (!pHost || !dynamic_cast<IStandartDocument*>(pDocument) || !pDocument->IsModified())
                return;
            if (!pHost->HasPath())
            {
                LogSkipped("No backup of an untitled document: ", pDocument);
                return;
            }
            pDocument->WriteToFile(pDocument->GetPathName() + L".qmback");
        });
}

namespace
{

class CBackupDocument : public ICrashBackupDocument
{
public:
    explicit CBackupDocument(IStandartDocument* pDocument) : m_pDocument(pDocument) {}
    bool IsModified() override { return m_pDocument->IsModified(); }
    std::wstring GetPathName() override
    {
        auto* pHost = dynamic_cast<IHostDocument*>(m_pDocument);
        return pHost && pHost->HasPath() ? m_pDocument->GetPathName() : std::wstring();
    }
    void SaveToFile(const std::wstring& sPath) override
    {
        const std::wstring sText =
            m_pDocument->GetController()->GetDocBuffer()->GetFileText(m_pDocument->GetLineBreak());
        std::unique_ptr<QM::Encoding::IEnc::StringBuffer> pBytes(m_pDocument->GetEncoding()->Encode(sText));
        Win::WriteFileAtomic(sPath,
                             std::string_view(pBytes->m_pData, std::size_t(std::max(0, pBytes->m_nLength))));
    }

private:
    IStandartDocument* m_pDocument;
};

} // namespace

void CQMDocManager::ForEachTextDocument(const std::function<void(ICrashBackupDocument&)>& fnVisit)
{
    ForEachDocumentQuietly(
        [&fnVisit](IDocument* pDocument)
        {
            if (auto* pStandart = dynamic_cast<IStandartDocument*>(pDocument))
            {
                CBackupDocument document(pStandart);
                fnVisit(document);
            }
        });
}

void CQMDocManager::SaveEveryDocument()
{
    ForEachDocumentQuietly(
        [](IDocument* pDocument)
        {
            auto* pHost = dynamic_cast<IHostDocument*>(pDocument);
            if (!pHost || !pHost->HasPath())
            {
                // No path of its own to save to, and no dialog may be shown now.
                LogSkipped("Not saved at exit, the document has no path: ", pDocument);
                return;
            }
            pHost->OnSaveDocument(pDocument->GetPathName());
        });
}

} // namespace QM::SDK
