#pragma once
// The content filler manager of an inspector: the fillers that copy one content into another,
// run in one refresh when a source content changed, and the notices around it. A pane announces
// that its content is changing and then that it changed; the refresh machine registered among
// the manager's handlers (StateSystem.h) turns the two into one refresh of the dependent panes,
// which ends with the notice that the content was filled. User-interface thread only.

#include "Interface/PagePeek/ICodeContentHandler.h"
#include "Interface/PagePeek/IContentFillerManager.h"
#include "Lib/handlers/HandlerStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/InspectorException.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::PagePeek
{

class CContentFillerManagerStateSystem;
class CNodeBindStorage;
class CViewContentManagerStorage;
class IContent;
class IContentFiller;
class IContentNode;
class IInspectorHandler;
class IStrikeCharHandler;

// A filler gave up on its refresh: the refresh ends there without a word to the user.
class CContentFillerException : public CInspectorException
{
public:
    explicit CContentFillerException(const std::wstring& sMessage = {}, int nLine = 0, const std::string& sFile = {})
        : CInspectorException(L"Content filler failed:\r\n%s\r\n", sMessage, nLine, sFile)
    {
    }
    CContentFillerException(const CContentFillerException&) = default;
};

// The base of the manager's handlers: disabled until the handler enables itself, and deaf to
// every notice it does not take.
class CContentFillerManagerHandlerImpl : public IContentFillerManagerHandler
{
public:
    bool IsEnabled() override { return m_nEnabled != 0; }
    void OnContentFilled(IContent*, std::shared_ptr<IContentNode>) override {}
    void OnContentChanging(IContent*, std::shared_ptr<IContentNode>) override {}
    void OnContentChanged(IContent*, std::shared_ptr<IContentNode>) override {}

protected:
    int m_nEnabled = 0;
};

class CContentFillerManager : public IContentFillerManager
{
public:
    // The bind storage that every filler of the inspector shares and the inspector's handler
    // storage, neither owned; the application whose main frame's status bar shows the refresh
    // (none: no status text). Init comes next.
    CContentFillerManager(CNodeBindStorage* pBindStorage, IHandlerStorage<IInspectorHandler>* pInspectorHandlers,
                          QM::SDK::IApplication* pApp);
    CContentFillerManager(const CContentFillerManager&) = delete;
    CContentFillerManager& operator=(const CContentFillerManager&) = delete;
    // The refresh machine, then the handler storage, then the fillers.
    virtual ~CContentFillerManager();

    // Null before Init.
    CHandlerStorage<IContentFillerManagerHandler>* GetHandlerStorage() override { return m_pHandlerStorage.get(); }
    IStrikeCharHandler* GetStrikeCharHandler() override { return m_pStrikeCharHandler; }
    // Makes a fresh, empty handler storage in place of the last.
    virtual void CreateHandlerStorage();
    // A change of the first filler's source; nothing without fillers.
    virtual void NotifySourceChanged();

    // (Re)starts: a fresh handler storage and refresh machine, which enters Ready, then the
    // started notice. Whoever was registered with the last storage is no more.
    void Init();
    // Fillers run in the order they were added; no check for doubles.
    void AddFiller(std::shared_ptr<IContentFiller> pFiller);
    // Every entry of that filler; false when it had none.
    bool RemoveFiller(const IContentFiller* pFiller);
    const std::vector<std::shared_ptr<IContentFiller>>& GetFillers() const { return m_aFillers; }
    CNodeBindStorage* GetBindStorage() const { return m_pBindStorage; }
    IHandlerStorage<IInspectorHandler>* GetInspectorHandlerStorage() const { return m_pInspectorHandlers; }
    CContentFillerManagerStateSystem* GetStateSystem() const { return m_pStateSystem.get(); }
    void SetStrikeCharHandler(IStrikeCharHandler* pHandler) { m_pStrikeCharHandler = pHandler; }
    void SetViewContentManagerStorage(CViewContentManagerStorage* pStorage) { m_pViewContentManagerStorage = pStorage; }
    CViewContentManagerStorage* GetViewContentManagerStorage() const { return m_pViewContentManagerStorage; }

    // The notices to the handlers; a notice nobody takes is dropped. The node is the content's
    // root. A change's notice comes between the change signals, also when nobody took it.
    void NotifyContentChanging(IContent* pContent, std::shared_ptr<IContentNode> pRoot);
    void NotifyContentChanged(IContent* pContent, std::shared_ptr<IContentNode> pRoot);

    // Runs every filler from the first whose source is the changed content (null: the first
    // filler's source) round to the one before it, with "Refreshing..." on the status bar; each
    // destination is in state 2 while its filler runs. Then every filler hears that the refresh
    // is done, and, unless silent, the handlers that the content was filled. A filler's
    // CContentFillerException ends the refresh there quietly (false); any other exception goes to
    // the caller. The status text goes either way.
    bool Refresh(IContent* pContent, std::shared_ptr<IContentNode> pRoot, bool bSilent);

    boost::signals2::signal<void()> sigStarted;
    boost::signals2::signal<void()> sigChangeNotificationBegins;
    boost::signals2::signal<void()> sigChangeNotificationEnds;

private:
    void Deliver(const CHandlerStorage<IContentFillerManagerHandler>::Function& fnNotice);

    IHandlerStorage<IInspectorHandler>* m_pInspectorHandlers;
    std::vector<std::shared_ptr<IContentFiller>> m_aFillers;
    std::unique_ptr<CContentFillerManagerStateSystem> m_pStateSystem;
    CNodeBindStorage* m_pBindStorage;
    std::unique_ptr<CHandlerStorage<IContentFillerManagerHandler>> m_pHandlerStorage;
    IStrikeCharHandler* m_pStrikeCharHandler = nullptr;
    CViewContentManagerStorage* m_pViewContentManagerStorage = nullptr;
    QM::SDK::IApplication* m_pApp;
};

} // namespace QM::PagePeek
