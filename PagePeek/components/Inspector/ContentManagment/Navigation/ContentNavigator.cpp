#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IView.h"
#include "Lib/helpers/ScopeExit.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/StateSystem/StateSystem.h"
#include "PagePeek/components/Inspector/Utils/NodeManipulator.h"

#include <boost/bind/bind.hpp>

namespace QM::PagePeek
{

void CNavigatorCollection::StartAll()
{
    for (CContentNavigator* pNavigator : m_aNavigators)
        pNavigator->Start();
}

void CNavigatorCollection::StopAll()
{
    for (CContentNavigator* pNavigator : m_aNavigators)
        pNavigator->Stop();
}

void CNavigatorCollection::ForgetAll()
{
    for (CContentNavigator* pNavigator : m_aNavigators)
        pNavigator->ForgetLastNode();
}

void CContentNavigatorDefaultHandler::Navigate(std::shared_ptr<IContentNode> pNode, std::wstring sReason)
{
    m_pNavigator->DoNavigate(std::move(pNode), sReason);
}

CContentNavigator::CContentNavigator(CNavigatorCollection* pCollection, CHighLighterManager* pHighLighters,
                                     CContentFillerManager* pManager)
    : m_pManager(pManager), m_pHighLighters(pHighLighters), m_pCollection(pCollection)
{
}

CContentNavigator::~CContentNavigator()
{
    if (m_pHandlerStorage && m_pDefaultHandler)
        m_pHandlerStorage->RemoveHandler(m_pDefaultHandler.get());
}

void CContentNavigator::CreateStorages()
{
    m_pHandlerStorage = std::make_unique<CHandlerStorage<IContentNavigatorHandler>>();
}

void CContentNavigator::Init()
{
    CreateStorages();
    sigReady();
    m_pDefaultHandler = std::make_unique<CContentNavigatorDefaultHandler>(this);
    m_pHandlerStorage->AddHandler(m_pDefaultHandler.get());
}

void CContentNavigator::Start()
{
    if (m_pController)
        m_pController->OnNavigatorStarted();
    m_nStopped = 0;
}

void CContentNavigator::DoNavigate(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason)
{
    Check(pNode != nullptr, "pContentNode", 111, kSource);
    if (sReason != L"onmouseover")
        m_nLastKey = pNode->GetBindKey();
    if (m_pHighLighters)
        m_pHighLighters->HighLight(pNode, m_pPaneContent, sReason);
}

void CContentNavigator::Navigate(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason)
{
    const ContentBindKey nKey = pNode ? pNode->GetBindKey() : 0;
    if (sReason != L"PostFill" && (m_nStopped != 0 || nKey == m_nLastKey))
        return;
    if (!m_pCollection || m_pCollection->GetInProgress() || !m_pHandlerStorage)
        return;
    // The guard is cleared whatever the delivery raises.
    CNavigatorCollection* pCollection = m_pCollection;
    const QM::Base::CScopeExit guard([pCollection] { pCollection->SetInProgress(nullptr); });
    m_pCollection->SetInProgress(this);
    try
    {
        m_pHandlerStorage->InvokeHandler(
            boost::bind(&IContentNavigatorHandler::Navigate, boost::placeholders::_1, pNode, sReason));
    }
    catch (const CMissingHandlersException&)
    {
    }
}

// ---- CCodeContentNavigator ---------------------------------------------------------------------

namespace
{

// The start of the view's main selection, in document positions.
QM::Base::CTextPoint CaretOf(QM::SDK::IStandartView* pView)
{
    return pView->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel().begin.GetDocPos().GetPos();
}

} // namespace

CCodeContentNavigator::CCodeContentNavigator(CNavigatorCollection* pCollection,
                                             CHighLighterManager* pHighLighters,
                                             CContentFillerManager* pManager,
                                             CHTMLCodeViewController* pController)
    : CContentNavigator(pCollection, pHighLighters, pManager), m_pHtmlController(pController)
{
    m_pController = pController;
}

void CCodeContentNavigator::SetHtmlController(CHTMLCodeViewController* pController)
{
    m_pHtmlController = pController;
    m_pController = pController;
}

void CCodeContentNavigator::CreateStorages()
{
    m_pCodeHandlers = std::make_unique<CHandlerStorage<ICodeContentNavigatorHandler>>();
    CContentNavigator::CreateStorages();
}

void CCodeContentNavigator::Start()
{
    CContentNavigator::Start();
    if (m_pHtmlController && m_pHtmlController->GetView())
        if (QM::Editor::IViewEdit* pEdit = m_pHtmlController->GetView()->GetViewEdit())
            pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
    SyncCaret(m_pHtmlController, false);
}

std::shared_ptr<IContentNode> CCodeContentNavigator::NodeAtCaret(CHTMLCodeViewController* pController,
                                                                 int nLine)
{
    QM::SDK::IStandartView* pView = pController ? pController->GetView() : nullptr;
    Check(pView != nullptr, "pView", 78, kCodeSource);
    const QM::Base::CTextPoint caret = CaretOf(pView);
    // A plug-in's template maps the caret to the page's text first.
    QM::SyntaxParser::CIterator position = caret;
    if (m_pCodeHandlers)
        try
        {
            m_pCodeHandlers->InvokeHandler([&](ICodeContentNavigatorHandler* pHandler)
                                           { pHandler->MapFromSourcePosition(position, caret.x, caret.y); });
        }
        catch (const CMissingHandlersException&)
        {
        }
    return NodeAt(position, nLine);
}

std::shared_ptr<IContentNode> CCodeContentNavigator::NodeAt(const QM::SyntaxParser::CIterator& position, int nLine)
{
    SemanticTree* pTree = m_pCodeContent ? m_pCodeContent->GetCodeTree() : nullptr;
    const CodePosition node = FindNodeAt(pTree, position.x, position.y);
    if (!node)
        return nullptr;
    auto pNode = std::dynamic_pointer_cast<IContentNode>(m_pCodeContent->FindNode(node));
    Check(pNode != nullptr, "pContentNode", nLine, kCodeSource);
    return pNode;
}

bool CCodeContentNavigator::MachineAtRest() const
{
    CContentFillerManagerStateSystem* pMachine = m_pManager ? m_pManager->GetStateSystem() : nullptr;
    CState* pState = pMachine ? pMachine->GetCurrentState() : nullptr;
    return dynamic_cast<CContentReadyState*>(pState) || dynamic_cast<CContentIsChangingState*>(pState);
}

void CCodeContentNavigator::SyncCaret(CHTMLCodeViewController* pController, bool bEndFill)
{
    if (!MachineAtRest())
        return;
    try
    {
        const std::shared_ptr<IContentNode> pNode = NodeAtCaret(pController, 111);
        if (!pNode)
            return;
        if (m_pCodeHandlers)
            try
            {
                const QM::Base::CTextPoint caret = CaretOf(pController->GetView());
                m_pCodeHandlers->InvokeHandler([&](ICodeContentNavigatorHandler* pHandler)
                                               { pHandler->OnSourcePosition(caret.x, caret.y); });
                return;
            }
            catch (const CMissingHandlersException&)
            {
            }
        Navigate(pNode, bEndFill ? L"EndFill" : L"ChangeCaret");
    }
    catch (const CNoSuchNodeBindException&)
    {
        m_pCollection->SetInProgress(nullptr);
    }
    catch (const CNoSuchNodeBindMapException&)
    {
        m_pCollection->SetInProgress(nullptr);
    }
    catch (const CNoSuchNodeInBindException&)
    {
        m_pCollection->SetInProgress(nullptr);
    }
    catch (const QM::Base::CCriticalError&)
    {
        m_pCollection->SetInProgress(nullptr);
    }
}

void CCodeContentNavigator::OnFillerFinished()
{
    if (!m_pHtmlController || !m_pHtmlController->GetView())
        return;
    try
    {
        if (const std::shared_ptr<IContentNode> pNode = NodeAtCaret(m_pHtmlController, 173))
            Navigate(pNode, L"PostFill");
    }
    catch (const CNoSuchNodeBindException&)
    {
    }
    catch (const CNoSuchNodeBindMapException&)
    {
    }
    catch (const CNoSuchNodeInBindException&)
    {
    }
    catch (const QM::Base::CCriticalError&)
    {
    }
}

} // namespace QM::PagePeek
