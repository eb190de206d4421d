#include "PagePeek/components/Ui/ViewStorage/GroupViewStorageInspector.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ITextProcessorState.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/handlers/HandlerStorage.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Strings.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "PagePeek/components/Ui/ToolBarButton.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/SplittersStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "PagePeek/components/WebBrowserComponent.h"

namespace QM::PagePeek
{

CGroupViewStorageInspector::CGroupViewStorageInspector(CUIManager* pUIManager, CFrameStorage* pFrameStorage,
                                                       IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage,
                                                       IViewStorage* pCSSStorage)
    : CGroupViewStorage(pUIManager, pFrameStorage, 2),
      m_pBrowserStorage(pBrowserStorage),
      m_pCodeStorage(pCodeStorage),
      m_pCSSStorage(pCSSStorage)
{
    m_sName = LoadTranslated(kStrInspector);
    m_vRefusedEndings.push_back(L".xml");
    m_vRefusedEndings.push_back(L".xml*");
    AddViewStorage(new CSplitterStorageHoriz(pBrowserStorage, pCodeStorage, pCSSStorage, pUIManager, pFrameStorage),
                   true);
    AddViewStorage(new CSplitterStorageVert(pBrowserStorage, pCodeStorage, pCSSStorage, pUIManager, pFrameStorage),
                   false);
}

CGroupViewStorageInspector::~CGroupViewStorageInspector()
{
    if (m_pHandlerBrowser)
        m_pHandlerBrowser->GetHostUIHandlers().RemoveHandler(this);
}

CBrowserBase* CGroupViewStorageInspector::GetBrowser() const
{
    auto* pStorage = dynamic_cast<CViewStorageBrowser*>(m_pBrowserStorage);
    return pStorage ? pStorage->GetBrowser() : nullptr;
}

bool CGroupViewStorageInspector::Init()
{
    CGroupViewStorage::Init();
    if (!m_pBrowserStorage || !m_pBrowserStorage->Init())
        return false;
    if (CBrowserBase* pBrowser = GetBrowser(); pBrowser && !m_pHandlerBrowser)
    {
        pBrowser->GetHostUIHandlers().AddHandler(this);
        m_pHandlerBrowser = pBrowser;
    }
    auto* pSplitterStorage = dynamic_cast<CSplitterInspectorStorage*>(m_pCurrent);
    Check(pSplitterStorage != nullptr, "pSplitterStorage != NULL", 54, kSource);
    return true;
}

bool CGroupViewStorageInspector::IsAvailable()
{
    return CViewStorageBase::IsAvailable();
}

void CGroupViewStorageInspector::RegisterModeViewHandlers()
{
    CWebBrowserComponent* pComponent = m_pUIManager ? m_pUIManager->GetComponent() : nullptr;
    if (CHandlerManager* pManager = pComponent ? pComponent->GetHandlerManagerImpl() : nullptr)
        RegisterWith(pManager->GetInspectorHandlers());
}

void CGroupViewStorageInspector::OnFillToolBar(IFrameToolBar* pBar)
{
    if (auto* pToolBar = dynamic_cast<CFrameToolBar*>(pBar); pToolBar && pToolBar->GetName() == L"Html toolbar")
    {
        AddModeButtons(pBar, m_pUIManager, 2, m_sName);
        // It flips the hover tracking of the navigator of the frame's page pane, found through
        // the frame's inspector at each click.
        m_pNavigatorButton = new CToggleInspectorNavigatorButton(m_pUIManager);
        pToolBar->AddFrameCommand(m_pNavigatorButton, 3, int(kStrInspector), LoadTranslated(kStrInspector));
        pToolBar->ShowItem(3, false);
    }
    CGroupViewStorage::OnFillToolBar(pBar);
}

bool CGroupViewStorageInspector::Activate(IViewStorage* pPrevious, bool)
{
    m_pFrameStorage->SetInspectorFlag(1);
    if (m_pBrowserStorage)
        m_pBrowserStorage->Activate(pPrevious, true);
    // After the browser: the engine starts its page while the document is parsed.
    OnFirstShow();
    // The engine's queued work for the new page goes on before the panes are made.
    if (auto* pBrowserStorage = dynamic_cast<CViewStorageBrowser*>(m_pBrowserStorage))
        pBrowserStorage->RunPageStartSteps();
    const bool bHandled = CGroupViewStorage::Activate(pPrevious, true);
    m_pFrameStorage->ShowUrlBox(false);
    if (CModeSelectToolBar* pBar = m_pFrameStorage->GetModeSelectToolBar())
    {
        for (int i = 3; i <= 5; ++i)
            pBar->ShowItem(i, true);
        pBar->ShowModeItems(true);
    }
    if (QM::SDK::IChildFrame* pFrame = m_pFrameStorage->GetFrame(); QM::Base::IsAlive(pFrame))
        pFrame->RecalcLayout();
    m_pFrameStorage->sigInspectorShown();
    return bHandled;
}

bool CGroupViewStorageInspector::Deactivate(IViewStorage* pNext)
{
    m_pFrameStorage->SetInspectorFlag(0);
    if (m_pBrowserStorage)
        m_pBrowserStorage->Deactivate(pNext);
    const bool bHandled = CGroupViewStorage::Deactivate(pNext);
    if (CModeSelectToolBar* pBar = m_pFrameStorage->GetModeSelectToolBar())
    {
        for (int i = 3; i <= 5; ++i)
            pBar->ShowItem(i, false);
        pBar->ShowModeItems(false);
    }
    // The caret of the source pane shows again only while it has the keyboard.
    QM::SDK::IView* pTextView = m_pFrameStorage->GetTextView();
    if (auto* pView = dynamic_cast<QM::SDK::IStandartView*>(pTextView); pView && QM::Base::IsAlive(pTextView))
        try
        {
            if (QM::Editor::IViewEdit* pEdit = pView->GetViewEdit())
                if (QM::Editor::ITextProcessorState* pState = pEdit->GetTextProcessorStateFace())
                    pState->SetCaretWithoutFocus(0);
        }
        catch (const QM::Base::CAccessViolation&)
        {
            // A view without its edit view has no caret to hide.
        }
    return bHandled;
}

void CGroupViewStorageInspector::OnFirstShow()
{
    if (!m_nFirstShow)
        return;
    m_nFirstShow = 0;
    try
    {
        QM::SDK::IApplication* pApp = m_pUIManager ? m_pUIManager->GetApplication() : nullptr;
        auto pParser = pApp ? std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
                                  pApp->GetComponent(L"IParserComponent"))
                            : nullptr;
        QM::SyntaxParser::ISynxDocumentManager* pManager = pParser ? pParser->GetSynxDocManager() : nullptr;
        QM::SDK::IDocument* pDocument = m_pFrameStorage->GetDocument();
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed =
            pManager && pDocument ? pManager->GetDocument(pDocument) : nullptr;
        std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pHtml =
            pParsed ? pParsed->GetSemanticParser(L"HTML") : nullptr;
        if (!pHtml)
            return;
        pHtml->SetXmlMode(true);
        // Keeping attributes changes what the HTML parser builds and nothing else: the stored
        // regions go again to it alone, the page's other parsers keep what they built from them.
        // A background pass that runs or waits to start brings it the regions instead.
        const auto aLexers = pParsed->GetComponents(L"IParser");
        auto pLexer = aLexers.empty() ? nullptr : std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(aLexers.front());
        auto* pConsumer = dynamic_cast<QM::SyntaxParser::IStateRegionHandler*>(pHtml.get());
        if (pLexer && pConsumer && pLexer->DeliverCachedTo(*pConsumer))
            pParsed->sigParsed(pParsed.get());
        else
            pParsed->Parse(false);
    }
    catch (...)
    {
        // The inspector shows the page without the attribute nodes then.
    }
}

} // namespace QM::PagePeek
