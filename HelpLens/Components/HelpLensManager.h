#pragma once
// The help manager: the providers in their order, the loader that reads their indexes off the
// user-interface thread once the frame has loaded, the 500 ms pause of the caret after which
// the help pane shows the pages of the symbol there, and F1's search.
//
// An index is read when it is first needed: a search reads those of the languages at the caret
// (a PHP file's PHP index, not the browser objects' and Node.js' ones, several megabytes of
// tables), the index bar and WantIndexes all of them. A search that met a provider of its
// language not yet read runs again once it has been: the pane shows its pages then, and F1
// opens them then.
//
// Loading and searching never meet: the loader thread reads one provider's index at a time into
// that provider's own tables and then hands the provider to the user-interface thread, where it
// becomes searchable. Until then searches pass it over. No table is shared between the threads.

#include "Interface/Base/ITimer.h"
#include "Interface/DynHelp/IHelpLensComponent.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CThread;
}

namespace QM::SDK
{
class IApplication;
class IView;
} // namespace QM::SDK

namespace QM::DynHelp
{

class CHelpLensCtrl;

// What the index bar takes of a loaded provider.
class IHelpIndexBar
{
public:
    virtual void AddHelpSource(const std::shared_ptr<IHelpLensHandler>& pProvider) = 0;

protected:
    virtual ~IHelpIndexBar() = default;
};

class CHelpLensManager : public IHelpLensManager, public QM::Base::ITimerHandler
{
public:
    // Registers the eight built-in providers: PHP, HTML, MySQL, JavaScript, Node.js, the
    // browser's objects, CSS, SCSS.
    explicit CHelpLensManager(QM::SDK::IApplication* pApp);
    ~CHelpLensManager() override;
    CHelpLensManager(const CHelpLensManager&) = delete;
    CHelpLensManager& operator=(const CHelpLensManager&) = delete;

    void AddHandler(std::shared_ptr<IHelpLensHandler> pHandler) override;

    // Once the frame has loaded: keeps the bars and lists the providers' settings. The loader
    // starts now when an index bar is given that wants its rows at once, else once an index is
    // wanted: the eight built-in indexes hold some 15 MB of tables, which a start that searches
    // nothing and never shows the index bar never reads. A second call does nothing.
    void Start(QM::SDK::IApplication* pApp, IHelpIndexBar* pIndexBar, CHelpLensCtrl* pPane,
               bool bIndexBarNow = true);
    // A text view's caret restarts the countdown; its end stops it. A view alone reads no index:
    // the search at the end of the countdown reads those of its caret's language.
    void WatchView(QM::SDK::IView* pView);
    // Every index is read (once the frame has loaded, off the user-interface thread) from now
    // on; what the index bar asks for when it is first shown.
    void WantIndexes();

    // ITimerHandler: one search per pause of the caret.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 500; }
    std::wstring GetName() override { return L"HelpLensManager"; }

    // The pane gets the pages of the symbol at the caret; on any fault it keeps what it showed.
    // When a provider of the caret's language is still to be read, the pane gets what the others
    // found now and the whole answer once it has been read.
    void UpdateHelp();
    // F1: one page opens, several are offered, none does nothing. Raises what the search
    // raises before the providers are asked (no edit view, no parser document). When a provider
    // of the caret's language is still to be read, that is done once it has been read.
    void ShowContextHelp();
    // The selection's text, else the word at the caret (with the area's extra word characters,
    // '-' in CSS); empty on any fault and in virtual space.
    std::wstring GetSymbolAtCaret();
    // The search both use: pass 1 asks, inside a call's arguments, the providers whose title
    // names a preparsed library; pass 2, when that found nothing, every current provider. The
    // current providers not yet read are read from now on (the pages are those of the others).
    std::vector<SHelpPage> FindPages();

    const std::vector<std::shared_ptr<IHelpLensHandler>>& GetProviders() const { return m_aProviders; }
    bool IsSearchable(const IHelpLensHandler* pProvider) const;
    bool IsLoading() const { return m_pLoader != nullptr; }
    // How many searches ran (the pane's and F1's).
    int GetSearchCount() const { return m_nSearches; }
    // Every index is wanted (WantIndexes, the index bar).
    bool IsWanted() const { return m_bWanted; }
    // Whether a search or the index bar has asked for this provider's index.
    bool IsAskedFor(const IHelpLensHandler* pProvider) const;
    // For tests: run on the loader thread before each provider is read.
    void SetBeforeLoadHook(std::function<void(IHelpLensHandler*)> fnHook) { m_fnBeforeLoad = std::move(fnHook); }
    // For tests and the F1 command: what is done with the pages F1 found (the choice by default).
    void SetPagesHandler(std::function<void(const std::vector<SHelpPage>&)> fnHandler)
    {
        m_fnPages = std::move(fnHandler);
    }

private:
    // Lists the settings of providers not yet listed; starts a loader pass over the providers
    // asked for and not yet read, unless one runs.
    void LoadPending();
    // FindPages; bUnread tells whether a current provider is still to be read. A search run
    // again for its unread providers is not counted once more.
    std::vector<SHelpPage> Search(bool bCounted, bool& bUnread);
    void ShowPaneTopics(bool bCounted);
    void DeliverContextHelp(bool bCounted);
    // On the user-interface thread: the provider's index was read (sError empty) or not.
    void OnProviderLoaded(std::size_t nIndex, const std::wstring& sError);
    void OnLoaderDone();
    void OnCaretMoved();
    void StopCountdown();

    QM::SDK::IApplication* m_pApp;
    IHelpIndexBar* m_pIndexBar = nullptr;
    CHelpLensCtrl* m_pPane = nullptr;
    QM::Base::ITimerController* m_pTimers = nullptr;
    std::vector<std::shared_ptr<IHelpLensHandler>> m_aProviders;
    // Per provider: 0 waiting, 1 given to the loader, 2 searchable.
    std::vector<int> m_aStates;
    // Per provider: its settings have joined the preferences.
    std::vector<bool> m_aListed;
    // Per provider: a search found it current before it was read.
    std::vector<bool> m_aAsked;
    // The pane's search, F1's: each met an unread provider and runs again once one is read.
    bool m_bPaneWaits = false;
    bool m_bContextWaits = false;
    bool m_bStarted = false;
    bool m_bWanted = false;
    std::unique_ptr<Win::CThread> m_pLoader;
    // What the loader's posts find: null once the manager has gone.
    std::shared_ptr<CHelpLensManager*> m_pSelf;
    std::function<void(IHelpLensHandler*)> m_fnBeforeLoad;
    std::function<void(const std::vector<SHelpPage>&)> m_fnPages;
    int m_nSearches = 0;
    bool m_bCounting = false;
    std::vector<boost::signals2::scoped_connection> m_aViewLinks;
    boost::signals2::scoped_connection m_frameGone;
};

} // namespace QM::DynHelp
