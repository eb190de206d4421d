#include "Quillmere/TextDocument/ReopenManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Lib/helpers/Checksum.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Logger/Logger.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{

// The application's timers, or null before the main frame exists.
QM::Base::ITimerController* TimersOf(QM::SDK::IApplication* pApp)
{
    try
    {
        return pApp ? pApp->GetMainFrame()->GetTimerController() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

} // namespace

CReopenManager::CReopenManager() = default;

CReopenManager::~CReopenManager()
{
    if (QM::Base::ITimerController* pTimers = TimersOf(m_pApp))
        pTimers->RemoveTimer(this);
}

std::uint32_t CReopenManager::Crc32(const void* pData, std::size_t nBytes, std::uint32_t nCrc)
{
    return QM::Base::Crc32(std::string_view(static_cast<const char*>(pData), nBytes), nCrc);
}

bool CReopenManager::ComputeCrc(const std::wstring& sPath, std::uint32_t& nCrc)
{
    // Asked first so that a pipe or a device is never opened and waited on.
    nCrc = 0;
    return Win::IsFile(sPath) && QM::Base::FileCrc32(sPath, nCrc);
}

bool CReopenManager::ReadState(const std::wstring& sPath, SWatch& state)
{
    try
    {
        state.tModified = Win::GetModificationTime(sPath);
        state.nSize = Win::GetFileSize(sPath);
    }
    catch (const Win::CFileError&)
    {
        return false;
    }
    return ComputeCrc(sPath, state.nCrc);
}

void CReopenManager::Init(QM::SDK::IDocManager* pDocManager, QM::SDK::IApplication* pApp)
{
    m_pDocManager = pDocManager;
    m_pApp = pApp;
    m_bCheckPending = false;
    m_bSuspended = false;
    if (m_pDocManager)
        m_aConnections.emplace_back(m_pDocManager->sigFileOpened.connect([this](QM::SDK::IDocument* pDocument)
                                                                         { OnDocumentOpened(pDocument); }));
    // No remote-files component exists in this program; its change signal would ask for a
    // check here.
}

void CReopenManager::OnViewCreated(QM::SDK::IView* pView)
{
    if (!pView)
        return;
    m_aConnections.emplace_back(
        pView->sigActivated.connect(10, [this](QM::SDK::IView*) { RequestCheck(0); }));
}

void CReopenManager::Resume()
{
    m_bSuspended = false;
    if (m_bCheckPending)
        RequestCheck(0);
}

void CReopenManager::RequestCheck(int)
{
    if (m_bSuspended)
    {
        m_bCheckPending = true;
        return;
    }
    m_bCheckPending = false;
    if (QM::Base::ITimerController* pTimers = TimersOf(m_pApp))
        pTimers->AddTimer(this);
}

void CReopenManager::RemoveIgnoredPath(const std::wstring& sPath)
{
    m_aIgnored.erase(std::remove(m_aIgnored.begin(), m_aIgnored.end(), sPath), m_aIgnored.end());
}

void CReopenManager::AddIgnoredPath(const std::wstring& sPath)
{
    if (std::find(m_aIgnored.begin(), m_aIgnored.end(), sPath) == m_aIgnored.end())
        m_aIgnored.push_back(sPath);
}

void CReopenManager::StopWatching(const std::wstring& sPath)
{
    if (const auto it = m_watched.find(sPath); it != m_watched.end())
        Forget(it);
}

void CReopenManager::Remember(const std::wstring& sPath, const SWatch& watch)
{
    if (m_watched.emplace(sPath, watch).second) // an entry already there is kept
        ++m_entriesOf[watch.pDocument];
}

void CReopenManager::Forget(std::map<std::wstring, SWatch>::iterator it)
{
    if (const auto count = m_entriesOf.find(it->second.pDocument); count != m_entriesOf.end() && --count->second <= 0)
        m_entriesOf.erase(count);
    m_watched.erase(it);
}

// Watching ----------------------------------------------------------------------------------

void CReopenManager::Watch(QM::SDK::IDocument* pDocument)
{
    // Connections to documents that are gone are dropped now and then.
    m_documentConnections.Add(
        pDocument->sigDestroying.connect([this](QM::SDK::IDocument* p) { OnDocumentClosing(p); }));
    m_documentConnections.Add(
        pDocument->sigSaved.connect([this](QM::SDK::IDocument* p) { OnDocumentSaved(p); }));
    m_documentConnections.Add(pDocument->sigPathChanged.connect(
        [this](QM::SDK::IDocument* p, const std::wstring& sOld) { OnDocumentRenamed(p, sOld); }));
    const std::wstring sPath = pDocument->GetTitle();
    SWatch watch;
    watch.pDocument = pDocument;
    // A document just read knows what it read: a large file is not read a second time here.
    const auto* pText = dynamic_cast<const CQuillmereDoc*>(pDocument);
    if (pText && pText->GetStateAtRead().bKnown && Win::PathsEqual(pText->GetStateAtRead().sPath, sPath))
    {
        const CQuillmereDoc::SFileState& state = pText->GetStateAtRead();
        watch.tModified = state.tModified;
        watch.nSize = state.nSize;
        watch.nCrc = state.nCrc;
    }
    else
        ReadState(sPath, watch);
    Remember(sPath, watch);
}

void CReopenManager::OnDocumentOpened(QM::SDK::IDocument* pDocument)
{
    if (QM::Base::IsAlive(pDocument))
        Watch(pDocument);
}

void CReopenManager::OnDocumentClosing(QM::SDK::IDocument* pDocument)
{
    const auto it = m_watched.find(pDocument->GetTitle());
    if (it != m_watched.end() && it->second.pDocument == pDocument)
        Forget(it);
    // A document that moved without telling keeps no entry of another path either; one with no
    // entry left (every document when all close at once) is not searched for.
    if (m_entriesOf.contains(pDocument))
    {
        for (auto at = m_watched.begin(); at != m_watched.end();)
        {
            if (at->second.pDocument == pDocument)
                Forget(at++);
            else
                ++at;
        }
    }
    m_entriesOf.erase(pDocument);
}

void CReopenManager::OnDocumentSaved(QM::SDK::IDocument* pDocument)
{
    const std::wstring sPath = pDocument->GetTitle();
    const auto it = m_watched.find(sPath);
    if (it == m_watched.end())
    {
        Watch(pDocument);
        return;
    }
    ReadState(sPath, it->second);
}

void CReopenManager::OnDocumentRenamed(QM::SDK::IDocument* pDocument, const std::wstring& sOldPath)
{
    const auto it = m_watched.find(sOldPath);
    if (it == m_watched.end())
        return;
    const SWatch watch = it->second;
    Forget(it);
    Remember(pDocument->GetTitle(), watch);
}

// The check -------------------------------------------------------------------------------------

void CReopenManager::OnTimer()
{
    if (QM::Base::ITimerController* pTimers = TimersOf(m_pApp))
        pTimers->RemoveTimer(this);
    // A check asked for just before a suspension waits for its end: it would report the very
    // writes the suspension brackets.
    if (m_bSuspended)
    {
        m_bCheckPending = true;
        return;
    }
    Check();
}

void CReopenManager::Check()
{
    // The question is modal: activations while it is up must not start a second check.
    if (m_bChecking)
        return;
    struct SGuard
    {
        bool& b;
        ~SGuard() { b = false; }
    } guard{m_bChecking = true};
    try
    {
        std::vector<std::pair<std::wstring, SWatch>> aChanged;
        for (auto& [sPath, watch] : m_watched)
        {
            if (std::find(m_aIgnored.begin(), m_aIgnored.end(), sPath) != m_aIgnored.end())
                continue;
            try
            {
                if (m_pDocManager)
                    m_pDocManager->FindDocument(sPath);
            }
            catch (const QM::Base::CException&)
            {
                continue; // not open any more
            }
            // A file that is gone or cannot be read never counts as changed: it is passed over,
            // and the files after it are checked all the same.
            SWatch now = watch;
            try
            {
                now.tModified = Win::GetModificationTime(sPath);
                now.nSize = Win::GetFileSize(sPath);
            }
            catch (const Win::CFileError&)
            {
                continue;
            }
            // Same time and size: the content is taken to be the same, and nothing is read.
            if (now.tModified == watch.tModified && now.nSize == watch.nSize)
                continue;
            if (!ComputeCrc(sPath, now.nCrc))
                continue;
            if (now.nCrc == watch.nCrc)
            {
                // Touched, not changed.
                watch.tModified = now.tModified;
                watch.nSize = now.nSize;
                continue;
            }
            aChanged.emplace_back(sPath, now);
        }
        if (aChanged.empty())
            return;
        std::wstring sQuestion;
        for (const auto& changed : aChanged)
            sQuestion += changed.first + L"\n";
        sQuestion += L"This files has been modified outside the Quillmere. \nDo you want to reopen it?";
        const bool bReload = Win::MessageBox(nullptr, sQuestion, L"Quillmere",
                                             Win::MB_YESNO | Win::MB_ICONQUESTION) == Win::IDYES;
        // Each file of the question now has the state the user answered about; files that were
        // not asked about keep theirs, so a change of theirs is still asked about later.
        for (auto& [sPath, now] : aChanged)
        {
            const auto it = m_watched.find(sPath);
            if (it == m_watched.end())
                continue;
            it->second.tModified = now.tModified;
            it->second.nSize = now.nSize;
            it->second.nCrc = now.nCrc;
            it->second.bDeclined = bReload ? 0 : 1;
            if (bReload)
                Reload(sPath);
        }
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("The check for changed files stopped: ") + e.what());
    }
}

void CReopenManager::Reload(const std::wstring& sPath)
{
    QM::SDK::IStandartDocument* pDocument = nullptr;
    try
    {
        pDocument = m_pDocManager ? m_pDocManager->FindStandartDocument(sPath) : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    if (!pDocument)
        return;
    QM::Editor::IViewEdit* pView = nullptr;
    int nLine = 0, nColumn = 0;
    try
    {
        pView = pDocument->GetActiveView()->GetViewEdit();
        const QM::Editor::SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
        const QM::Editor::CTextIterator caret = sel.end.GetDocPos();
        nLine = caret.GetPos().y;
        nColumn = caret.GetPos().x;
    }
    catch (const QM::Base::CException&)
    {
        pView = nullptr; // a document without an edit view has no caret to keep
    }
    pDocument->ReloadFromDisk();
    if (!QM::Base::IsAlive(pView))
        return;
    QM::Editor::IViewBuffer* pViewBuffer = pView->GetViewBuffer();
    QM::Editor::CViewTextIterator it = pViewBuffer->Begin();
    try
    {
        QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
        QM::Editor::CTextIterator pos = pBuffer->Begin();
        nLine = std::min(nLine, pBuffer->GetLinesCount() - 1);
        pos.SetPos(0, nLine);
        pos.SetPos(std::min(nColumn, pos.GetCurLineLength()), nLine);
        it.SetDocPos(pos);
    }
    catch (const QM::Base::CException&)
    {
        it = pViewBuffer->Begin();
    }
    pView->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(it, it, false), true);
    pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}
