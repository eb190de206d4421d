#include "Win/Gui/DocView.h"

#include "Win/Path.h"

#include <algorithm>

namespace Win
{

// CDocument -------------------------------------------------------------------------------------

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views that outlive the document (a window destroyed later) must not reach back.
    for (CView* pView : m_aViews)
        pView->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const std::wstring& sTitle)
{
    m_sTitle = sTitle;
    // The frames show the document's title.
    for (CView* pView : m_aViews)
        if (CWnd* pFrame = pView->GetParentFrame(); pFrame && pFrame->IsWindow())
            pFrame->SetWindowText(sTitle);
}

void CDocument::ChangePathName(std::wstring sPath)
{
    // The template finds its documents by their paths' keys.
    if (m_pDocTemplate)
        m_pDocTemplate->Unindex(this);
    m_sPathName = std::move(sPath);
    if (m_pDocTemplate)
        m_pDocTemplate->Index(this);
}

void CDocument::SetPathName(const std::wstring& sPath, bool bAddToMRU)
{
    ChangePathName(sPath);
    SetTitle(Path::FileName(sPath));
    if (bAddToMRU)
        AddToRecentFileList(sPath);
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    ChangePathName({});
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::wstring&)
{
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::wstring&)
{
    return false;
}

void CDocument::OnCloseDocument()
{
    // While the frames go the document must not delete itself under our feet.
    const bool bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    while (!m_aViews.empty())
    {
        CView* pView = m_aViews.front();
        CWnd* pFrame = pView->GetParentFrame();
        if (pFrame && pFrame->IsWindow())
        {
            PreCloseFrame(pFrame);
            pFrame->DestroyWindow();
        }
        else if (pView->IsWindow())
            pView->DestroyWindow();
        // A view whose window is already gone (or never came) is let go here.
        if (!m_aViews.empty() && m_aViews.front() == pView)
            RemoveView(pView);
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

bool CDocument::DoSave(const std::wstring& sPath, bool)
{
    if (sPath.empty())
        return false;
    return OnSaveDocument(sPath);
}

bool CDocument::DoFileSave()
{
    return DoSave(m_sPathName, true);
}

bool CDocument::CanCloseFrame(CWnd* pFrame)
{
    if (HasViewOutside(pFrame))
        return true;
    return SaveModified();
}

bool CDocument::HasViewOutside(CWnd* pFrame) const
{
    return std::any_of(m_aViews.begin(), m_aViews.end(),
                       [pFrame](CView* pView) { return pView->GetParentFrame() != pFrame; });
}

void CDocument::OnChangedViewList()
{
    if (m_aViews.empty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* pSender)
{
    const std::vector<CView*> aViews = m_aViews;
    for (CView* pView : aViews)
        if (pView != pSender)
            pView->OnUpdate(pSender);
}

void CDocument::AddView(CView* pView)
{
    if (!pView || pView->m_pDocument == this)
        return;
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_aViews.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    const auto it = std::find(m_aViews.begin(), m_aViews.end(), pView);
    if (it == m_aViews.end())
        return;
    m_aViews.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

// CView -------------------------------------------------------------------------------------------

CView::CView() = default;

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

bool CView::Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle, const std::wstring& sText,
                   DWORD dwExStyle)
{
    // A creation that fails leaves the object to its maker.
    const bool bOk = CWnd::Create(pParent, nID, rect, dwStyle, sText, dwExStyle);
    m_bDeleteWithWindow = bOk;
    return bOk;
}

void CView::PostNcDestroy()
{
    if (m_bDeleteWithWindow)
        delete this;
}

// CDocTemplate ------------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(CRuntimeClass* pDocClass, CRuntimeClass* pViewClass)
    : m_pDocClass(pDocClass), m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate()
{
    // Documents still listed are not ours to delete (their windows may still stand); they only
    // forget the template.
    for (CDocument* pDocument : m_aDocuments)
        pDocument->m_pDocTemplate = nullptr;
}

void CDocTemplate::AddDocument(CDocument* pDocument)
{
    if (!pDocument || pDocument->m_pDocTemplate == this)
        return;
    if (pDocument->m_pDocTemplate)
        pDocument->m_pDocTemplate->RemoveDocument(pDocument);
    m_aDocuments.push_back(pDocument);
    pDocument->m_pDocTemplate = this;
    pDocument->m_nListedAs = ++m_nListed;
    Index(pDocument);
}

void CDocTemplate::RemoveDocument(CDocument* pDocument)
{
    const auto it = std::find(m_aDocuments.begin(), m_aDocuments.end(), pDocument);
    if (it == m_aDocuments.end())
        return;
    Unindex(pDocument);
    m_aDocuments.erase(it);
    pDocument->m_pDocTemplate = nullptr;
}

void CDocTemplate::Index(CDocument* pDocument)
{
    const std::wstring_view key = PathMatchKey(pDocument->m_sPathName);
    if (key.empty())
        m_aUnkeyed.push_back(pDocument);
    else
        m_byKey.emplace(std::wstring(key), pDocument);
}

void CDocTemplate::Unindex(CDocument* pDocument)
{
    const std::wstring_view key = PathMatchKey(pDocument->m_sPathName);
    if (key.empty())
    {
        std::erase(m_aUnkeyed, pDocument);
        return;
    }
    auto [it, end] = m_byKey.equal_range(std::wstring(key));
    for (; it != end; ++it)
        if (it->second == pDocument)
        {
            m_byKey.erase(it);
            return;
        }
}

std::vector<CDocument*> CDocTemplate::DocumentsMaybeAt(std::wstring_view sPath) const
{
    const std::wstring_view key = PathMatchKey(sPath);
    if (key.empty())
        return m_aDocuments;
    std::vector<CDocument*> aFound = m_aUnkeyed;
    auto [it, end] = m_byKey.equal_range(std::wstring(key));
    for (; it != end; ++it)
        aFound.push_back(it->second);
    std::sort(aFound.begin(), aFound.end(),
              [](const CDocument* a, const CDocument* b) { return a->m_nListedAs < b->m_nListedAs; });
    return aFound;
}

CDocument* CDocTemplate::MakeDocument()
{
    if (!m_pDocClass || !m_pDocClass->m_fnCreateDocument)
        return nullptr;
    CDocument* pDocument = m_pDocClass->m_fnCreateDocument();
    AddDocument(pDocument);
    return pDocument;
}

CView* CDocTemplate::MakeView(CDocument* pDocument)
{
    if (!m_pViewClass || !m_pViewClass->m_fnCreateView)
        return nullptr;
    CView* pView = m_pViewClass->m_fnCreateView();
    if (pView && pDocument)
    {
        // The view belongs to the document before its window exists, so that its creation can
        // reach the document; the document must not close while it has no view yet.
        const bool bAutoDelete = pDocument->m_bAutoDelete;
        pDocument->m_bAutoDelete = false;
        pDocument->AddView(pView);
        pDocument->m_bAutoDelete = bAutoDelete;
    }
    return pView;
}

void CDocTemplate::CloseAll()
{
    // In the order they were opened: their pages stand in that order in the tab strips, and a
    // strip that gives up its first page finds it at once and keeps the page in front where it
    // is, while taking the last, the page in front, had the strip search every page and bring the
    // next to the front, for each of thousands closing at exit.
    while (!m_aDocuments.empty())
    {
        CDocument* pDocument = m_aDocuments.front();
        pDocument->OnCloseDocument();
        // A document that stays (no auto-delete) leaves the list all the same.
        RemoveDocument(pDocument);
    }
}

std::wstring CDocTemplate::GetDocString(int nIndex) const
{
    std::size_t nStart = 0;
    for (int i = 0; i < nIndex; ++i)
    {
        nStart = m_sDocStrings.find(L'\n', nStart);
        if (nStart == std::wstring::npos)
            return {};
        ++nStart;
    }
    const std::size_t nEnd = m_sDocStrings.find(L'\n', nStart);
    return m_sDocStrings.substr(nStart, nEnd == std::wstring::npos ? std::wstring::npos : nEnd - nStart);
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    std::wstring sName = GetDocString(2);
    if (sName.empty())
        sName = L"Untitled";
    pDocument->SetTitle(sName + std::to_wstring(m_nUntitledCount + 1));
}

} // namespace Win
