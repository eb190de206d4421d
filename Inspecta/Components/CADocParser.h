#pragma once
// Checking one open PHP, HTML or CSS document while the user edits it. Three seconds after the
// last change, the window's thread notes the document's lines and clears the file's old rows from
// the "Errors" bar; a thread of its own then copies the noted text and parses it in a parser
// document of its own, made with only the lexer and the markup and style sheet trees, since that
// is all the checkers read. The checkers post what they find. The editor's parser document is
// never touched by a check.
//
// Everything here runs on the user-interface thread but the check itself. A check keeps the
// driver alive (a reference of its own) until its end has been handed back to the
// user-interface thread, where that reference is let go: the driver is always destroyed there,
// also when its document closed during the check.

#include "Interface/Base/ITimer.h"
#include "Interface/Editor/IDocBuffer.h"

#include <boost/signals2/trackable.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Win
{
class CThread;
}

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace QM::SyntaxParser
{
class CSimpleReader;
class IParser;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace QM::Inspecta
{

class CCADocManager;
struct SCACheckCounts;
class CCssSyntaxChecker;
class CHtmlSyntaxChecker;
class CPhpSyntaxParser;

class CCADocParser : public QM::Base::ITimerHandler, public boost::signals2::trackable
{
public:
    // The check's countdown after the last change, in milliseconds.
    static constexpr Win::UINT kDelayMs = 3000;
    // Checks that run at once; a countdown that ends beyond them starts again.
    static constexpr int kMaxRunning = 4;

    // User-interface thread, for a parser document attached to its host.
    CCADocParser(CCADocManager& manager, const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);
    ~CCADocParser() override;
    CCADocParser(const CCADocParser&) = delete;
    CCADocParser& operator=(const CCADocParser&) = delete;

    // The manager's own reference, which posted calls find the driver through.
    void SetSelf(const std::shared_ptr<CCADocParser>& pSelf) { m_wSelf = pSelf; }

    // ITimerHandler: a check starts.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return kDelayMs; }
    std::wstring GetName() override { return L"CCADocParser"; }

    // The document's text changed: the countdown starts again.
    void OnTextChanged(QM::Editor::IDocBuffer::IChangeContext* pContext);
    // The host document is closing: no countdown any more; a running check ends on its own.
    void OnDocumentClosed();
    // Asks a running check to stop and waits for it at most that long; true when none runs now.
    // The check looks at the request between the tokens its parse reads, the regions the parse
    // hands to its semantic parsers and the nodes its checkers walk, so that it ends within
    // moments of it.
    bool StopCheck(unsigned nTimeoutMs);
    // Asks a running check to stop without waiting for it.
    void AskStop();
    // Whether the check was asked to stop. Any thread.
    bool IsStopAsked() const { return m_bStopAsked.load(std::memory_order_acquire); }
    // Throws QM::SyntaxParser::CParseStopped, as the parse itself does, once the check was asked
    // to stop: the checkers' walks look between nodes. Check thread.
    void LookAtStop() const;

    // The path the running or last check reports under; empty once the document has closed (its
    // findings then go nowhere). Any thread.
    std::wstring GetFilePath() const;

    QM::SDK::IDocument* GetHost() const { return m_pHost; }
    // Whether the driver can check at all: a private document was made for it.
    bool CanCheck() const { return m_pPrivate != nullptr; }
    // The private document the checks parse; null when the driver cannot check. Its parsed
    // signal comes on the check thread.
    QM::SyntaxParser::ISynxDocument* GetPrivateDocument() const { return m_pPrivate.get(); }
    // The private document's PHP statement checker; null for other documents.
    CPhpSyntaxParser* GetPhpChecker() const { return m_pPhpChecker.get(); }
    bool IsBusy() const { return m_bBusy.load(std::memory_order_acquire); }
    // Checks whose end has been handed back to the user-interface thread.
    int GetCheckCount() const { return m_nChecks; }
    // Called on the check's thread before it reads the text it took (a test holds the check
    // there while the user goes on typing). User-interface thread, while no check runs.
    void SetBeforeRead(std::function<void()> fnBeforeRead) { m_fnBeforeRead = std::move(fnBeforeRead); }


private:
    QM::Base::ITimerController* Timers() const;
    QM::Editor::IDocBuffer* HostBuffer() const;
    // The check thread's body: the reader takes the snapshot's text (copied and split into lines
    // there, off the user-interface thread) and the private document parses it.
    void RunCheck(std::shared_ptr<QM::Editor::ITextSnapshot> pText);
    // On the user-interface thread after a check's end: the thread is joined and, unless a newer
    // check runs, the check's reference to the driver is let go.
    void OnCheckEnded();

    CCADocManager& m_manager;
    std::shared_ptr<SCACheckCounts> m_pCounts;
    QM::SDK::IApplication* m_pApp;
    QM::SDK::IDocument* m_pHost;
    std::weak_ptr<QM::SyntaxParser::ISynxDocument> m_pDocument;
    std::shared_ptr<QM::SyntaxParser::CSimpleReader> m_pReader;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> m_pPrivate;
    // The private document's parser, which looks at m_bStopAsked while it parses.
    std::shared_ptr<QM::SyntaxParser::IParser> m_pPrivateParser;
    // PHP documents only.
    std::unique_ptr<CPhpSyntaxParser> m_pPhpChecker;
    std::unique_ptr<CHtmlSyntaxChecker> m_pHtmlChecker;
    std::unique_ptr<CCssSyntaxChecker> m_pCssChecker;
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bClosed{false};
    std::atomic<bool> m_bStopAsked{false};
    std::weak_ptr<CCADocParser> m_wSelf;
    std::shared_ptr<CCADocParser> m_pKeepAlive;
    std::unique_ptr<Win::CThread> m_pThread;
    // Written on the user-interface thread while no check runs; read by the check.
    std::wstring m_sFilePath;
    std::function<void()> m_fnBeforeRead;
    int m_nChecks = 0;
};

} // namespace QM::Inspecta
