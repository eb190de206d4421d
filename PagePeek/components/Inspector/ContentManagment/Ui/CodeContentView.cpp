#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/IContentFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Ui/FrameStorage.h"

#include "Win/Gui/AfterPaints.h"
#include "Win/Gui/App.h"
#include "Win/Gui/BoundedWait.h"

#include <boost/bind/bind.hpp>

#include <utility>

namespace QM::PagePeek
{

namespace
{

// How often a parse heard during a wait asks whether the wait is over.
constexpr unsigned kDeferredParseCheckMs = 10;

} // namespace

using namespace boost::placeholders;

QM::Editor::IViewEdit* ViewEditOf(QM::SDK::IStandartView* pView)
{
    try
    {
        return pView ? pView->GetViewEdit() : nullptr;
    }
    catch (const QM::Base::CAccessViolation&)
    {
        return nullptr;
    }
}

CContentViewController::CContentViewController(QM::SDK::IStandartView* pView)
{
    if (QM::Editor::IViewEdit* pEdit = ViewEditOf(pView))
        m_pWnd = pEdit->GetWnd();
}

std::shared_ptr<QM::SyntaxParser::ISemanticParserBase>
CParserController::FindSemanticParser(const std::wstring& sLanguage)
{
    try
    {
        const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = GetParserDocument();
        if (!pDocument)
            return nullptr;
        for (const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase>& pParser :
             pDocument->GetSemanticParsers())
            if (pParser && pParser->GetLanguage() == sLanguage)
                return pParser;
    }
    catch (const QM::Base::CException&)
    {
    }
    return nullptr;
}

CCodeContentViewController::CCodeContentViewController(QM::SDK::IStandartView* pView,
                                                       CContentFillerManager* pManager,
                                                       CCodeContentImpl* pContent, std::wstring sLanguage)
    : CContentViewController(pView), CParserController(std::move(sLanguage)), m_pManager(pManager),
      m_pContent(pContent), m_pView(pView)
{
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> CCodeContentViewController::GetParserDocument()
{
    QM::SDK::IStandartDocument* pDoc =
        m_pView ? dynamic_cast<QM::SDK::IStandartDocument*>(m_pView->GetDocument()) : nullptr;
    Check(pDoc != nullptr, "pDoc", 327, kSource);
    QM::Editor::IViewEdit* pEdit = ViewEditOf(m_pView);
    QM::SDK::IApplication* pApp = pEdit ? pEdit->GetApplication() : nullptr;
    auto pParser = pApp ? std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
                              pApp->GetComponent(L"IParserComponent"))
                        : nullptr;
    QM::SyntaxParser::ISynxDocumentManager* pManager = pParser ? pParser->GetSynxDocManager() : nullptr;
    return pManager ? pManager->GetDocument(m_pView->GetDocument()) : nullptr;
}

void CCodeContentViewController::ConnectParser()
{
    m_nParsed = 0;
    if (m_parser.connected())
        return;
    try
    {
        if (const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = GetParserDocument())
            m_parser =
                pDocument->sigParsed.connect(boost::bind(&CCodeContentViewController::OnParsed, this, _1));
    }
    catch (const QM::Base::CException&)
    {
        // The pane stays as it is until a parser can be reached.
    }
}

void CCodeContentViewController::ConnectDocumentSaved()
{
    if (m_saved.connected() || !m_pView || !m_pView->GetDocument())
        return;
    m_saved = m_pView->GetDocument()->sigSaved.connect(
        boost::bind(&CCodeContentViewController::OnDocumentSaved, this, _1));
}

void CCodeContentViewController::ConnectBufferChanges()
{
    QM::Editor::IViewEdit* pEdit = ViewEditOf(m_pView);
    if (m_buffer.connected() || !pEdit)
        return;
    m_buffer = pEdit->GetDocBuffer()->sigBeforeTextChange.connect(
        boost::bind(&CCodeContentViewController::OnTextChanging, this));
}

void CCodeContentViewController::Rebuild(CCodeContentImpl* pContent, const std::wstring& sLanguage)
{
    if (!pContent)
        return;
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = GetParserDocument();
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pDocument ? pDocument->GetStructuresKeeper() : nullptr;
    SemanticTree empty;
    if (!pKeeper)
    {
        pContent->SetCodeTree(&empty);
        return;
    }
    // The content copies the tree while the keeper holds it still.
    QM::SyntaxParser::CStructuresLock lock(*pKeeper);
    const QM::SyntaxParser::CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(sLanguage);
    pContent->SetCodeTree(pTree ? const_cast<SemanticTree*>(static_cast<const SemanticTree*>(pTree))
                                : &empty);
}

bool CCodeContentViewController::AwaitsLaterPass(const std::wstring& sLanguage)
{
    try
    {
        const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = GetParserDocument();
        if (!pDocument)
            return false;
        const auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
        QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
        return pParser && pKeeper && pParser->IsBackgroundPending() && pKeeper->GetStructures(sLanguage).AwaitsPass();
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

void CCodeContentViewController::OnParsed(QM::SyntaxParser::ISynxDocument*)
{
    // A pass over an earlier text tells of itself after the next edit (the inspector's own
    // write of a rule comes between a pass and its notice): the trees then hold that edit
    // moved in without its parse, a rewritten rule without its body. The edit's own pass
    // tells again.
    if (AwaitsLaterPass(m_sLanguage))
    {
        ConnectParser();
        return;
    }
    m_nParsed = 1;
    m_parser.disconnect();
    Rebuild(m_pContent, m_sLanguage);
    NotifyContentChanged();
}

void CCodeContentViewController::OnDocumentSaved(QM::SDK::IDocument* pDocument)
{
    const std::wstring sPath = pDocument ? pDocument->GetPathName() : std::wstring();
    if (m_nParsed != 0)
        NotifyContentChanged();
    if (m_pCssFiller)
        m_pCssFiller->SetDocumentPath(sPath);
}

void CCodeContentViewController::OnTextChanging()
{
    // The content is being edited in its pane.
    if (m_pContent && m_pContent->GetState() == 0)
        m_pContent->SetState(1);
    ConnectParser();
    ConnectDocumentSaved();
    if (m_pManager)
        m_pManager->NotifyContentChanging(m_pContent, m_pContent ? m_pContent->GetRootNode() : nullptr);
}

void CCodeContentViewController::NotifyContentChanged()
{
    if (m_pManager)
        m_pManager->NotifyContentChanged(m_pContent, m_pContent ? m_pContent->GetRootNode() : nullptr);
}

CHTMLCodeViewController::CHTMLCodeViewController(QM::SDK::IStandartView* pView,
                                                 CContentFillerManager* pManager, CCodeContentImpl* pContent,
                                                 CFrameStorage* pFrame, CCodeContentNavigator* pNavigator)
    : CCodeContentViewController(pView, pManager, pContent, L"HTML"), m_pFrame(pFrame),
      m_pNavigator(pNavigator)
{
}

CHTMLCodeViewController::~CHTMLCodeViewController()
{
    if (CHandlerStorage<IContentFillerManagerHandler>* pStorage =
            m_pManager ? m_pManager->GetHandlerStorage() : nullptr)
    {
        pStorage->RemoveHandler(this);
        pStorage->RemoveHandlerFrom(this, pStorage->GetSecondaryHandlers());
        pStorage->RemoveHandlerFrom(this, pStorage->GetBroadcastHandlers());
    }
}

void CHTMLCodeViewController::Attach()
{
    ConnectBufferChanges();
    if (!FindSemanticParser(L"HTML"))
        throw CNoSuchSynxDataException({}, __LINE__, kSource);
    Rebuild(m_pContent, L"HTML");
    OnTextChanging();
}

void CHTMLCodeViewController::OnNavigatorStarted()
{
    QM::Editor::IViewEdit* pEdit = ViewEditOf(m_pView);
    if (m_caret.connected() || !pEdit)
        return;
    m_caret = pEdit->GetTextProcessor()->GetSelection()->sigSelectionChanged.connect(
        boost::bind(&CHTMLCodeViewController::OnCaretMoved, this));
}

bool CCodeContentViewController::PutOffParseDuringWait()
{
    if (Win::CBoundedWait::IsWaiting() && Win::CApp::Get())
    {
        m_parser.disconnect();
        m_bParseDeferred = true;
        CheckDeferredParseLater();
        return true;
    }
    // A notice held by a wait is taken by this later one: the trees are read now, as the later
    // pass left them. Left to its check, it came after the refill this notice brings, when the
    // machine stood ready and took no change: its copy of the same tree went into the content's
    // records without a refill, and every node of the source then stood for another tag's record
    // (a click on the heading put the caret on the style block's end tag).
    m_bParseDeferred = false;
    return false;
}

void CHTMLCodeViewController::OnParsed(QM::SyntaxParser::ISynxDocument* pDocument)
{
    if (PutOffParseDuringWait())
        return;
    if (AwaitsLaterPass(m_sLanguage) || (m_pEmbeddedCSS && AwaitsLaterPass(L"CSS")))
    {
        ConnectParser();
        return;
    }
    if (m_pEmbeddedCSS)
        Rebuild(m_pEmbeddedCSS, L"CSS");
    if (!m_pFrame || m_pFrame->IsInspectorActive())
    {
        CCodeContentViewController::OnParsed(pDocument);
        return;
    }
    // Out of sight: the content follows the text, the refill waits for the inspector's return.
    m_nParsed = 1;
    m_parser.disconnect();
    Rebuild(m_pContent, m_sLanguage);
    m_pFrame->SetRefreshFlag(1);
}

void CCodeContentViewController::CheckDeferredParseLater()
{
    if (m_bCheckQueued)
        return;
    // A timer's call, not idle work: idle passes run inside the wait too, where the check can
    // only decline, and after it none came until an event that was no paint (none came at all
    // where a loop never sleeps): the source's parse of the pane's last key was not taken until
    // the source's next edit, and the inspector's elements kept the text before that key.
    m_bCheckQueued = Win::PostToUIThreadAfterPaintsIn(
        kDeferredParseCheckMs,
        [this, alive = std::weak_ptr<int>(m_pAlive)]
        {
            if (alive.expired())
                return;
            m_bCheckQueued = false;
            if (!m_bParseDeferred)
                return;
            if (Win::CBoundedWait::IsWaiting())
                CheckDeferredParseLater();
            else
                OnParsed(nullptr);
        });
}

void CHTMLCodeViewController::OnCaretMoved()
{
    // The inspector's own write into the source moves the caret there; the element the user
    // edits stays the one shown (following the caret remade the CSS pane mid-edit from the
    // rules as they were before it).
    if (m_nCaretSyncSuspended == 0 && m_nInspectorEdit == 0 && m_pNavigator)
        m_pNavigator->SyncCaret(this, false);
}

void CHTMLCodeViewController::OnContentFilled(IContent*, std::shared_ptr<IContentNode>)
{
    if (m_pNavigator)
        m_pNavigator->SyncCaret(this, true);
    m_nFilled = 1;
}

void CStaticCSSCodeViewController::Attach()
{
    m_nReparsePending = 1;
    if (!FindSemanticParser(L"CSS"))
        throw CNoSuchSynxDataException({}, __LINE__, kSource);
    Rebuild(m_pContent, L"CSS");
    ConnectBufferChanges();
    OnTextChanging();
}

void CStaticCSSCodeViewController::TakeReparseNow()
{
    if (m_nReparsePending == 0 || Win::CBoundedWait::IsWaiting())
        return;
    try
    {
        const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = GetParserDocument();
        if (!pDocument || !FindSemanticParser(L"CSS"))
            return;
        // A whole parse made on the spot: its trees hold the whole text, whatever pass is
        // still to tell of itself.
        pDocument->Parse(true);
        if (m_nReparsePending != 0)
            OnParsed(pDocument.get());
    }
    catch (const QM::Base::CException&)
    {
        // The first background pass fills it.
    }
}

void CStaticCSSCodeViewController::OnParsed(QM::SyntaxParser::ISynxDocument* pDocument)
{
    if (PutOffParseDuringWait())
        return;
    if (m_nReparsePending != 0)
    {
        if (!FindSemanticParser(L"CSS"))
            throw CNoSuchSynxDataException({}, __LINE__, kSource);
        Rebuild(m_pContent, L"CSS");
        if (m_pManager)
            m_pManager->NotifySourceChanged();
        m_nReparsePending = 0;
    }
    CCodeContentViewController::OnParsed(pDocument);
}

CDynCSSViewController::CDynCSSViewController(QM::SDK::IStandartView* pView, CContentFillerManager* pManager,
                                             CCodeContentImpl* pContent)
    : CCodeContentViewController(pView, pManager, pContent, L"CSS")
{
}

void CDynCSSViewController::ConnectBufferChanges()
{
    QM::Editor::IViewEdit* pEdit = ViewEditOf(m_pView);
    if (!pEdit)
        return;
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    if (!m_delete.connected())
        m_delete = pBuffer->sigBeforeTextDelete.connect(
            boost::bind(&CDynCSSViewController::OnBeforeDelete, this, _1, _2));
    if (!m_insert.connected())
        m_insert = pBuffer->sigBeforeTextInsert.connect(
            boost::bind(&CDynCSSViewController::OnBeforeInsert, this, _1, _2));
}

void CDynCSSViewController::OnBeforeDelete(const QM::Editor::CTextIterator& from,
                                           const QM::Editor::CTextIterator& to)
{
    try
    {
        m_textChangeHandlers.InvokeHandler(
            boost::bind(&ITextChangeHandler::OnTextDeleting, _1, boost::cref(from), boost::cref(to)));
    }
    catch (const CMissingHandlersException&)
    {
        // The changed-rule observers are observers only: every delivery ends here.
    }
    OnTextChanging();
}

void CDynCSSViewController::OnBeforeInsert(const QM::Editor::CTextIterator& position, int nLength)
{
    try
    {
        m_textChangeHandlers.InvokeHandler(
            boost::bind(&ITextChangeHandler::OnTextInserted, _1, boost::cref(position), nLength));
    }
    catch (const CMissingHandlersException&)
    {
    }
    ConnectParser();
    OnTextChanging();
}

void CDynCSSViewController::OnParsed(QM::SyntaxParser::ISynxDocument* pDocument)
{
    CCodeContentViewController::OnParsed(pDocument);
    if (m_pContent && (m_pContent->GetState() == 3 || m_pContent->GetState() == 4))
        m_pContent->SetState(0);
}

} // namespace QM::PagePeek
