#pragma once
// What the engine module (libqmpl_webengine.so, on Qt WebEngine and Qt WebChannel) offers the
// web layer. The module is opened when the first web view is made: a program that merely links
// the engine starts later and takes more memory, and most sessions never show a page.

#include "Win/Types.h"

#include <functional>
#include <string>

class QWidget;

namespace Web::Engine
{

// The engine's reports, on the user-interface thread.
class IEvents
{
public:
    // A request to load sUrl in the top-level page (bMainFrame) or a frame; false refuses it
    // and the page stays as it was. bUser: the page asked for it (a link, a script, a form).
    virtual bool OnNavigationRequest(const std::wstring& sUrl, bool bMainFrame, bool bUser) = 0;
    virtual void OnLoadStarted() = 0;
    virtual void OnLoadProgress(int nPercent) = 0;
    virtual void OnLoadFinished(bool bOk) = 0;
    // The HTTP status of the top-level page's answer as its load ends (before OnLoadFinished);
    // 0 when it came by no HTTP (a file, the engine's own page).
    virtual void OnHttpStatus(int nStatus) = 0;
    virtual void OnUrlChanged(const std::wstring& sUrl) = 0;
    virtual void OnLinkHovered(const std::wstring& sUrl) = 0;
    virtual void OnHistoryChanged(bool bCanGoBack, bool bCanGoForward) = 0;
    // pt in screen coordinates; true shows the engine's own menu.
    virtual bool OnContextMenu(Win::POINT pt) = 0;
    // A report of the page's agent: its kind and its data (JSON text).
    virtual void OnAgentReport(const std::wstring& sKind, const std::wstring& sData) = 0;

protected:
    virtual ~IEvents() = default;
};

// One engine view with its page, inside the widget it was made in (which it fills).
class IView
{
public:
    virtual ~IView() = default;
    // bBypassCache: nothing is read from the cache (a reload of the page on show does the same).
    virtual void Load(const std::wstring& sUrl, bool bBypassCache) = 0;
    // Shows the markup as a page whose address, and so whose origin, is sBaseUrl. The engine asks
    // for it as a navigation to a "data:" address the page itself did not ask for.
    virtual void LoadHtml(const std::wstring& sHtml, const std::wstring& sBaseUrl) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Reload(bool bBypassCache) = 0;
    virtual void Stop() = 0;
    virtual std::wstring GetUrl() = 0;
    virtual bool CanGoBack() = 0;
    virtual bool CanGoForward() = 0;
    virtual void SetScriptsEnabled(bool bEnabled) = 0;
    virtual bool AreScriptsEnabled() = 0;
    // On, the page loads nothing but local content (files, "data:" addresses): every other
    // request of the page, its pictures and frames too, is refused before it leaves.
    virtual void SetLocalOnly(bool bLocalOnly) = 0;
    // Runs a script in the agent's world (bAgentWorld) or the page's own; the callback gets the
    // result as text (a string as it is, anything else as JSON) once the page answered.
    virtual void RunScript(const std::wstring& sScript, bool bAgentWorld,
                           std::function<void(const std::wstring&)> fnResult) = 0;
    // The page's input widget has the keyboard focus.
    virtual bool HasPageFocus() = 0;
    virtual void FocusPage() = 0;
    // The widget that takes the page's input.
    virtual QWidget* GetFocusWidget() = 0;
};

using CreateViewFn = IView*(QWidget* pParent, IEvents* pEvents);
inline constexpr const char* kCreateView = "QmplCreateWebView";
// Beside the layer's own library.
inline constexpr const wchar_t* kModuleName = L"libqmpl_webengine.so";

} // namespace Web::Engine
