#pragma once
// The code analyzer's store of findings: for every file path the records the last checks
// produced. Check threads hand their findings over by posting them to the "Errors" bar's
// window; the bar gives each message back here on the user-interface thread, where the map
// changes and the signals fire, so that the bar (which listens) only ever runs there. The
// debugger's margin asks HasErrorAt, the code model asks for the error ranges of a text range,
// and any thread may ask: the map is behind one recursive lock, held while the signals fire,
// so a listener may call back in.

#include "Interface/Inspecta/ICAComponent.h"
#include "Win/Gui/Messages.h"
#include "Win/Sync.h"
#include "Win/Types.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
struct SErrorRange;
}

namespace QM::Inspecta
{

// The analyzer's window messages, to the "Errors" bar's window. Their numbers are fixed.
// wParam: a heap SCAPostedErrors the receiver frees.
constexpr Win::UINT WM_CA_ADD_ERRORS = 851;
// A project check ended; no payload.
constexpr Win::UINT WM_CA_PROJECT_CHECKED = 852;
// wParam: a heap std::wstring, the path, that the receiver frees.
constexpr Win::UINT WM_CA_REMOVE_ERRORS = 853;

// What WM_CA_ADD_ERRORS carries: copies of the path and of the findings.
struct SCAPostedErrors
{
    std::wstring sFile;
    std::vector<SCAError> aErrors;
};

class CCAErrorsManager : public IErrorsManager
{
public:
    CCAErrorsManager() = default;
    ~CCAErrorsManager() override;
    CCAErrorsManager(const CCAErrorsManager&) = delete;
    CCAErrorsManager& operator=(const CCAErrorsManager&) = delete;

    // The findings just added for a file (only those).
    boost::signals2::signal<void(const std::wstring& sFile, const std::vector<SCAError>& aErrors)>
        sigErrorsAdded;
    // The file's findings are about to go.
    boost::signals2::signal<void(const std::wstring& sFile)> sigErrorsRemoved;

    // Once, from the component's initialisation: the error icon (not owned) and the code
    // structure's error-range query. CCriticalError "Can't find component IParserComponent"
    // without the parser library.
    void AttachServices(QM::SDK::IApplication* pApp, Win::HICON hIcon);

    // The bar's window, the one target of the posts, from its creation to its destruction. On
    // detaching, what is still queued for the window is freed: from then on a post frees its
    // copy at once, so a check that ends during shut-down neither leaks nor reaches a window
    // that is gone.
    void AttachWindow(Win::HWND hWnd);
    void DetachWindow(Win::HWND hWnd);

    // Any thread: posts copies of both to the bar's window. An empty path or list posts nothing;
    // without the window, or when the post fails, the copies are freed here.
    void PostFileErrors(const std::wstring& sFile, const std::vector<SCAError>& aErrors);
    // Any thread: posts a copy of the path, whose findings the bar's window then removes.
    void PostRemoveFileErrors(const std::wstring& sFile);
    // Any thread: a project check has ended (the bar comes forward when it has rows).
    void PostProjectChecked();

    // User-interface thread, for WM_CA_ADD_ERRORS: frees the block, appends its findings to the
    // file's and fires sigErrorsAdded with them.
    void AddFileErrors(SCAPostedErrors* pBlock);
    // For WM_CA_REMOVE_ERRORS: RemoveFileErrors, then frees the path.
    void RemovePostedFileErrors(std::wstring* pFile);
    // sigErrorsRemoved, the file's findings become these, sigErrorsAdded; the file's views are
    // repainted when it had findings or has some now.
    void SetFileErrors(const std::wstring& sFile, const std::vector<SCAError>& aErrors);
    // aOut becomes a copy of the file's findings; left as it was for a file without any.
    void GetFileErrors(const std::wstring& sFile, std::vector<SCAError>& aOut);
    // sigErrorsRemoved (for a file without findings too), then the file's findings go; its views
    // are repainted when it had some.
    void RemoveFileErrors(const std::wstring& sFile);

    // IErrorsManager. A finding counts on its first line only. The path compares exactly.
    bool HasErrorAt(const std::wstring& sFile, int nLine) override;
    Win::HICON GetErrorIcon() override { return m_hIcon; }

    // The code structure's query: appends the parts of the file's findings that fall in the
    // range, keeping what aOut held.
    void CollectErrorRanges(const std::wstring& sFile, const QM::SyntaxParser::SErrorRange& range,
                            std::vector<QM::SyntaxParser::SErrorRange>& aOut);

    // The message of the record's code, translated; "Udefined error" for a code it does not know.
    static std::wstring GetErrorText(const SCAError& error);

    // The blocks and paths this manager posted that are not yet freed.
    int GetPostedCount() const { return m_nPosted.load(); }

private:
    bool Post(Win::UINT nMessage, Win::WPARAM wParam);
    void FreeBlock(SCAPostedErrors* pBlock);
    void FreePath(std::wstring* pFile);

    Win::CCriticalSection m_lock;
    std::map<std::wstring, std::vector<SCAError>> m_errors;
    Win::HICON m_hIcon = nullptr;
    // "The bar's window exists" as both the check threads and the window's own thread see it:
    // a post is made under the lock that detaching takes before it empties the queue.
    std::mutex m_postLock;
    Win::HWND m_hPostTarget = nullptr;
    std::atomic<int> m_nPosted{0};
    boost::signals2::scoped_connection m_rangeConnection;
    // Repaints the open file's views, whose margins and marked ranges show its errors. Only for a
    // file that had errors or gets some: every check clears the file's errors before it adds its
    // own, and repainting a file without any (a large one's whole view) would cost for nothing.
    void RepaintViews(const std::wstring& sFile) const;
    bool HasFindings(const std::wstring& sFile) const;

    std::function<void(const std::wstring&)> m_repaintViews;
};

} // namespace QM::Inspecta
