#include "Quillmere/Components/FindReplComponent/Finder/Files/BufferStorage.h"

#include "Interface/Base/Check.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/CurrentVEFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FileFindText.h"
#include "Win/Path.h"

#include <algorithm>
#include <utility>

namespace QM::Find
{

namespace
{

const char* const kSource = "Components\\FindReplComponent\\Finder\\BufferStorage";

void Destroy(CFindText*& pSource)
{
    CFindText* p = std::exchange(pSource, nullptr);
    if (p && QM::Base::IsAlive(p))
        p->Release();
}

} // namespace

CBufferStorage::~CBufferStorage()
{
    ReleaseCurrent();
}

void CBufferStorage::ReleaseCurrent()
{
    if (auto* pClosed = dynamic_cast<CClosedFileFindText*>(m_pCurrent))
    {
        try
        {
            pClosed->WriteBack();
        }
        catch (const QM::Base::CException& e)
        {
            m_aWriteFailures.push_back({pClosed->GetPath(), e.GetMessage()});
        }
    }
    Destroy(m_pCurrent);
}

void CBufferStorage::Init(QM::SDK::IApplication* pApplication, CFindData* pRequest)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pRequest), __LINE__, kSource);
    ReleaseCurrent();
    m_aWriteFailures.clear();
    m_pRecordedView = nullptr;
    const int nScope = pRequest->m_scopeData.m_nScope;
    const int nFlags = pRequest->m_findOptions.m_nFlags;
    m_bCurrentView = nScope == kCurrentDocument;
    m_fileList.Init(pApplication, nScope, pRequest->m_scopeData.m_lookIn.GetFirst(),
                    pRequest->m_scopeData.m_fileTypes.GetFirst(), (nFlags & kSubfolders) != 0);
    m_pApplication = pApplication;
    m_sCurrentFile = m_fileList.GetNextFile();
    m_sSelectionPath.clear();
    if (m_sCurrentFile == kSelectionFileName)
    {
        try
        {
            m_sSelectionPath = pApplication->GetDocManager()->GetActiveDocument()->GetPathName();
        }
        catch (const QM::SDK::CNoSuchDocumentException&)
        {
            // The active document at the first GetCurrentText is searched.
        }
    }
}

CFindText* CBufferStorage::CreateText(const std::wstring& sName)
{
    if (m_bCurrentView)
        return CreateCurrentViewText();
    if (sName == kSelectionFileName)
        return CreatePartText();
    return CreateFileText(sName);
}

CFindText* CBufferStorage::CreatePartText()
{
    QM::SDK::IDocManager* pManager = m_pApplication->GetDocManager();
    QM::SDK::IStandartDocument* pDocument = nullptr;
    try
    {
        pDocument = m_sSelectionPath.empty() ? pManager->GetActiveStandartDocument()
                                             : pManager->FindStandartDocument(m_sSelectionPath);
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
    }
    if (!pDocument)
        throw CNoBuffer();
    return new CPartOfBuffer(pDocument);
}

CFindText* CBufferStorage::CreateFileText(const std::wstring& sPath)
{
    return new CAppFromDiskFindText(m_pApplication, sPath);
}

CFindText* CBufferStorage::CreateCurrentViewText()
{
    return new CCurrentVEFindText(m_pApplication);
}

CFindText* CBufferStorage::GetCurrentText()
{
    QM::Editor::IViewEdit* pActive = nullptr;
    bool bHasView = true;
    try
    {
        pActive = m_pApplication->GetActiveViewEdit();
        bHasView = pActive != nullptr;
    }
    catch (const QM::Base::CException&)
    {
        bHasView = false;
    }
    if (!bHasView)
    {
        if (m_pCurrent)
            return m_pCurrent;
        // With no view left, the current document is searched by its file.
        m_bCurrentView = false;
    }
    else if (m_pCurrent && pActive == m_pRecordedView)
        return m_pCurrent;
    ReleaseCurrent();
    m_pRecordedView = pActive;
    if (m_sCurrentFile.empty() && !m_bCurrentView)
        throw CNoBuffer();
    m_pCurrent = CreateText(m_sCurrentFile);
    return m_pCurrent;
}

bool CBufferStorage::NextFile()
{
    ReleaseCurrent();
    m_sCurrentFile = m_fileList.GetNextFile();
    return !m_sCurrentFile.empty();
}

CFindText* CBufferStorage::Reload()
{
    ReleaseCurrent();
    m_pCurrent = CreateText(m_sCurrentFile);
    return m_pCurrent;
}

std::wstring CBufferStorage::GetFileName() const
{
    if (m_sCurrentFile == kSelectionFileName && !m_sSelectionPath.empty())
        return m_sSelectionPath;
    return m_sCurrentFile;
}

// Replace all ------------------------------------------------------------------------------------

void CClosedBufferStorage::Init(QM::SDK::IApplication* pApplication, CFindData* pRequest)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pRequest), __LINE__, kSource);
    m_bOpenReplaced = (pRequest->m_findOptions.m_nFlags & kOpenReplaced) != 0;
    CBufferStorage::Init(pApplication, pRequest);
}

CFindText* CClosedBufferStorage::CreateFileText(const std::wstring& sPath)
{
    if (!m_bOpenReplaced)
    {
        try
        {
            m_pApplication->GetDocManager()->FindDocument(sPath);
        }
        catch (const QM::SDK::CNoSuchDocumentException&)
        {
            return new CClosedFileFindText(m_pApplication, sPath);
        }
    }
    return new CAppFromDiskFindText(m_pApplication, sPath);
}

// Find all on the worker thread -------------------------------------------------------------------

CClosedBufferStorageForThread::~CClosedBufferStorageForThread()
{
    DropPrepared();
}

void CClosedBufferStorageForThread::DropPrepared()
{
    Destroy(m_pPrepared);
}

void CClosedBufferStorageForThread::Init(QM::SDK::IApplication* pApplication, CFindData* pRequest)
{
    CBufferStorage::Init(pApplication, pRequest);
    DropPrepared();
    m_aCopies.clear();
    const int nFlags = pRequest->m_findOptions.m_nFlags;
    m_prefilter = CFilePrefilter(pRequest->GetFindText(), (nFlags & kMatchCase) != 0,
                                 (nFlags & kRegularExpressions) != 0, (nFlags & kWholeWords) != 0);
    // Asked once here: looking the default up costs a walk over every encoding.
    QM::Encoding::IEncoding* pService = pApplication->GetEncoding();
    m_pDefaultEncoding = pService ? pService->GetEncoding(0) : nullptr;
    // What the worker reads of the editor is taken here, on the user-interface thread.
    if (m_bCurrentView)
        m_pPrepared = new CCurrentVEFindText(pApplication, true);
    else if (m_sCurrentFile == kSelectionFileName)
    {
        try
        {
            m_pPrepared = CBufferStorage::CreatePartText();
        }
        catch (const CNoBuffer&)
        {
            // The run ends at its first GetCurrentText.
        }
    }
    else
        for (QM::SDK::IDocument* pDocument : pApplication->GetDocManager()->GetDocuments())
            if (auto* pStandard = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
                m_aCopies.emplace_back(pStandard->GetPathName(),
                                       pStandard->GetController()->GetDocBuffer()->GetText(L"\n"));
}

CFindText* CClosedBufferStorageForThread::CreatePartText()
{
    if (!m_pPrepared)
        throw CNoBuffer();
    return std::exchange(m_pPrepared, nullptr);
}

CFindText* CClosedBufferStorageForThread::CreateCurrentViewText()
{
    return CreatePartText();
}

CFindText* CClosedBufferStorageForThread::CreateFileText(const std::wstring& sPath)
{
    const auto it = std::find_if(m_aCopies.begin(), m_aCopies.end(),
                                 [&](const auto& copy) { return Win::PathsEqual(copy.first, sPath); });
    // Only read: the file's text is taken as it is decoded, and a file that cannot hold a match
    // is not decoded at all (its empty text holds none either).
    if (it == m_aCopies.end())
        return new CClosedFileFindText(m_pApplication, sPath, m_prefilter, true, m_pDefaultEncoding);
    auto* pCopy = new CAppFindTextInThread(nullptr);
    pCopy->SetText(it->second);
    return pCopy;
}

CFindText* CClosedBufferStorageForThread::GetCurrentText()
{
    if (m_pCurrent)
        return m_pCurrent;
    if (m_sCurrentFile.empty() && !m_bCurrentView)
        throw CNoBuffer();
    m_pCurrent = CreateText(m_sCurrentFile);
    return m_pCurrent;
}

} // namespace QM::Find
