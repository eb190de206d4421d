#include "Quillmere/Components/FindReplComponent/Finder/FindText/FileFindText.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Logger/Logger.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"

#include <utility>

namespace QM::Find
{

namespace
{

const char* const kDiskSource = "Components\\FindReplComponent\\Finder\\FindText\\AppFromDiskFindText";

} // namespace

CEditTextStore MakeStore(QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    QM::Encoding::IEncoding* pService = pApplication->GetEncoding();
    // No encoding has code page 0: the service answers with the default one.
    return CEditTextStore(pService ? pService->GetEncoding(0) : nullptr, pService);
}

// Closed files ---------------------------------------------------------------------------------

CClosedFileFindText::CClosedFileFindText(QM::SDK::IApplication* pApplication, const std::wstring& sPath)
    : m_sPath(sPath), m_store(MakeStore(pApplication))
{
    if (m_store.Load(m_sPath))
        SetText(m_store.Text());
    else
        m_bLoaded = false;
}

CClosedFileFindText::CClosedFileFindText(QM::SDK::IApplication* pApplication, const std::wstring& sPath,
                                         const CFilePrefilter& filter, bool bKeepBytes, QM::Encoding::IEnc* pEncoding)
    : m_sPath(sPath),
      m_store(pEncoding ? CEditTextStore(pEncoding, pApplication->GetEncoding()) : MakeStore(pApplication)),
      m_bLoaded(false), m_pService(pApplication->GetEncoding())
{
    TakeText(CEditTextStore::ReadForSearch(pApplication->GetEncoding(), sPath, filter,
                                           bKeepBytes ? &m_sBytes : nullptr, bKeepBytes ? &m_bEscapes : nullptr));
    m_bBytes = !m_sBytes.empty();
}

void CClosedFileFindText::DecodeKeptBytes()
{
    if (!m_bBytes)
        return;
    TakeText(CEditTextStore::DecodedText(m_pService, m_sBytes));
    std::string().swap(m_sBytes);
    m_bBytes = false;
    m_bEscapes = false;
}

CClosedFileFindText::~CClosedFileFindText()
{
    try
    {
        WriteBack();
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, e.GetMessage());
    }
}

void CClosedFileFindText::Select(int nStart, int nEnd)
{
    m_nStart = nStart;
    m_nEnd = nEnd;
}

void CClosedFileFindText::GetSelection(int& nStart, int& nEnd)
{
    nStart = m_nStart;
    nEnd = m_nEnd;
}

void CClosedFileFindText::Replace(const std::wstring& sText)
{
    m_store.Delete(m_nStart, m_nEnd);
    m_store.Insert(m_nStart, sText, m_nEnd);
    m_bModified = true;
    SetText(m_store.Text());
}

void CClosedFileFindText::ReplaceWholeText(const std::wstring& sText)
{
    m_bModified = true;
    m_store.SetText(sText);
    SetText(m_store.Text());
}

void CClosedFileFindText::ReplaceRanges(const std::vector<SReplacement>& aReplacements)
{
    if (aReplacements.empty())
        return;
    m_store.ReplaceRanges(aReplacements);
    m_bModified = true;
    SetText(m_store.Text());
}

void CClosedFileFindText::WriteBack()
{
    if (!m_bLoaded || !m_bModified)
        return;
    // Tried once: a file that was not written stays as it was and is not tried again.
    m_bModified = false;
    m_store.Save(m_sPath);
}

// Files searched through the editor --------------------------------------------------------------

CAppFromDiskFindText::CAppFromDiskFindText(QM::SDK::IApplication* pApplication, const std::wstring& sPath)
    : m_pApplication(pApplication), m_sPath(sPath), m_store(MakeStore(pApplication))
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kDiskSource);
    try
    {
        QM::SDK::IDocument* pOpen = pApplication->GetDocManager()->FindDocument(sPath);
        // An open document of another kind leaves the text empty.
        m_pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pOpen);
        if (m_pDocument)
            TakeText(EditorText::DocumentText(m_pDocument));
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
        m_store.Load(sPath);
        SetText(m_store.Text());
    }
}

CAppFromDiskFindText::~CAppFromDiskFindText()
{
    try
    {
        EndEdit();
    }
    catch (...)
    {
        // A view closing under the source takes its group with it.
    }
}

QM::SDK::IStandartDocument* CAppFromDiskFindText::GetDocument()
{
    if (m_pDocument)
        return CAppFindTextBase::GetDocument();
    QM::SDK::IDocument* pOpened =
        m_pApplication->GetDocManager()->OpenDocument(m_sPath, m_store.GetEncoding(), true);
    auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pOpened);
    if (!pDocument)
        return nullptr;
    m_pDocument = pDocument;
    SetText(EditorText::DocumentText(m_pDocument));
    return m_pDocument;
}

void CAppFromDiskFindText::Select(int nStart, int nEnd)
{
    QM::SDK::IStandartDocument* pDocument = GetDocument();
    if (!pDocument)
        return;
    QM::SDK::IStandartView* pView = pDocument->GetActiveView();
    if (!pView)
        return;
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    QM::Base::CheckAlive(QM::Base::IsAlive(pEdit), __LINE__, kDiskSource);
    EditorText::Select(pEdit, nStart, nEnd, true);
    try
    {
        if (m_pApplication->GetActiveView() != static_cast<QM::SDK::IView*>(pView))
            pView->Activate(false);
    }
    catch (const std::exception&)
    {
        // The match is selected; bringing its window up is a courtesy.
    }
    pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

void CAppFromDiskFindText::GetSelection(int& nStart, int& nEnd)
{
    if (!m_pDocument)
    {
        nStart = nEnd = 0;
        return;
    }
    CAppFindTextBase::GetSelection(nStart, nEnd);
}

QM::Editor::IViewEdit* CAppFromDiskFindText::EditForReplace()
{
    if (!GetDocument())
        return nullptr;
    QM::Editor::IViewEdit* pEdit = ActiveEdit(kDiskSource);
    // The group belongs to the view it was begun on.
    if (m_pGroup && pEdit != m_pGroupEdit)
        EndEdit();
    EditorText::OpenGroup(pEdit, m_pGroup);
    m_pGroupEdit = pEdit;
    return pEdit;
}

void CAppFromDiskFindText::Replace(const std::wstring& sText)
{
    QM::Editor::IViewEdit* pEdit = EditForReplace();
    if (!pEdit)
        return;
    EditorText::ReplaceSelectionInGroup(pEdit, m_pGroup, sText);
    Reload();
}

void CAppFromDiskFindText::ReplaceWholeText(const std::wstring& sText)
{
    QM::Editor::IViewEdit* pEdit = EditForReplace();
    if (!pEdit)
        return;
    EditorText::Select(pEdit, 0, EditorText::Length(pEdit), false);
    EditorText::ReplaceSelectionInGroup(pEdit, m_pGroup, sText);
    TakeWholeText(pEdit, sText);
}

void CAppFromDiskFindText::EndEdit()
{
    if (!m_pGroup)
        return;
    QM::Editor::IURBase* pGroup = std::exchange(m_pGroup, nullptr);
    if (QM::Base::IsAlive(std::exchange(m_pGroupEdit, nullptr)))
        pGroup->End(true);
}

} // namespace QM::Find
