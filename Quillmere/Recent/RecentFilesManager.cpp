#include "Quillmere/Recent/RecentFilesManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/helpers/PathHelpers.h"
#include "Logger/Logger.h"
#include "Quillmere/Recent/RecentKeys.h"
#include "Win/CodePage.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

using QM::Recent::DeleteLeftoverEntries;
using QM::Recent::IndexedKey;
using QM::Recent::kOpenedKey;
using QM::Recent::kRecentKey;
using QM::SDK::SFoldRange;
using QM::SDK::SRecentFileInfo;

namespace
{

constexpr const wchar_t* kFileName = L"FileName";
constexpr const wchar_t* kFtp = L"FTP";
constexpr const wchar_t* kEncoding = L"Encoding";
constexpr const wchar_t* kCursorPos = L"CursorPos";
constexpr const wchar_t* kSecondTab = L"SecondTab";
constexpr const wchar_t* kBlocks = L"Blocks";
constexpr const wchar_t* kLastEncoding = L"LastEncoding";
constexpr const wchar_t* kSize = L"Size";
constexpr const wchar_t* kEntryName = L"File";

bool SamePath(const SRecentFileInfo& info, const std::wstring& sPath)
{
    return Win::PathsEqual(info.fileName, sPath);
}

// Whether the file lies somewhere below the folder, paths compared as the platform compares them.
bool LiesIn(const std::wstring& sFile, const std::wstring& sFolder)
{
    if (sFolder.empty())
        return false;
    for (std::wstring sParent = Win::Path::Folder(sFile); !sParent.empty();)
    {
        if (Win::PathsEqual(sParent, sFolder))
            return true;
        std::wstring sNext = Win::Path::Folder(sParent);
        if (sNext == sParent)
            break;
        sParent = std::move(sNext);
    }
    return false;
}

void LogSwallowed(const char* pszWhat)
{
    try
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("Recent files: ") + pszWhat);
    }
    catch (...)
    {
    }
}

} // namespace

CRecentFilesManager::CRecentFilesManager(QM::SDK::IApplication* pApplication) : m_pApplication(pApplication)
{
    // Bound to this trackable object, so the connection ends with the manager.
    if (m_pApplication)
        m_pApplication->sigViewCreated.connect(
            boost::bind(&CRecentFilesManager::OnViewCreated, this, boost::placeholders::_1));
}

CRecentFilesManager::~CRecentFilesManager()
{
    try
    {
        Save();
    }
    catch (...)
    {
        LogSwallowed("the list could not be saved");
    }
}

void CRecentFilesManager::SetRegistryManager(QM::SDK::IQMRegistryManager* pStore)
{
    m_pStore = pStore;
    Load();
}

void CRecentFilesManager::SetRemoteFoldersFinder(FFindRemoteFolders fnFind)
{
    m_fnFindRemoteFolders = std::move(fnFind);
}

// --- the list ------------------------------------------------------------------------------------

std::vector<SRecentFileInfo> CRecentFilesManager::GetRecentFiles()
{
    return m_aFiles;
}

SRecentFileInfo CRecentFilesManager::GetRecentFileInfo(const std::wstring& sPath)
{
    const auto it = std::find_if(m_aFiles.begin(), m_aFiles.end(),
                                 [&](const SRecentFileInfo& info) { return SamePath(info, sPath); });
    return it == m_aFiles.end() ? SRecentFileInfo() : *it;
}

void CRecentFilesManager::AddRecentFile(SRecentFileInfo info)
{
    // Untitled documents and names that are no path stay out of the list.
    if (!Win::Path::IsAbsolute(info.fileName))
        return;
    std::erase_if(m_aFiles, [&](const SRecentFileInfo& entry) { return SamePath(entry, info.fileName); });
    m_aFiles.insert(m_aFiles.begin(), std::move(info));
    TrimToLimit();
}

void CRecentFilesManager::TrimToLimit()
{
    if (m_aFiles.size() > m_nMaxCount)
        m_aFiles.resize(m_nMaxCount);
}

int CRecentFilesManager::GetLastEncoding()
{
    return m_nLastEncoding;
}

void CRecentFilesManager::SetLastEncoding(int nEncoding)
{
    m_nLastEncoding = nEncoding;
}

void CRecentFilesManager::SetMaxCount(unsigned nCount)
{
    m_nMaxCount = nCount;
    TrimToLimit();
    sigRecentFilesChanged();
}

void CRecentFilesManager::SetRecentFileFtp(const std::wstring& sPath, const std::wstring& sFtp)
{
    for (SRecentFileInfo& info : m_aFiles)
        if (SamePath(info, sPath))
            info.ftp = sFtp;
    sigRecentFilesChanged();
}

// --- the settings ------------------------------------------------------------------------------

std::wstring CRecentFilesManager::FormatBlocks(const std::vector<SFoldRange>& aBlocks)
{
    std::wstring sText;
    for (const SFoldRange& block : aBlocks)
        sText += std::to_wstring(block.nStartX) + L':' + std::to_wstring(block.nStartY) + L':' +
                 std::to_wstring(block.nEndX) + L':' + std::to_wstring(block.nEndY) + L';';
    return sText;
}

std::vector<SFoldRange> CRecentFilesManager::ParseBlocks(std::wstring_view sText)
{
    std::vector<SFoldRange> aBlocks;
    // The number before the next separator, or false when there is none (a partial block is dropped).
    auto take = [&sText](wchar_t cSeparator, int& nValue)
    {
        const std::size_t nAt = sText.find(cSeparator);
        if (nAt == std::wstring_view::npos)
            return false;
        nValue = WideToInt(sText.substr(0, nAt));
        sText.remove_prefix(nAt + 1);
        return true;
    };
    while (!sText.empty())
    {
        SFoldRange block;
        if (!take(L':', block.nStartX) || !take(L':', block.nStartY) || !take(L':', block.nEndX) ||
            !take(L';', block.nEndY))
            break;
        aBlocks.push_back(block);
    }
    return aBlocks;
}

void CRecentFilesManager::WriteEntry(QM::SDK::IQMRegistryManager& store, const std::wstring& sPrefix,
                                     std::size_t nIndex, const SRecentFileInfo& info)
{
    const std::wstring sKey = IndexedKey(sPrefix, kEntryName, nIndex);
    store.WriteString(sKey, kFileName, info.fileName);
    store.WriteString(sKey, kFtp, info.ftp);
    store.WriteString(sKey, kEncoding, std::to_wstring(info.encoding));
    store.WriteString(sKey, kCursorPos, std::to_wstring(info.cursorX) + L':' + std::to_wstring(info.cursorY));
    store.WriteString(sKey, kSecondTab, info.secondTab ? L"1" : L"0");
    store.WriteString(sKey, kBlocks, FormatBlocks(info.blocks));
}

SRecentFileInfo CRecentFilesManager::ReadEntry(QM::SDK::IQMRegistryManager& store,
                                               const std::wstring& sPrefix, std::size_t nIndex)
{
    SRecentFileInfo info;
    const std::wstring sKey = IndexedKey(sPrefix, kEntryName, nIndex);
    // Asked first: reading a value would create the key.
    if (!store.KeyExists(sKey))
        return info;
    info.fileName = store.ReadString(sKey, kFileName);
    info.ftp = store.ReadString(sKey, kFtp);
    info.encoding = WideToInt(store.ReadString(sKey, kEncoding));
    const std::wstring sCursor = store.ReadString(sKey, kCursorPos);
    if (const std::size_t nColon = sCursor.find(L':'); nColon != std::wstring::npos)
    {
        info.cursorX = WideToInt(std::wstring_view(sCursor).substr(0, nColon));
        info.cursorY = WideToInt(std::wstring_view(sCursor).substr(nColon + 1));
    }
    info.secondTab = store.ReadString(sKey, kSecondTab) == L"1";
    info.blocks = ParseBlocks(store.ReadString(sKey, kBlocks));
    return info;
}

void CRecentFilesManager::Load()
{
    m_aFiles.clear();
    if (!m_pStore)
        return;
    m_nLastEncoding = WideToInt(m_pStore->ReadString(kRecentKey, kLastEncoding));
    // Before the preference sets the limit: at most the limit the manager was made with.
    for (std::size_t i = 0; m_aFiles.size() < m_nMaxCount; ++i)
    {
        SRecentFileInfo info = ReadEntry(*m_pStore, kRecentKey, i);
        if (info.fileName.empty())
            break;
        // A path stored twice (by an earlier version that compared paths otherwise) counts once.
        if (std::none_of(m_aFiles.begin(), m_aFiles.end(),
                         [&](const SRecentFileInfo& seen) { return SamePath(seen, info.fileName); }))
            m_aFiles.push_back(std::move(info));
    }
}

void CRecentFilesManager::Save()
{
    if (!m_pStore)
        return;
    m_pStore->WriteInOneGo(
        [this]
        {
            m_pStore->WriteString(kRecentKey, kLastEncoding, std::to_wstring(m_nLastEncoding));
            WriteList(kRecentKey, m_aFiles);
        });
}

void CRecentFilesManager::WriteList(const std::wstring& sPrefix, const std::vector<SRecentFileInfo>& aFiles)
{
    for (std::size_t i = 0; i < aFiles.size(); ++i)
        WriteEntry(*m_pStore, sPrefix, i, aFiles[i]);
    // Entries of a longer list of an earlier run would come back at the next start.
    DeleteLeftoverEntries(*m_pStore, sPrefix, kEntryName, aFiles.size());
}

// --- files open at exit --------------------------------------------------------------------------

void CRecentFilesManager::SaveOpenedFiles(std::vector<SRecentFileInfo> aFiles)
{
    if (!m_pStore)
        return;
    // One commit for the whole list: one each (six a file) made ending the program with
    // thousands of documents open take minutes.
    m_pStore->WriteInOneGo(
        [&]
        {
            m_pStore->WriteString(kOpenedKey, kSize, std::to_wstring(aFiles.size()));
            WriteList(kOpenedKey, aFiles);
        });
}

std::shared_ptr<QM::Explorer::IRemoteFolders> CRecentFilesManager::FindRemoteFolders()
{
    if (m_fnFindRemoteFolders)
        return m_fnFindRemoteFolders();
    if (!m_pApplication)
        return nullptr;
    // Null when the component is not installed.
    const auto aFound = m_pApplication->GetComponents(L"IExplorer");
    return aFound.empty() ? nullptr : std::dynamic_pointer_cast<QM::Explorer::IRemoteFolders>(aFound.front());
}

std::vector<SRecentFileInfo> CRecentFilesManager::LoadOpenedFiles()
{
    std::vector<SRecentFileInfo> aFiles;
    if (!m_pStore)
        return aFiles;
    const int nSize = WideToInt(m_pStore->ReadString(kOpenedKey, kSize));

    // Without the remote-folders component, remote files are opened again and no
    // file lies in a temporary folder of it.
    bool bRestoreRemote = true;
    std::vector<std::wstring> aTemporaryFolders;
    try
    {
        if (std::shared_ptr<QM::Explorer::IRemoteFolders> pRemote = FindRemoteFolders())
        {
            bRestoreRemote = pRemote->GetRestoreRemoteFiles();
            aTemporaryFolders = pRemote->GetTemporaryFolders();
        }
    }
    catch (...)
    {
        aTemporaryFolders.clear();
    }

    for (int i = 0; i < nSize; ++i)
    {
        // The list is written without gaps: a missing entry ends it (a damaged
        // size must not have millions of keys looked up).
        if (!m_pStore->KeyExists(IndexedKey(kOpenedKey, kEntryName, std::size_t(i))))
            break;
        SRecentFileInfo info = ReadEntry(*m_pStore, kOpenedKey, std::size_t(i));
        if (info.fileName.empty())
            continue;
        const bool bAccepted =
            info.ftp.empty()
                ? std::none_of(aTemporaryFolders.begin(), aTemporaryFolders.end(),
                               [&](const std::wstring& sFolder) { return LiesIn(info.fileName, sFolder); })
                : bRestoreRemote;
        if (bAccepted)
            aFiles.push_back(std::move(info));
    }
    return aFiles;
}

// --- following the views ------------------------------------------------------------------------

namespace
{

// Puts the caret at the stored position. A caret at a line's end (a blank line, after a closing
// brace) is as much a place as any; the file may have been shortened on disk since the caret was
// recorded, and then the caret goes to the nearest place the text still has.
void RestoreCaret(QM::Editor::IViewEdit& view, int nX, int nY)
{
    QM::Editor::CTextIterator pos = view.GetDocBuffer()->Begin();
    const int nLine = std::clamp(nY, 0, pos.GetLinesCount() - 1);
    pos.SetPos(0, nLine);
    pos.SetPos(std::clamp(nX, 0, pos.GetCurLineLength()), nLine);
    QM::Editor::ITextProcessor* pProcessor = view.GetTextProcessor();
    pProcessor->GetSelection()->SetSel(
        QM::Editor::SViewRange(*view.GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
    // A new tab's view is made at a stand-in size and gets its own when its group shows it; the
    // view then brings the caret into sight itself. Scrolling at the stand-in size would keep
    // offsets the real size does not need (the first columns and lines hidden).
    QM::Editor::IWnd* pWnd = view.GetWnd();
    if (Win::CWnd* pWindow = pWnd ? pWnd->GetCWnd() : nullptr; pWindow && !pWindow->IsWindowVisible())
        return;
    pProcessor->GetVisible()->EnsureSelectionVisible(0);
}

} // namespace

void CRecentFilesManager::OnViewCreated(QM::SDK::IView* pView)
{
    auto* pTextView = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pTextView)
        return;
    pTextView->sigViewClosing.connect(
        boost::bind(&CRecentFilesManager::OnViewClosing, this, boost::placeholders::_1));
    pTextView->sigViewDestroyed.connect(
        boost::bind(&CRecentFilesManager::OnViewClosing, this, boost::placeholders::_1));

    SRecentFileInfo info;
    try
    {
        QM::SDK::IDocument* pDocument = pTextView->GetDocument();
        if (!pDocument)
            return;
        info = GetRecentFileInfo(pDocument->GetPathName());
        if (!info.fileName.empty())
        {
            if (auto* pTextDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
                pTextDocument->SetExtraInfo(info.ftp);
            if (QM::SDK::ICodeColapsingManager* pFolding = pTextView->GetCodeColapsingManager())
                pFolding->SetRangesToRestore(info.blocks);
            // A negative number means no caret was recorded.
            if (info.cursorX < 0 || info.cursorY < 0)
                return;
            RestoreCaret(*pTextView->GetViewEdit(), info.cursorX, info.cursorY);
        }
    }
    catch (...)
    {
        // The view opens without its stored state.
    }
    sigRecentFilesChanged();
}

void CRecentFilesManager::OnViewClosing(QM::SDK::IView* pView)
{
    try
    {
        QM::SDK::IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
        if (!pDocument)
            return;
        SRecentFileInfo info;
        info.fileName = pDocument->GetPathName();
        auto* pTextDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
        if (pTextDocument)
        {
            info.ftp = pTextDocument->GetExtraInfo();
            if (QM::Encoding::IEnc* pEncoding = pTextDocument->GetEncoding())
                info.encoding = pEncoding->GetCodePage();
        }
        // A document opened in the background was never edited in a view.
        if (!pDocument->IsHiddenClosed())
        {
            try
            {
                auto* pTextView = dynamic_cast<QM::SDK::IStandartView*>(pView);
                if (pTextView)
                {
                    QM::Editor::IViewEdit* pEdit = pTextView->GetViewEdit();
                    const QM::Editor::SViewRange selection =
                        pEdit->GetTextProcessor()->GetSelection()->GetSel();
                    const QM::Base::CTextPoint caret = selection.end.GetDocPos().GetPos();
                    info.cursorX = caret.x;
                    info.cursorY = caret.y;
                    if (QM::SDK::ICodeColapsingManager* pFolding = pTextView->GetCodeColapsingManager())
                        info.blocks = pFolding->GetCollapsedRanges();
                    AddRecentFile(std::move(info));
                }
            }
            catch (...)
            {
                // The closing file is not recorded.
            }
        }
    }
    catch (...)
    {
        return;
    }
    sigRecentFilesChanged();
}
