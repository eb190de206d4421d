#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Strings.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "Win/Gui/Wnd.h"

namespace QM::PagePeek
{

namespace
{


QM::SyntaxParser::ISynxDocumentManager* ParserDocuments(QM::SDK::IApplication* pApp)
{
    if (!pApp)
        return nullptr;
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    return pParser ? pParser->GetSynxDocManager() : nullptr;
}

} // namespace

CViewStorageCode::CViewStorageCode(CUIManager* pUIManager, CFrameStorage* pFrameStorage, std::wstring sName)
    : CViewStorageBase(pUIManager, pFrameStorage), m_pApp(pUIManager ? pUIManager->GetApplication() : nullptr)
{
    m_sName = std::move(sName);
}

CViewStorageCode::~CViewStorageCode()
{
    if (!m_pContentDoc || !QM::Base::IsAlive(m_pContentDoc))
        return;
    try
    {
        if (QM::SyntaxParser::ISynxDocumentManager* pManager = ParserDocuments(m_pApp))
            pManager->CloseDocument(m_pContentDoc);
    }
    catch (...)
    {
        // The parser may be gone before the frame; its documents went with it.
    }
}

void CViewStorageCode::CreateView()
{
    QM::SDK::IChildFrame* pFrame = m_pFrameStorage ? m_pFrameStorage->GetFrame() : nullptr;
    if (!QM::Base::IsAlive(pFrame))
        return;
    m_pCodeView = pFrame->CreateStandartView();
    if (!m_pCodeView)
        return;
    m_pContentDoc = m_pCodeView->GetDocument();
    // The host view that holds the editor: it is the window of the frame's client area.
    m_pMainWnd = dynamic_cast<Win::CWnd*>(m_pCodeView);
    if (m_pMainWnd)
    {
        m_hMainWnd = m_pMainWnd->GetSafeHwnd();
        m_pMainWnd->ShowWindow(Win::SW_HIDE);
        m_pMainWnd->SetDlgCtrlID(kHiddenPaneId);
    }
    AttachParserDocument(GetFactoryName());
}

bool CViewStorageCode::AttachParserDocument(const std::wstring& sFactoryName)
{
    try
    {
        if (!m_pCodeView)
            return false;
        QM::SDK::IDocument* pContentDoc = m_pCodeView->GetStandartDocument();
        Check(pContentDoc != nullptr, "pContentDoc", 46, kSource);
        QM::SyntaxParser::ISynxDocumentManager* pManager = ParserDocuments(m_pApp);
        if (!pManager)
            return false;
        std::shared_ptr<QM::SyntaxParser::ISynxDocumentFactory> pFactory = pManager->FindFactory(sFactoryName);
        if (!pFactory)
            return false;
        // The view's document may have a parser document of its name's type already.
        pManager->CloseDocument(pContentDoc);
        pManager->OpenDocumentWith(pContentDoc, pFactory);
        if (!pManager->GetDocument(pContentDoc))
            return false;
        CViewStorageCodeCSS::SetParserFlag(true);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

CViewStorageAnother::CViewStorageAnother(CUIManager* pUIManager, CFrameStorage* pFrameStorage,
                                         QM::SDK::IView* pTextView, std::wstring sCaption)
    : CViewStorageCode(pUIManager, pFrameStorage, LoadTranslated(kStrViewInCode)),
      m_pTextView(pTextView),
      m_sCaption(std::move(sCaption))
{
    m_pMainWnd = dynamic_cast<Win::CWnd*>(pTextView);
    if (m_pMainWnd)
        m_hMainWnd = m_pMainWnd->GetSafeHwnd();
}

bool CViewStorageAnother::Init()
{
    m_nCreated = 1;
    m_pCodeView = dynamic_cast<QM::SDK::IStandartView*>(m_pTextView);
    return true;
}

bool CViewStorageAnother::Activate(IViewStorage* pPrevious, bool)
{
    CViewStorageBase::Activate(pPrevious, true);
    if (m_pFrameStorage)
        m_pFrameStorage->ShowUrlBox(false);
    return true;
}

CViewStorageCodeCSS::CViewStorageCodeCSS(CUIManager* pUIManager, CFrameStorage* pFrameStorage)
    : CViewStorageCode(pUIManager, pFrameStorage, L"CSS Code")
{
}

} // namespace QM::PagePeek
