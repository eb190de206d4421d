#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSDocOpener.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "PagePeek/components/Checks.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeContentFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeToBufferCSSChanger.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/DynCSSCodeContentHighLighter.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/Utils/StyleSheetPath.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "Platform/Win/Gui/Wnd.h"
#include "Platform/Win/Path.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace QM::PagePeek
{

using namespace boost::placeholders;

namespace
{

// An attribute value or a text as the page's source has it: blanks and quotes around it go.
std::wstring ReferenceText(std::wstring s)
{
    const std::size_t nFirst = s.find_first_not_of(L" \t\r\n");
    if (nFirst == std::wstring::npos)
        return {};
    s = s.substr(nFirst, s.find_last_not_of(L" \t\r\n") - nFirst + 1);
    if (s.size() >= 2 && (s.front() == L'"' || s.front() == L'\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return s;
}

} // namespace

bool CCSSDocOpener::IsCSSReference(const std::wstring& sText)
{
    return sText.size() > 4 && sText.find(L".css") == sText.size() - 4;
}

CCSSDocOpener::CCSSDocOpener(QM::SDK::IApplication* pApp, CContentFillerManager* pCSSManager,
                             CContentFillerManager* pMainManager, CHTMLCodeViewContentManager* pHTMLCodeManager,
                             CViewContentManagerStorage* pStorage, CFrameStorage* pFrame,
                             CHTMLCodeContent* pHTMLCodeContent, CHTMLDOMContent* pDOMContent,
                             CDynCSSCodeViewContentManager* pDynManager,
                             IHandlerStorage<IInspectorHandler>* pInspectorHandlers, CNodeBindStorage* pBindStorage,
                             std::shared_ptr<CDynCSSCodeContentFiller> pDynFiller)
    : m_pPathNavigator(pApp ? pApp->GetPathNavigator() : nullptr), m_pCSSManager(pCSSManager),
      m_pMainManager(pMainManager), m_pApp(pApp), m_pStorage(pStorage), m_pFrame(pFrame),
      m_pHTMLCode(pHTMLCodeContent), m_pDOM(pDOMContent), m_pDynManager(pDynManager),
      m_pInspectorHandlers(pInspectorHandlers), m_pBindStorage(pBindStorage),
      m_pBufferCode(std::make_unique<CBufferCSSCodeContent>()), m_pDynFiller(std::move(pDynFiller)),
      m_pHTMLCodeManager(pHTMLCodeManager)
{
    m_nEnabled = 1;
    if (m_pDynFiller)
        m_pDynFiller->AddBufferContent(m_pBufferCode.get());
    m_pBufferCode->Init();
    const std::wstring sPage = PagePath();
    m_pDOMToCode = std::make_shared<CHTMLDOMToBufferCSSCodeContentFiller>(
        m_pBindStorage, m_pDOM, m_pBufferCode.get(), 0, sPage.empty() ? sPage : Win::Path::Folder(sPage), sPage);
    if (m_pMainManager)
    {
        m_pMainManager->AddFiller(m_pDOMToCode);
        // A change of the page's source rebinds.
        if (CHandlerStorage<IContentFillerManagerHandler>* pHandlers = m_pMainManager->GetHandlerStorage())
            pHandlers->AddHandlerTo(this, pHandlers->GetBroadcastHandlers());
    }
}

CCSSDocOpener::~CCSSDocOpener()
{
    if (m_pCSSManager && m_pContentChanger)
        m_pCSSManager->RemoveFiller(m_pContentChanger.get());
    if (CHTMLCodeViewController* pController = m_pHTMLCodeManager ? m_pHTMLCodeManager->GetHTMLController() : nullptr)
        pController->SetEmbeddedCSSContent(nullptr);
    if (m_pMainManager)
    {
        if (CHandlerStorage<IContentFillerManagerHandler>* pHandlers = m_pMainManager->GetHandlerStorage())
            pHandlers->RemoveHandlerFrom(this, pHandlers->GetBroadcastHandlers());
        m_pMainManager->RemoveFiller(m_pOwnFiller.get());
        m_pMainManager->RemoveFiller(m_pDOMToCode.get());
    }
    if (m_pObserver && m_pDynManager && m_pDynManager->GetDynController())
    {
        CHandlerStorage<ITextChangeHandler>* pHandlers = m_pDynManager->GetDynController()->GetTextChangeHandlerStorage();
        pHandlers->RemoveHandlerFrom(m_pObserver.get(), pHandlers->GetBroadcastHandlers());
    }
    for (std::unique_ptr<SFile>& pFile : m_aFiles)
        pFile->closed.disconnect();
    m_pContentChanger.reset();
    m_pOwnFiller.reset();
    m_pOwnContent.reset();
    m_pObserver.reset();
    // The managers the storage owns go with it; the filler managers here go now.
    m_aFiles.clear();
    m_aStaticContents.clear();
    m_pDOMToCode.reset();
    m_pDynFiller.reset();
}

std::wstring CCSSDocOpener::PagePath() const
{
    QM::SDK::IDocument* pDocument = m_pFrame ? m_pFrame->GetDocument() : nullptr;
    return pDocument ? pDocument->GetTitle() : std::wstring();
}

std::wstring CCSSDocOpener::TextBetween(QM::Base::CTextPoint from, QM::Base::CTextPoint to) const
{
    QM::Editor::IDocBuffer* pBuffer = m_pHTMLCode ? m_pHTMLCode->GetDocBuffer() : nullptr;
    if (!pBuffer || !(from < to))
        return {};
    // The text the code content reads, the tree's positions being its: the page a plug-in builds
    // from a document stands in for the document's own text. A position past that text (a tree
    // older than the text) reads nothing.
    try
    {
        return m_pHTMLCode->GetText(from, to);
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
}

QM::SDK::IStandartView* CCSSDocOpener::PageView() const
{
    // The page's source as the frame shows it; the application's active view stands in for a
    // frame without one.
    if (QM::SDK::IStandartView* pView = m_pHTMLCodeManager ? m_pHTMLCodeManager->GetView() : nullptr)
        return pView;
    return m_pApp ? dynamic_cast<QM::SDK::IStandartView*>(m_pApp->GetActiveView()) : nullptr;
}

void CCSSDocOpener::OnContentChanged(IContent*, std::shared_ptr<IContentNode>)
{
    Rebind(true);
}

void CCSSDocOpener::Rebind(bool bFull)
{
    m_pDOMToCode->ClearStaticContents();
    BindOwnDocument();
    if (!m_bFilesWaiting)
        OpenReferencedFiles();
    // The last rebind's changer leaves the manager: each edit is written once.
    if (m_pContentChanger)
    {
        m_pCSSManager->RemoveFiller(m_pContentChanger.get());
        m_pContentChanger.reset();
    }
    // One observer serves every rebind: a rebind may come while a refresh of the CSS pane runs
    // the last changer, which must not find its observer gone.
    if (bFull && !m_pObserver)
    {
        m_pObserver = std::make_unique<CChangedRuleObserver>(m_pDynManager ? m_pDynManager->GetDynContent() : nullptr,
                                                             m_pBufferCode.get(), m_pBindStorage, m_pDynFiller.get());
        if (CDynCSSViewController* pDynController = m_pDynManager ? m_pDynManager->GetDynController() : nullptr)
        {
            CHandlerStorage<ITextChangeHandler>* pHandlers = pDynController->GetTextChangeHandlerStorage();
            pHandlers->AddHandlerTo(m_pObserver.get(), pHandlers->GetBroadcastHandlers());
        }
    }
    auto pChanger = std::make_shared<CCSSRuleCodeChanger>(
        m_pHTMLCodeManager ? m_pHTMLCodeManager->GetHTMLController() : nullptr, ViewEditOf(PageView()));
    m_pContentChanger = std::make_shared<CDynCSSCodeToBufferCSSDOMContentChanger>(
        m_pBindStorage, m_pDynManager ? m_pDynManager->GetDynContent() : nullptr, m_pBufferCode.get(), pChanger,
        m_pObserver.get());
    m_pCSSManager->AddFiller(m_pContentChanger);
}

void CCSSDocOpener::BindWaitingFiles()
{
    if (!std::exchange(m_bFilesWaiting, false))
        return;
    Rebind(true);
}

std::function<void()> CCSSDocOpener::WaitingFilesBinder()
{
    return [this, alive = std::weak_ptr<int>(m_pAlive)]
    {
        if (!alive.expired())
            BindWaitingFiles();
    };
}

bool CCSSDocOpener::BindOwnDocument()
{
    QM::SDK::IStandartView* pView = PageView();
    Check(pView != nullptr, "pView != NULL", 208, kSource);
    QM::Editor::IViewEdit* pEdit = ViewEditOf(pView);
    CHTMLCodeViewController* pController = m_pHTMLCodeManager ? m_pHTMLCodeManager->GetHTMLController() : nullptr;
    // The page's style blocks keep one content and one filler: a rebind may come while a refresh
    // runs that filler (the page's build waits for the page), which must not find its content
    // gone. The content reads the present parse anew.
    if (!m_pOwnContent)
    {
        m_pOwnContent = std::make_unique<CStaticCSSCodeContent>();
        m_pOwnContent->SetDocBuffer(pEdit ? pEdit->GetDocBuffer() : nullptr);
        m_pOwnContent->SetViewEdit(pEdit);
        // The page's style blocks are found under the page's path, as the page names its sheets
        // (its title is the file's name alone, with a mark while modified).
        if (QM::SDK::IDocument* pDocument = pView->GetDocument())
            m_pOwnContent->SetHRef(pDocument->GetPathName().empty() ? pDocument->GetTitle()
                                                                    : pDocument->GetPathName());
        m_pOwnContent->Init();
        m_pOwnFiller = std::make_shared<CStaticCSSCodeFiller>(m_pBindStorage, m_pOwnContent.get(), pEdit);
        m_pMainManager->AddFiller(m_pOwnFiller);
    }
    if (pController)
    {
        // Each later parse of the page rebuilds them too.
        pController->Rebuild(m_pOwnContent.get(), L"CSS");
        pController->SetEmbeddedCSSContent(m_pOwnContent.get());
    }
    m_aStaticContents.clear();
    m_aStaticContents.push_back(m_pOwnContent.get());
    m_pDOMToCode->AddStaticContent(m_pOwnContent.get());
    if (m_pHTMLCodeManager)
        m_pHTMLCodeManager->SetDynCSSFiller(m_pDynFiller);
    if (pController)
        pController->SetCssFillerLink(m_pDynFiller.get());
    return true;
}

bool CCSSDocOpener::OpenReferencedFiles()
{
    m_aBound.clear();
    for (int n = 0; n < m_pOwnContent->GetReferenceCount(); ++n)
    {
        const std::wstring sReference = m_pOwnContent->GetReferenceName(n);
        if (IsCSSReference(sReference))
            OpenCSSFile(sReference);
    }
    if (SemanticTree* pTree = m_pHTMLCode ? m_pHTMLCode->GetCodeTree() : nullptr)
        for (auto node = pTree->begin(); node; node = SemanticTree::next(node))
        {
            const std::wstring sText = ReferenceText(node->data.m_sName);
            if (IsCSSReference(sText))
                OpenCSSFile(sText);
            // The texts of an element lie between its children (its tags and elements).
            std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aRanges;
            for (auto child = node->first_child; child; child = child->next_sibling)
                aRanges.emplace_back(child->data.m_ptStart, child->data.m_ptEnd);
            std::sort(aRanges.begin(), aRanges.end());
            for (std::size_t i = 1; i < aRanges.size(); ++i)
            {
                const std::wstring sBetween = ReferenceText(TextBetween(aRanges[i - 1].second, aRanges[i].first));
                if (IsCSSReference(sBetween))
                    OpenCSSFile(sBetween);
            }
        }
    // What the page no longer names goes, with the managers and contents made for it.
    for (auto it = m_aFiles.begin(); it != m_aFiles.end();)
    {
        const bool bNamed = std::any_of(m_aBound.begin(), m_aBound.end(), [&](const std::wstring& s) {
            return (*it)->pDocument && SameStyleSheetFile(s, (*it)->pDocument->GetPathName());
        });
        if (bNamed)
            ++it;
        else
        {
            DropFile(**it);
            it = m_aFiles.erase(it);
        }
    }
    return false;
}

void CCSSDocOpener::DropFile(SFile& file)
{
    file.closed.disconnect();
    if (file.pViewManager && m_pStorage)
        m_pStorage->RemoveManager(file.pViewManager);
    file.pViewManager = nullptr;
    file.pManager.reset();
    file.pFiller.reset();
}

void CCSSDocOpener::OpenCSSFile(const std::wstring& sReference)
{
    const std::wstring sPage = PagePath();
    const std::wstring sPath = StyleSheetFilePath(sPage.empty() ? sPage : Win::Path::Folder(sPage), sReference);
    if (sPath.empty())
        return;
    if (std::any_of(m_aBound.begin(), m_aBound.end(), [&](const std::wstring& s) { return SameStyleSheetFile(s, sPath); }))
        return;
    m_aBound.push_back(sPath);
    // A file the last rebind bound keeps what it has.
    for (std::unique_ptr<SFile>& pFile : m_aFiles)
        if (pFile->pDocument && SameStyleSheetFile(pFile->pDocument->GetPathName(), sPath))
        {
            if (pFile->pContent)
            {
                m_aStaticContents.push_back(pFile->pContent);
                m_pDOMToCode->AddStaticContent(pFile->pContent);
            }
            return;
        }

    QM::SDK::IDocManager* pDocuments = m_pApp ? m_pApp->GetDocManager() : nullptr;
    QM::SDK::IDocument* pDocument = nullptr;
    if (pDocuments)
        for (QM::SDK::IDocument* p : pDocuments->GetDocuments())
            if (p && SameStyleSheetFile(p->GetPathName(), sPath))
            {
                pDocument = p;
                break;
            }
    const bool bWasOpen = pDocument != nullptr;
    if (!pDocument && m_pPathNavigator)
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::path(sPath), error))
            return;
        QM::SDK::CFileLink link;
        link.m_sPath = sPath;
        if (m_pPathNavigator->Navigate(link, 0) != 0)
            pDocument = m_pPathNavigator->GetLastDocument();
        if (pDocument && !SameStyleSheetFile(pDocument->GetPathName(), sPath))
            pDocument = nullptr;
    }
    if (!pDocument)
        return;
    QM::SDK::IStandartView* pView = pDocument->GetActiveView();
    if (!pView || !ViewEditOf(pView))
        return;

    auto pFile = std::make_unique<SFile>();
    pFile->pDocument = pDocument;
    pFile->closed = pDocument->sigDestroying.connect(boost::bind(&CCSSDocOpener::OnCSSDocumentClosed, this, _1));
    pFile->pManager = std::make_unique<CContentFillerManager>(m_pBindStorage, m_pInspectorHandlers, m_pApp);
    pFile->pManager->Init();
    if (CHandlerStorage<IContentFillerManagerHandler>* pHandlers = pFile->pManager->GetHandlerStorage())
        pHandlers->AddHandlerTo(&m_sheetFilled, pHandlers->GetBroadcastHandlers());
    auto pViewManager = std::make_unique<CStaticCSSCodeViewContentManager>(m_pStorage, pFile->pManager.get(), m_pFrame,
                                                                           pView, m_pBufferCode.get());
    pViewManager->Create();
    pFile->pContent = pViewManager->GetStaticContent();
    m_aStaticContents.push_back(pFile->pContent);
    pFile->pFiller = std::make_shared<CStaticCSSCodeFiller>(m_pBindStorage, pFile->pContent, ViewEditOf(pView));
    pFile->pManager->AddFiller(pFile->pFiller);
    pFile->pManager->AddFiller(m_pDOMToCode);
    pViewManager->SetDynCSSFiller(m_pDynFiller);
    try
    {
        pViewManager->Bind();
        // Take the sheet's parse now rather than on the parser's notice: that notice can arrive
        // while a pick is waiting for the page, get handled only after the user has typed into
        // the pane, and then overwrite those keys.
        if (auto* pController = dynamic_cast<CStaticCSSCodeViewController*>(pViewManager->GetViewController()))
            pController->TakeReparseNow();
    }
    catch (const CInspectorException&)
    {
        // No CSS parse yet: the file's first parse fills it.
    }
    m_pDOMToCode->AddStaticContent(pFile->pContent);
    pFile->pViewManager = pViewManager.get();
    if (m_pStorage)
        m_pStorage->AddManager(std::move(pViewManager));
    CContentFillerManager* pManager = pFile->pManager.get();
    m_aFiles.push_back(std::move(pFile));
    if (bWasOpen)
        pManager->NotifySourceChanged();
    // Closing the sheet's frame hides it: the inspector keeps the document it binds.
    if (QM::SDK::IChildFrame* pChild = pView->GetChildFrame())
        pChild->SetHideOnClose(true);
}

void CCSSDocOpener::OnSheetFilled()
{
    // Called while the sheet is still being refreshed: fill the pane again only after that is over.
    Win::PostToUIThread(
        [this, alive = std::weak_ptr<int>(m_pAlive)]
        {
            if (alive.expired())
                return;
            CCodeContentNavigator* pNavigator =
                m_pHTMLCodeManager ? m_pHTMLCodeManager->GetCodeNavigator() : nullptr;
            CDynCSSCodeContentHighLighter* pPane = m_pDynManager ? m_pDynManager->GetDynHighLighter() : nullptr;
            if (pNavigator && pPane && !pNavigator->IsStopped() && pNavigator->MachineAtRest())
                pPane->ShowAgain();
        });
}

void CCSSDocOpener::OnCSSDocumentClosed(QM::SDK::IDocument* pDocument)
{
    for (auto it = m_aFiles.begin(); it != m_aFiles.end(); ++it)
        if ((*it)->pDocument == pDocument)
        {
            std::erase(m_aStaticContents, (*it)->pContent);
            DropFile(**it);
            m_aFiles.erase(it);
            return;
        }
}

std::vector<QM::SDK::IDocument*> CCSSDocOpener::GetOpenedDocuments() const
{
    std::vector<QM::SDK::IDocument*> a;
    for (const std::unique_ptr<SFile>& pFile : m_aFiles)
        a.push_back(pFile->pDocument);
    return a;
}

CStaticCSSCodeViewContentManager* CCSSDocOpener::FindManager(QM::SDK::IDocument* pDocument) const
{
    for (const std::unique_ptr<SFile>& pFile : m_aFiles)
        if (pFile->pDocument == pDocument)
            return pFile->pViewManager;
    return nullptr;
}

// ---- CCSSIncludeManager ------------------------------------------------------------------------

void CCSSIncludeManager::Init(QM::SyntaxParser::ISynxDocumentManager* pManager)
{
    m_pManager = pManager;
    m_initialized.disconnect();
    if (pManager)
        m_initialized =
            pManager->sigDocumentInitialized.connect(boost::bind(&CCSSIncludeManager::OnDocumentInitialized, this, _1));
}

void CCSSIncludeManager::OnDocumentInitialized(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
{
    if (!pDocument)
        return;
    std::wstring sPath;
    try
    {
        sPath = pDocument->GetPathName();
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    if (!CCSSDocOpener::IsCSSReference(sPath))
        return;
    SEntry& entry = m_documents[sPath];
    entry.pDocument = pDocument;
    entry.view = pDocument->sigHostViewAttached.connect(boost::bind(&CCSSIncludeManager::OnHostViewAttached, this, _1));
}

void CCSSIncludeManager::OnHostViewAttached(QM::SDK::IView* pView)
{
    auto* pStandart = dynamic_cast<QM::SDK::IStandartView*>(pView);
    QM::SDK::IDocument* pDocument = pStandart ? pStandart->GetDocument() : nullptr;
    if (!pDocument || !m_pManager || !dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
        return;
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParsed = m_pManager->GetDocument(pDocument);
    if (!pParsed)
        return;
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it)
        if (it->second.pDocument.lock() == pParsed)
        {
            // Its connection goes with it, while its slot runs: the signal holds the slot.
            m_documents.erase(it);
            return;
        }
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> CCSSIncludeManager::Find(const std::wstring& sPath) const
{
    const auto it = m_documents.find(sPath);
    return it == m_documents.end() ? nullptr : it->second.pDocument.lock();
}

} // namespace QM::PagePeek
