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

class CContentFillerManager;
class CContentNavigator;
class CHighLighterManager;

class CNavigatorCollection
{
public:
    void AddNavigator(CContentNavigator* pNavigator) { m_aNavigators.push_back(pNavigator); }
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
    virtual void Start() { m_nStopped = 0; }
    virtual void Stop() { m_nStopped = 1; }
    // Through the handler storage, unless the navigator is stopped or the node is the last one
    // (both only for a reason other than "PostFill"), or another navigation runs.
    virtual void Navigate(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason);
    virtual void OnFillerFinished() {}
    virtual void ForgetLastNode() { m_nLastKey = kNoKey; }

    void SetPaneContent(IContent* pContent) { m_pPaneContent = pContent; }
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
};

} // namespace QM::PagePeek
