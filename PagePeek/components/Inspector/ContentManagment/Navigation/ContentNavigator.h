#pragma once
// A pane's navigator turns what the user did in the pane into a node and a reason for the
// highlighter manager, which shows the node in every other pane. The frame's navigators share one
// collection, whose in-progress field is the guard that keeps one navigation from starting
// another: a highlighter that moves the source caret makes the source pane navigate again while
// the page's navigation is still being delivered. User-interface thread only.

#include "Interface/PagePeek/ICodeContentHandler.h"
#include "Interface/PagePeek/IContent.h"
#include "Lib/handlers/HandlerStorage.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CCodeContentImpl;
class CContentFillerManager;
class CContentNavigator;
class CContentViewController;
class CHTMLCodeViewController;
class CHighLighterManager;

class CNavigatorCollection
{
public:
    void AddNavigator(CContentNavigator* pNavigator) { m_aNavigators.push_back(pNavigator); }
    // Every entry of it; the guard lets go of it.
    void RemoveNavigator(CContentNavigator* pNavigator)
    {
        std::erase(m_aNavigators, pNavigator);
        if (m_pInProgress == pNavigator)
            m_pInProgress = nullptr;
    }
    void Clear()
    {
        m_pInProgress = nullptr;
        m_aNavigators.clear();
    }
    void StartAll();
    void StopAll();
    void ForgetAll();

    // The navigator whose navigation is being delivered; null when none is.
    CContentNavigator* GetInProgress() const { return m_pInProgress; }
    void SetInProgress(CContentNavigator* pNavigator) { m_pInProgress = pNavigator; }
    const std::vector<CContentNavigator*>& GetNavigators() const { return m_aNavigators; }

private:
    CContentNavigator* m_pInProgress = nullptr;
    std::vector<CContentNavigator*> m_aNavigators;
};

class CContentNavigatorDefaultHandler : public IContentNavigatorHandler
{
public:
    explicit CContentNavigatorDefaultHandler(CContentNavigator* pNavigator) : m_pNavigator(pNavigator) {}
    bool IsEnabled() override { return true; }
    void Navigate(std::shared_ptr<IContentNode> pNode, std::wstring sReason) override;

private:
    CContentNavigator* m_pNavigator;
};

class CContentNavigator
{
public:
    static constexpr const char* kSource =
        "components\\Inspector\\ContentManagment\\Navigation\\ContentNavigator";

    // None owned; the navigator starts stopped.
    CContentNavigator(CNavigatorCollection* pCollection, CHighLighterManager* pHighLighters,
                      CContentFillerManager* pManager);
    CContentNavigator(const CContentNavigator&) = delete;
    CContentNavigator& operator=(const CContentNavigator&) = delete;
    virtual ~CContentNavigator();

    // Null before Init.
    virtual CHandlerStorage<IContentNavigatorHandler>* GetHandlerStorage() { return m_pHandlerStorage.get(); }
    // The node to every pane through the highlighter manager; a hover is never remembered. A
    // null node is a failed check ("pContentNode").
    virtual void DoNavigate(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason);
    virtual void CreateStorages();
    // The storages, the ready notice, then the default handler as the storage's first handler.
    virtual void Init();
    // The pane's controller hears of it first (it hooks what the pane reports).
    virtual void Start();
    virtual void Stop() { m_nStopped = 1; }
    // Through the handler storage, unless the navigator is stopped or the node is the last one
    // (both only for a reason other than "PostFill"), or another navigation runs.
    virtual void Navigate(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason);
    virtual void OnFillerFinished() {}
    virtual void ForgetLastNode() { m_nLastKey = kNoKey; }

    void SetPaneContent(IContent* pContent) { m_pPaneContent = pContent; }
    void SetController(CContentViewController* pController) { m_pController = pController; }
    IContent* GetPaneContent() const { return m_pPaneContent; }
    bool IsStopped() const { return m_nStopped != 0; }
    int GetHoverTracking() const { return m_nHoverTracking; }
    void SetHoverTracking(int nTracking) { m_nHoverTracking = nTracking; }
    CNavigatorCollection* GetCollection() const { return m_pCollection; }
    CContentFillerManager* GetManager() const { return m_pManager; }

    boost::signals2::signal<void()> sigReady;

protected:
    static constexpr ContentBindKey kNoKey = ~ContentBindKey(0);

    ContentBindKey m_nLastKey = kNoKey;
    std::unique_ptr<CHandlerStorage<IContentNavigatorHandler>> m_pHandlerStorage;
    CContentFillerManager* m_pManager;
    CHighLighterManager* m_pHighLighters;
    IContent* m_pPaneContent = nullptr;
    std::unique_ptr<CContentNavigatorDefaultHandler> m_pDefaultHandler;
    int m_nStopped = 1;
    CNavigatorCollection* m_pCollection;
    int m_nHoverTracking = 0;
    CContentViewController* m_pController = nullptr;
};

// The HTML source pane's navigator: the element at the caret goes to the other panes.
class CCodeContentNavigator : public CContentNavigator
{
public:
    static constexpr const char* kCodeSource =
        "components\\Inspector\\ContentManagment\\Navigation\\CodeContentNavigator";

    CCodeContentNavigator(CNavigatorCollection* pCollection, CHighLighterManager* pHighLighters,
                          CContentFillerManager* pManager, CHTMLCodeViewController* pController);

    void CreateStorages() override;
    // The base's start, the caret brought into sight, and the caret's element navigated.
    void Start() override;
    // After a CSS filler ran: the caret's element again, also while stopped.
    void OnFillerFinished() override;
    // While the refresh machine is ready or a change is being announced: the element at the
    // caret, for "EndFill" after a refill, else "ChangeCaret". A missing bind or a failed check
    // on the way ends it quietly.
    void SyncCaret(CHTMLCodeViewController* pController, bool bEndFill);
    // The source pane's controller, when it is made after the navigator.
    void SetHtmlController(CHTMLCodeViewController* pController);
    // The refresh machine ready, or a change being announced: no refill or build under way.
    bool MachineAtRest() const;

    // Plug-ins that map the page a template makes back to the template's own text.
    CHandlerStorage<ICodeContentNavigatorHandler>* GetCodeHandlerStorage() { return m_pCodeHandlers.get(); }
    void SetCodeContent(CCodeContentImpl* pContent) { m_pCodeContent = pContent; }
    // The content's node at a position of the page's HTML code, null for none; a node of the tree
    // the content does not hold is a failed check ("pContentNode") at the caller's line.
    std::shared_ptr<IContentNode> NodeAt(const QM::SyntaxParser::CIterator& position, int nLine);

private:
    // The content's node at the controller's caret, null for none.
    std::shared_ptr<IContentNode> NodeAtCaret(CHTMLCodeViewController* pController, int nLine);

    CCodeContentImpl* m_pCodeContent = nullptr;
    CHTMLCodeViewController* m_pHtmlController;
    std::unique_ptr<CHandlerStorage<ICodeContentNavigatorHandler>> m_pCodeHandlers;
};

} // namespace QM::PagePeek
