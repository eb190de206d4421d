#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"

#include "Interface/PagePeek/IContent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IStatusBar.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/ContentBase.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/IContentFiller.h"
#include "PagePeek/components/Inspector/StateSystem/StateSystem.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

namespace QM::PagePeek
{

namespace
{

// The state a content's controllers keep in it; 0 for a content of no known kind.
int StateOf(IContent* pContent)
{
    const auto* pBase = dynamic_cast<const CContentBase*>(pContent);
    return pBase ? pBase->GetState() : 0;
}

// The status text of a refresh, taken away by whatever way the refresh ends.
class CRefreshStatus
{
public:
    explicit CRefreshStatus(QM::SDK::IApplication* pApp)
    {
        QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
        QM::SDK::IStatusBarHandler* pHandler = pFrame ? pFrame->GetStatusBarHandler() : nullptr;
        // The layer translates the text.
        m_pLayer = pHandler ? pHandler->AddLayer(1, L"Refreshing...") : nullptr;
    }
    CRefreshStatus(const CRefreshStatus&) = delete;
    CRefreshStatus& operator=(const CRefreshStatus&) = delete;
    ~CRefreshStatus()
    {
        if (m_pLayer)
            m_pLayer->Release();
    }

private:
    QM::SDK::IStatusBarLayer* m_pLayer = nullptr;
};

} // namespace

CContentFillerManager::CContentFillerManager(CNodeBindStorage* pBindStorage,
                                             IHandlerStorage<IInspectorHandler>* pInspectorHandlers,
                                             QM::SDK::IApplication* pApp)
    : m_pInspectorHandlers(pInspectorHandlers), m_pStateSystem(std::make_unique<CContentFillerManagerStateSystem>()),
      m_pBindStorage(pBindStorage), m_pApp(pApp)
{
}

CContentFillerManager::~CContentFillerManager()
{
    // The states leave the storage as they go, so they go first.
    m_pStateSystem.reset();
    m_pHandlerStorage.reset();
    m_aFillers.clear();
}

void CContentFillerManager::CreateHandlerStorage()
{
    // The states of the last machine are registered in the storage that goes: they go before it.
    m_pStateSystem->Clear();
    m_pHandlerStorage = std::make_unique<CHandlerStorage<IContentFillerManagerHandler>>();
}

void CContentFillerManager::Init()
{
    CreateHandlerStorage();
    m_pStateSystem->Build(this, m_pHandlerStorage.get());
    m_pStateSystem->Run();
    sigStarted();
}

void CContentFillerManager::AddFiller(std::shared_ptr<IContentFiller> pFiller)
{
    m_aFillers.push_back(std::move(pFiller));
}

bool CContentFillerManager::RemoveFiller(const IContentFiller* pFiller)
{
    return std::erase_if(m_aFillers, [&](const std::shared_ptr<IContentFiller>& p) { return p.get() == pFiller; }) != 0;
}

void CContentFillerManager::NotifySourceChanged()
{
    if (m_aFillers.empty())
        return;
    IContent* pSource = m_aFillers.front()->GetSourceContent();
    NotifyContentChanged(pSource, pSource ? pSource->GetRootNode() : nullptr);
}

void CContentFillerManager::Deliver(const CHandlerStorage<IContentFillerManagerHandler>::Function& fnNotice)
{
    if (!m_pHandlerStorage)
        return;
    try
    {
        m_pHandlerStorage->InvokeHandler(fnNotice);
    }
    catch (const CMissingHandlersException&)
    {
        // Every observer has heard it; no handler of the other lists is wanted.
    }
}

void CContentFillerManager::NotifyContentChanging(IContent* pContent, std::shared_ptr<IContentNode> pRoot)
{
    Deliver(boost::bind(&IContentFillerManagerHandler::OnContentChanging, boost::placeholders::_1, pContent, pRoot));
}

void CContentFillerManager::NotifyContentChanged(IContent* pContent, std::shared_ptr<IContentNode> pRoot)
{
    sigChangeNotificationBegins();
    struct SEnd
    {
        CContentFillerManager& manager;
        ~SEnd() { manager.sigChangeNotificationEnds(); }
    } end{*this};
    Deliver(boost::bind(&IContentFillerManagerHandler::OnContentChanged, boost::placeholders::_1, pContent, pRoot));
}

bool CContentFillerManager::Refresh(IContent* pContent, std::shared_ptr<IContentNode> pRoot, bool bSilent)
{
    if (m_aFillers.empty())
        return true;
    const CRefreshStatus status(m_pApp);
    try
    {
        if (!pContent)
            pContent = m_aFillers.front()->GetSourceContent();
        const std::size_t nCount = m_aFillers.size();
        std::size_t nStart = 0;
        while (nStart < nCount && m_aFillers[nStart]->GetSourceContent() != pContent)
            ++nStart;
        // A copy: a filler may add fillers while it runs; they wait for the next refresh.
        const std::vector<std::shared_ptr<IContentFiller>> aFillers(m_aFillers);
        for (std::size_t i = 0; nStart < nCount && i < nCount; ++i)
        {
            IContentFiller& filler = *aFillers[(nStart + i) % nCount];
            IContent* pDest = filler.GetDestContent();
            const int nState = StateOf(pDest);
            if (pDest)
                pDest->SetState(2);
            filler.Unbind();
            filler.Refill();
            if (pDest)
                pDest->SetState(nState);
        }
        for (const std::shared_ptr<IContentFiller>& pFiller : aFillers)
            pFiller->OnRefreshDone();
        if (!bSilent)
            Deliver(boost::bind(&IContentFillerManagerHandler::OnContentFilled, boost::placeholders::_1, pContent,
                                pRoot));
        Win::SetCursor(Win::LoadStandardCursor(Win::EStdCursor::Arrow));
        return true;
    }
    catch (const CContentFillerException&)
    {
        // The filler gave up: the refresh ends here, its destination left as the filler left it.
    }
    return false;
}

} // namespace QM::PagePeek
