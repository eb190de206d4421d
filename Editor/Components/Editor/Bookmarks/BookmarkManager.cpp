#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"

#include "Editor/Components/Editor/Bookmarks/Bookmark.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkIcons.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/helpers/PathHelpers.h"

#include <algorithm>

namespace QM::Editor
{

namespace
{

const std::wstring kKey = L"Bookmarks";

bool Less(const CBookmark* a, const CBookmark* b)
{
    return *a < *b;
}

} // namespace

CBookmarkManager::CBookmarkManager() : m_pIcons(std::make_unique<CBookmarkIcons>()) {}

CBookmarkManager::~CBookmarkManager()
{
    m_aFollowedDocuments.clear();
    m_aFollowed.clear();
    for (CBookmark* p : m_aBookmarks)
        delete p;
    m_aBookmarks.clear();
}

std::wstring CBookmarkManager::DocumentKey(QM::SDK::IStandartDocument* pDoc)
{
    if (pDoc == nullptr)
        return {};
    std::wstring sPath = pDoc->GetPathName();
    return sPath.empty() ? pDoc->GetTitle() : sPath;
}

void CBookmarkManager::ToggleBookmark(QM::SDK::IStandartDocument* pDoc, int nLine)
{
    ToggleBookmarkAt(DocumentKey(pDoc), nLine);
}

void CBookmarkManager::RemoveBookmark(QM::SDK::IStandartDocument* pDoc, int nLine)
{
    RemoveBookmarkAt(DocumentKey(pDoc), nLine);
}

bool CBookmarkManager::HasBookmark(QM::SDK::IStandartDocument* pDoc, int nLine)
{
    return HasBookmarkAt(DocumentKey(pDoc), nLine);
}

void CBookmarkManager::ToggleNamedBookmark(QM::SDK::IStandartDocument* pDoc, int nLine, int nNumber)
{
    ToggleNamedBookmarkAt(DocumentKey(pDoc), nLine, nNumber);
}

Win::HICON CBookmarkManager::GetBookmarkIcon(QM::SDK::IStandartDocument* pDoc, int nLine)
{
    return GetBookmarkIconAt(DocumentKey(pDoc), nLine);
}

Win::HICON CBookmarkManager::GetBookmarkIconAt(const std::wstring& sFile, int nLine)
{
    for (const CBookmark* p : m_aBookmarks)
        if (p->GetLine() == nLine && p->GetFile() == sFile)
            return GetIconForNumber(p->GetNumber());
    return nullptr;
}

Win::HICON CBookmarkManager::GetIconForNumber(int nNumber)
{
    return m_pIcons->GetIconForNumber(nNumber);
}

Win::HICON CBookmarkManager::GetFileIcon()
{
    return m_pIcons->GetFileIcon();
}

Win::HICON CBookmarkManager::GetToolIcon(int nTool)
{
    return m_pIcons->GetTool(nTool);
}

bool CBookmarkManager::HasBookmarkAt(const std::wstring& sFile, int nLine) const
{
    return std::any_of(m_aBookmarks.begin(), m_aBookmarks.end(),
                       [&](const CBookmark* p) { return p->GetLine() == nLine && p->GetFile() == sFile; });
}

void CBookmarkManager::ToggleBookmarkAt(const std::wstring& sFile, int nLine)
{
    if (sFile.empty())
        return;
    if (HasBookmarkAt(sFile, nLine))
        RemoveBookmarkAt(sFile, nLine);
    else
    {
        Insert(new CBookmark(GenerateName(), sFile, nLine));
        Changed();
    }
}

void CBookmarkManager::ToggleNamedBookmarkAt(const std::wstring& sFile, int nLine, int nNumber)
{
    if (sFile.empty())
        return;
    CBookmark* pFound = FindNamed(nNumber);
    if (pFound != nullptr && pFound->GetFile() == sFile && pFound->GetLine() == nLine)
    {
        RemoveBookmarkAt(sFile, nLine);
        return;
    }
    if (pFound != nullptr)
    {
        const std::wstring sQuestion = L"This bookmark already exists in\r\n file - " + pFound->GetFile() +
                                       L"\r\n line - " + std::to_wstring(pFound->GetLine() + 1) +
                                       L"\r\n\r\nDo you want to replace it?";
        if (!m_fnAsk || !m_fnAsk(sQuestion))
            return;
        const std::wstring sOldFile = pFound->GetFile();
        RemoveBookmarkAt(sOldFile, pFound->GetLine());
    }
    RemoveBookmarkAt(sFile, nLine);
    auto* pBookmark = new CBookmark(GenerateName(), sFile, nLine);
    pBookmark->SetNumber(nNumber);
    Insert(pBookmark);
    Changed();
}

void CBookmarkManager::RemoveBookmarkAt(const std::wstring& sFile, int nLine)
{
    auto it =
        std::find_if(m_aBookmarks.begin(), m_aBookmarks.end(),
                     [&](const CBookmark* p) { return p->GetLine() == nLine && p->GetFile() == sFile; });
    if (it == m_aBookmarks.end())
        return;
    Erase(static_cast<std::size_t>(it - m_aBookmarks.begin()));
    Changed();
}

void CBookmarkManager::ClearFile(const std::wstring& sFile)
{
    bool bAny = false;
    for (std::size_t i = m_aBookmarks.size(); i-- > 0;)
        if (m_aBookmarks[i]->GetFile() == sFile)
        {
            Erase(i);
            bAny = true;
        }
    if (bAny)
        Changed();
}

void CBookmarkManager::DropBeyond(const std::wstring& sFile, int nLastLine)
{
    bool bAny = false;
    for (std::size_t i = m_aBookmarks.size(); i-- > 0;)
        if (m_aBookmarks[i]->GetFile() == sFile && m_aBookmarks[i]->GetLine() > nLastLine)
        {
            Erase(i);
            bAny = true;
        }
    if (bAny)
        Changed();
}

std::wstring CBookmarkManager::GenerateName()
{
    return L"Bookmark" + std::to_wstring(++m_nNameCounter);
}

CBookmark* CBookmarkManager::FindNeighbour(const std::wstring& sFile, int nLine, bool bForward) const
{
    if (m_aBookmarks.empty())
        return nullptr;
    const bool bFileHas = std::any_of(m_aBookmarks.begin(), m_aBookmarks.end(),
                                      [&](const CBookmark* p) { return p->GetFile() == sFile; });
    if (!bFileHas)
        return bForward ? m_aBookmarks.front() : m_aBookmarks.back();
    const CBookmark probe(L"Fake", sFile, nLine);
    if (bForward)
    {
        for (CBookmark* p : m_aBookmarks)
            if (probe < *p)
                return p;
        return m_aBookmarks.front();
    }
    for (auto it = m_aBookmarks.rbegin(); it != m_aBookmarks.rend(); ++it)
        if (**it < probe)
            return *it;
    return m_aBookmarks.back();
}

CBookmark* CBookmarkManager::FindNamed(int nNumber) const
{
    auto it = std::find_if(m_aBookmarks.begin(), m_aBookmarks.end(),
                           [nNumber](const CBookmark* p) { return p->GetNumber() == nNumber; });
    return it == m_aBookmarks.end() ? nullptr : *it;
}

void CBookmarkManager::Rename(CBookmark* pBookmark, const std::wstring& sName)
{
    if (pBookmark == nullptr || pBookmark->GetName() == sName)
        return;
    pBookmark->SetName(sName);
    Changed();
}

void CBookmarkManager::FollowBuffer(IDocBuffer* pBuffer, std::function<std::wstring()> fnPath)
{
    if (pBuffer == nullptr)
        return;
    // A buffer's entry stays after it is gone, until its address comes again or the sweep.
    QM::Helpers::SweepWhenDoubled(m_aFollowed, m_nSweepFollowedAt, [pBuffer](const auto& entry)
                                  { return entry.first != pBuffer && !entry.second->deleting.connected(); });
    auto& pFollowed = m_aFollowed[pBuffer];
    // A connection ends with its buffer's signals: a buffer met again at the
    // same address is a new one.
    if (pFollowed && pFollowed->deleting.connected())
        return;
    pFollowed = std::make_unique<SFollowed>();
    pFollowed->deleting = pBuffer->sigBeforeTextDelete.connect(
        [this, fnPath](const CTextIterator& from, const CTextIterator& to)
        { OnDelete(fnPath(), from.GetPos().y, to.GetPos().y); });
    pFollowed->inserted =
        pBuffer->sigAfterTextInsert.connect([this, fnPath](const CTextIterator& from, const CTextIterator& to)
                                            { OnInsert(fnPath(), from.GetPos().y, to.GetPos().y); });
}

void CBookmarkManager::OnDelete(const std::wstring& sFile, int nFrom, int nTo)
{
    if (m_bFormatting || nFrom == nTo)
        return;
    bool bAny = false;
    for (std::size_t i = m_aBookmarks.size(); i-- > 0;)
    {
        CBookmark* p = m_aBookmarks[i];
        if (p->GetFile() != sFile)
            continue;
        if (p->GetLine() > nFrom && p->GetLine() <= nTo)
            Erase(i);
        else if (p->GetLine() > nTo)
            p->MoveLine(nFrom - nTo);
        else
            continue;
        bAny = true;
    }
    if (bAny)
        Edited();
}

void CBookmarkManager::OnInsert(const std::wstring& sFile, int nFrom, int nTo)
{
    if (m_bFormatting || nFrom == nTo)
        return;
    bool bAny = false;
    for (CBookmark* p : m_aBookmarks)
        if (p->GetFile() == sFile && p->GetLine() > nFrom)
        {
            p->MoveLine(nTo - nFrom);
            bAny = true;
        }
    if (bAny)
        Edited();
}

void CBookmarkManager::Insert(CBookmark* pBookmark)
{
    m_aBookmarks.insert(std::upper_bound(m_aBookmarks.begin(), m_aBookmarks.end(), pBookmark, Less),
                        pBookmark);
    sigBookmarkAdded(pBookmark);
}

void CBookmarkManager::Erase(std::size_t nIndex)
{
    CBookmark* p = m_aBookmarks[nIndex];
    sigBookmarkRemoved(p);
    m_aBookmarks.erase(m_aBookmarks.begin() + static_cast<std::ptrdiff_t>(nIndex));
    delete p;
}

void CBookmarkManager::Changed()
{
    Save();
}

void CBookmarkManager::Edited()
{
    m_bEditsUnsaved = true;
    sigBookmarksMoved();
}

void CBookmarkManager::SaveEdits()
{
    if (m_bEditsUnsaved)
        Save();
}

void CBookmarkManager::FollowDocument(QM::SDK::IDocument* pDoc)
{
    if (pDoc == nullptr || m_aFollowedDocuments.count(pDoc))
        return;
    auto pFollowed = std::make_unique<SFollowedDocument>();
    pFollowed->saved = pDoc->sigSaved.connect([this](QM::SDK::IDocument*) { SaveEdits(); });
    pFollowed->destroying = pDoc->sigDestroying.connect(
        [this](QM::SDK::IDocument* pGoing)
        {
            SaveEdits();
            // The address may come back with another document.
            m_aFollowedDocuments.erase(pGoing);
        });
    m_aFollowedDocuments.emplace(pDoc, std::move(pFollowed));
}

void CBookmarkManager::Load(QM::SDK::IQMRegistryManager* pStore)
{
    m_pStore = nullptr; // nothing is written back while loading
    if (pStore != nullptr)
    {
        const int nCount = WideToInt(pStore->ReadString(kKey, L"Count"));
        for (int i = 0; i < nCount; ++i)
        {
            const std::wstring sKey = kKey + L"\\" + std::to_wstring(i);
            // A count larger than what was written ends at the first missing key.
            if (!pStore->KeyExists(sKey))
                break;
            const int nLine = WideToInt(pStore->ReadString(sKey, L"Line"));
            const std::wstring sFile = pStore->ReadString(sKey, L"File");
            const int nNumber = WideToInt(pStore->ReadString(sKey, L"ID"));
            auto* pBookmark = new CBookmark(GenerateName(), sFile, nLine);
            pBookmark->SetName(pStore->ReadString(sKey, L"Name"));
            if (nNumber != -1)
                pBookmark->SetNumber(nNumber);
            Insert(pBookmark);
        }
    }
    m_pStore = pStore;
}

void CBookmarkManager::Save()
{
    if (m_pStore == nullptr)
        return;
    m_bEditsUnsaved = false;
    ++m_nSaves;
    m_pStore->CreateKey(kKey);
    m_pStore->WriteString(kKey, L"Count", std::to_wstring(m_aBookmarks.size()));
    for (std::size_t i = 0; i < m_aBookmarks.size(); ++i)
    {
        const CBookmark* p = m_aBookmarks[i];
        const std::wstring sKey = kKey + L"\\" + std::to_wstring(i);
        m_pStore->CreateKey(sKey);
        m_pStore->WriteString(sKey, L"File", p->GetFile());
        m_pStore->WriteString(sKey, L"Name", p->GetName());
        m_pStore->WriteString(sKey, L"Line", std::to_wstring(p->GetLine()));
        m_pStore->WriteString(sKey, L"ID", std::to_wstring(p->GetNumber()));
    }
}

} // namespace QM::Editor
