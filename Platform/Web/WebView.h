#pragma once
// The web layer's view: a window (a view of the class library's document/view classes) that
// hosts the engine's view and page. The engine is opened the first time a web view's window is
// made. Its events reach the overridable handlers below; their defaults accept every request and
// ignore the rest.
//
// The page's own scripts run in the page's main world. The layer's agent, a small script, runs
// in a world of its own, with the web channel bound to that world: page scripts can reach
// neither. The agent reports the page's scroll geometry (OnAgentReport, kind "scroll").
// User-interface thread only.

#include "Win/Gui/DocView.h"

#include <functional>
#include <memory>
#include <string>

namespace Web
{

namespace Engine
{
class IView;
}
class CPageBridge;

class CWebView : public Win::CView
{
public:
    CWebView();
    ~CWebView() override;

    // Makes the window and the engine's view in it. False when the window cannot be made; a
    // window whose engine cannot start is made, shows nothing and answers GetEngineError.
    bool Create(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rect,
                Win::DWORD dwStyle = Win::WS_CHILD | Win::WS_VISIBLE, const std::wstring& sText = {},
                Win::DWORD dwExStyle = 0) override;
    bool HasEngine() const { return m_pEngine != nullptr; }
    // Why the engine did not start; empty while it runs or has not been asked for.
    static std::string GetEngineError();
    // A line for the program's log about how the engine was started (the sandbox is off for a
    // process that runs as root, where none can start); empty when there is nothing to say.
    static std::string GetEngineStartNote();

    // Navigation; nothing before the window exists.
    void Navigate(const std::wstring& sUrl, bool bBypassCache);
    void GoBack();
    void GoForward();
    void Reload(bool bBypassCache = false);
    void Stop();
    // Shows the markup as a page whose address is sBaseUrl (its origin is that address's).
    void LoadHtml(const std::wstring& sHtml, const std::wstring& sBaseUrl);
    std::wstring GetLocationUrl() const;
    bool CanGoBack() const;
    bool CanGoForward() const;
    bool IsLoading() const { return m_bLoading; }
    // The HTTP status of the page on show (200, 404, 500, ...); 0 when it came by no HTTP or
    // while it loads.
    int GetHttpStatus() const { return m_nHttpStatus; }

    // The page's settings: its own scripts on or off (the agent runs either way).
    void SetScriptsEnabled(bool bEnabled);
    bool AreScriptsEnabled() const;
    // On, the page loads nothing but local content: no request of it (a picture, a frame, a
    // style sheet) reaches the network. For a page made of outside text shown from a file.
    void SetLocalOnly(bool bLocalOnly);

    // Runs a script in the agent's world; the callback (when given) gets the result as text.
    void RunAgentScript(const std::wstring& sScript, std::function<void(const std::wstring&)> fnResult = {});
    // Asks the agent for its scroll report at once (OnAgentReport, kind "scroll"), without the
    // pause that paces its own reports: a hidden page's timers may not run for a long while, and
    // a place saved from an old report would be lost.
    void RequestAgentReport();
    // Runs a script in the page's own world, as the page's scripts run.
    void RunPageScript(const std::wstring& sScript, std::function<void(const std::wstring&)> fnResult = {});

    // The bridge to the page's DOM (made with the view; see Web/PageBridge.h).
    CPageBridge& GetPageBridge() { return *m_pBridge; }
    // For holders that may outlive the view: expires with it.
    std::weak_ptr<CPageBridge> GetPageBridgeRef() const { return m_pBridge; }

    // The page's input widget has the keyboard focus.
    bool HasPageFocus() const;
    void FocusPage();

protected:
    // A request to load sUrl in the top-level page or a frame: false refuses it and the page stays
    // as it was. bUser: the page itself asked (a link, a form, a script, a redirect).
    virtual bool OnNavigationRequest(const std::wstring& /*sUrl*/, bool /*bMainFrame*/, bool /*bUser*/) { return true; }
    virtual void OnLoadStarted() {}
    virtual void OnLoadProgress(int /*nPercent*/) {}
    // The top-level page finished loading, with success or not.
    virtual void OnLoadFinished(bool /*bOk*/) {}
    // The HTTP status of the top-level page's answer, as its load ends (GetHttpStatus).
    virtual void OnHttpStatus(int /*nStatus*/) {}
    virtual void OnUrlChanged(const std::wstring& /*sUrl*/) {}
    // The link under the mouse; empty when it leaves the link.
    virtual void OnLinkHovered(const std::wstring& /*sUrl*/) {}
    virtual void OnHistoryChanged(bool /*bCanGoBack*/, bool /*bCanGoForward*/) {}
    // pt in screen coordinates; true shows the engine's own menu.
    virtual bool OnContextMenuRequest(Win::POINT /*pt*/) { return true; }
    virtual void OnAgentReport(const std::wstring& /*sKind*/, const std::wstring& /*sData*/) {}

    void OnDestroy() override;

private:
    class CEvents;
    friend class CEvents;
    std::unique_ptr<CEvents> m_pEvents;
    std::unique_ptr<Engine::IView> m_pEngine;
    std::shared_ptr<CPageBridge> m_pBridge;
    bool m_bLoading = false;
    int m_nHttpStatus = 0;
    bool m_bScriptsEnabled = true;
    bool m_bLocalOnly = false;
};

// The address the engine loads for a text: a path becomes a file address, an address stays as
// it is, written the way the engine reports it back.
std::wstring NormalizeUrl(const std::wstring& sText);

// The process's private temporary folder (mode 0700, made at the first call, removed with what
// is left in it when the process ends). Throws Win::CSystemError when it cannot be made.
std::wstring GetPrivateTempFolder();
// Writes the bytes into a new file of the private temporary folder with a name nobody else can
// take first (sPrefix, random characters, sSuffix) and answers its path. Throws
// Win::CSystemError; a file that cannot be written whole is removed.
std::wstring WriteUniqueTempFile(const std::wstring& sPrefix, const std::wstring& sSuffix, const std::string& sBytes);

} // namespace Web
