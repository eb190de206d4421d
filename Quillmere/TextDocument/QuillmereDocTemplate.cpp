#include "Quillmere/TextDocument/QuillmereDocTemplate.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/ChildFrame/ChildFrame.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/MessageBox.h"

using Win::CDocument;
using Win::CView;

namespace
{

// The identifier of the first pane of a frame: its view.
constexpr Win::UINT kFirstPaneId = 0xE900;

// Keeps a document from closing itself while its frame and view are being made.
class CAutoDeleteSuspension
{
public:
    explicit CAutoDeleteSuspension(CDocument* pDocument)
        : m_pDocument(pDocument), m_bOld(pDocument->m_bAutoDelete)
    {
        m_pDocument->m_bAutoDelete = false;
    }
    ~CAutoDeleteSuspension() { m_pDocument->m_bAutoDelete = m_bOld; }
    CAutoDeleteSuspension(const CAutoDeleteSuspension&) = delete;
    CAutoDeleteSuspension& operator=(const CAutoDeleteSuspension&) = delete;

private:
    CDocument* m_pDocument;
    bool m_bOld;
};

CQuillmereView* ViewOf(CDocument* pDocument, Win::CWnd* pFrame)
{
    for (CView* pView : pDocument->GetViews())
        if (pView->GetParentFrame() == pFrame)
            return dynamic_cast<CQuillmereView*>(pView);
    return nullptr;
}

} // namespace

CQuillmereDocTemplate::CQuillmereDocTemplate(QM::SDK::IApplication* pApp, int nIDResource,
                                             Win::CRuntimeClass* pDocClass, Win::CRuntimeClass* pViewClass)
    : Win::CDocTemplate(pDocClass, pViewClass), m_pApp(pApp), m_nIDResource(nIDResource)
{
    SetDocStrings(kMainDocStrings);
}

CQuillmereDocTemplate::~CQuillmereDocTemplate() = default;

// The document list ---------------------------------------------------------------------------------

Win::POSITION CQuillmereDocTemplate::GetFirstDocPosition()
{
    return GetDocuments().empty() ? nullptr : Win::PositionOfIndex(0);
}

QM::SDK::IDocument* CQuillmereDocTemplate::GetNextDoc(Win::POSITION& pos)
{
    const std::size_t n = Win::IndexOfPosition(pos);
    const std::vector<CDocument*>& aDocuments = GetDocuments();
    if (n >= aDocuments.size())
    {
        pos = nullptr;
        return nullptr;
    }
    pos = n + 1 < aDocuments.size() ? Win::PositionOfIndex(n + 1) : nullptr;
    return dynamic_cast<QM::SDK::IDocument*>(aDocuments[n]);
}

void CQuillmereDocTemplate::AddDocument(QM::SDK::IDocument* pDocument)
{
    Win::CDocTemplate::AddDocument(dynamic_cast<CDocument*>(pDocument));
}

void CQuillmereDocTemplate::RemoveDocument(QM::SDK::IDocument* pDocument)
{
    Win::CDocTemplate::RemoveDocument(dynamic_cast<CDocument*>(pDocument));
}

QM::SDK::IDocument* CQuillmereDocTemplate::CreateNewDocument()
{
    return dynamic_cast<QM::SDK::IDocument*>(CreateDocumentObject());
}

CDocument* CQuillmereDocTemplate::CreateDocumentObject()
{
    return MakeDocument();
}

void CQuillmereDocTemplate::CloseAllDocuments(bool)
{
    // Documents that hold each other would only hide one another: every one closes for real.
    for (CDocument* pDocument : GetDocuments())
        if (auto* pText = dynamic_cast<CQuillmereDoc*>(pDocument))
        {
            pText->ForgetHeldDocuments();
            pText->m_bAutoDelete = true;
        }
    CloseAll();
}

// Frames --------------------------------------------------------------------------------------------

void CQuillmereDocTemplate::ReportCreateFailure()
{
    Win::MessageBox(nullptr, L"Failed to create empty document.", L"Quillmere",
                    Win::MB_OK | Win::MB_ICONERROR);
}

CChildFrame* CQuillmereDocTemplate::CreateNewFrame(CDocument* pDocument, bool bVisible)
{
    auto* pIDocument = dynamic_cast<QM::SDK::IDocument*>(pDocument);
    if (pIDocument && m_pPendingFileType)
        if (auto* pStandart = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
            // The document owns its file type; the pending one is the document manager's.
            pStandart->SetFileType(m_pPendingFileType->Clone(pIDocument));
    QM::SDK::IMainFrame* pMain = m_pApp->GetMainFrame();
    Kit::CMDIFrameWnd* pMainWnd = pMain ? pMain->GetFrameWnd() : nullptr;
    if (!pMainWnd)
        return nullptr;
    auto* pFrame = new CChildFrame(m_pApp);
    if (pIDocument)
        pIDocument->NotifyFrameCreating(pFrame);
    QM::SDK::CCreateContext context;
    context.m_pCurrentDoc = pIDocument;
    context.m_pNewDocTemplate = this;
    context.m_newView = [this, pDocument, pFrame](Win::CWnd* pParent) -> Win::CWnd*
    {
        CAutoDeleteSuspension suspension(pDocument);
        CView* pView = MakeView(pDocument);
        if (!pView)
            return nullptr;
        pView->SetParentFrame(pFrame);
        if (!pView->Create(pParent, kFirstPaneId, Win::RECT{0, 0, 100, 100}, Win::WS_CHILD | Win::WS_VISIBLE))
        {
            pDocument->RemoveView(pView);
            delete pView;
            return nullptr;
        }
        return pView;
    };
    bool bCreated = false;
    {
        CAutoDeleteSuspension suspension(pDocument);
        bCreated = pFrame->CreateFrame(pMainWnd, &context, pDocument->GetTitle(), bVisible);
    }
    if (!bCreated)
    {
        delete pFrame;
        return nullptr;
    }
    pFrame->SetAutoDelete(true);
    if (CQuillmereView* pView = ViewOf(pDocument, pFrame))
        pFrame->SetActiveView(pView);
    if (auto* pText = dynamic_cast<CQuillmereDoc*>(pDocument); pText && !pText->GetFrame())
        pText->SetFrame(pFrame);
    return pFrame;
}

void CQuillmereDocTemplate::InitialUpdateFrame(CChildFrame* pFrame, bool bMakeVisible)
{
    auto* pView = dynamic_cast<CQuillmereView*>(pFrame->GetActiveView());
    if (!bMakeVisible)
    {
        // A frame made without being shown never hears the initial update: its view makes
        // its edit view by itself.
        if (pView)
            pView->CreateEditView();
        return;
    }
    if (pView)
        pView->OnInitialUpdate();
    else if (auto* pOther = dynamic_cast<Win::CView*>(pFrame->GetActiveView()))
        // A component's own view takes its content and announces itself as the host's do.
        pOther->OnInitialUpdate();
    pFrame->SetHidden(false, true);
    pFrame->ActivateFrame(Win::SW_SHOW);
    if (pView && pView->IsWindow())
        pView->SetFocus();
}

QM::SDK::IChildFrame* CQuillmereDocTemplate::CreateFrameFor(QM::SDK::IDocument* pDocument)
{
    auto* pDoc = dynamic_cast<CDocument*>(pDocument);
    if (!pDoc)
        return nullptr;
    CChildFrame* pFrame = CreateNewFrame(pDoc, false);
    if (!pFrame)
        return nullptr;
    InitialUpdateFrame(pFrame, true);
    return pFrame;
}

QM::SDK::IStandartView* CQuillmereDocTemplate::CreateAuxiliaryView(QM::SDK::IChildFrame* pFrame,
                                                                   Win::CWnd* pParent)
{
    auto* pDoc = dynamic_cast<CQuillmereDoc*>(CreateDocumentObject());
    if (!pDoc)
        return nullptr;
    if (!pDoc->InitAuxiliary())
    {
        delete pDoc;
        return nullptr;
    }
    pDoc->m_pDelegate = dynamic_cast<CDocument*>(pFrame ? pFrame->GetDocument() : nullptr);
    pDoc->m_bAuxiliary = 1;
    pDoc->m_bAutoDelete = false;
    CView* pView = MakeView(pDoc);
    auto* pText = dynamic_cast<CQuillmereView*>(pView);
    if (!pText)
    {
        delete pView;
        delete pDoc;
        return nullptr;
    }
    pView->SetParentFrame(dynamic_cast<Win::CWnd*>(pFrame));
    if (!pView->Create(pParent, kFirstPaneId, Win::RECT{0, 0, 100, 100}, Win::WS_CHILD | Win::WS_VISIBLE))
    {
        pDoc->RemoveView(pView);
        delete pView;
        delete pDoc;
        return nullptr;
    }
    pText->OnInitialUpdate();
    return pText;
}

// Opening ---------------------------------------------------------------------------------------

QM::SDK::IDocument* CQuillmereDocTemplate::OpenDocumentFile(const wchar_t* pszPath, bool bMakeVisible)
{
    CDocument* pDocument = CreateDocumentObject();
    if (!pDocument)
    {
        ReportCreateFailure();
        return nullptr;
    }
    auto* pText = dynamic_cast<CQuillmereDoc*>(pDocument);
    if (!bMakeVisible && pText)
    {
        pText->SetHiddenClosed(true);
        pText->m_bBackground = 1;
        pText->m_bAutoDelete = false;
    }
    CChildFrame* pFrame = nullptr;
    {
        CAutoDeleteSuspension suspension(pDocument);
        pFrame = CreateNewFrame(pDocument, false);
    }
    if (!pFrame)
    {
        ReportCreateFailure();
        delete pDocument;
        return nullptr;
    }
    if (!bMakeVisible)
    {
        if (pText)
            pText->SetFrame(pFrame);
        pFrame->SetHidden(true, false);
        pFrame->SetHiddenFlag(true);
    }
    // A document that fails to load goes with its frame (the view's leaving closes it); one
    // kept in the background must go explicitly.
    auto fail = [&]() -> QM::SDK::IDocument*
    {
        pDocument->m_bAutoDelete = true;
        pFrame->DestroyWindow();
        return nullptr;
    };
    try
    {
        if (pszPath)
        {
            Win::CWaitCursor wait;
            if (!pDocument->OnOpenDocument(pszPath))
                return fail();
        }
        else
        {
            SetDefaultTitle(pDocument);
            if (!pDocument->OnNewDocument())
                return fail();
            ++m_nUntitledCount;
        }
    }
    catch (...)
    {
        // Whatever broke the load, no half-made document stays behind.
        fail();
        throw;
    }
    InitialUpdateFrame(pFrame, bMakeVisible);
    return dynamic_cast<QM::SDK::IDocument*>(pDocument);
}
