#pragma once
// The TODO handlers: each parser document of PHP, JavaScript or HTML carries
// one, a live consumer of its parser's regions that collects the task markers
// of the comments on every full parse. Between full parses (while the user
// types) the list is rebuilt from the parser's stored regions once typing
// pauses, so that a task typed or deleted reaches the TODO list without the
// file being reopened.

#include "Interface/Base/ITimer.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ITodoHandler.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class IParser;
class IReader;

// The marker a comment's text holds, if any: "todo" at its start (not followed by a word
// character) or "@todo" anywhere, up to the first line feed. nColumn and nLine are where the
// text begins; the mark's position is that of its first character. Characters XML cannot carry
// (control characters other than tab, line feed and carriage return) are left out of its text.
std::optional<STodoMark> FindTodoMark(std::wstring_view sText, int nColumn, int nLine);

class CScriptTodoHandler : public ITodoHandler, public IStateRegionHandler, public QM::Base::ITimerHandler
{
public:
    // The pause in typing after which an edited document's list is rebuilt.
    static constexpr int kPauseMs = 1000;

    // pApp gives the timer of the pause; without one (a file's document made for the code model,
    // which is never attached to a host) the list follows full parses only.
    CScriptTodoHandler(CDefRegions* pRegions, QM::SDK::IApplication* pApp);
    ~CScriptTodoHandler() override;
    CScriptTodoHandler(const CScriptTodoHandler&) = delete;
    CScriptTodoHandler& operator=(const CScriptTodoHandler&) = delete;

    // ITodoHandler.
    void InitComponent(ISynxDocument* pDocument) override;
    std::vector<STodoMark> GetTodoList() override { return m_aMarks; }
    std::wstring GetFileName() override;

    // IStateRegionHandler: a full run rebuilds the list; an edit only arms the pause.
    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CScriptTodoHandler"; }

    // ITimerHandler: the pause after an edit ended; the list is rebuilt from the stored regions.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return kPauseMs; }
    std::wstring GetName() override { return L"CScriptTodoHandler"; }

    // Rebuilds the list from the parser's stored regions now (what the pause runs).
    void Rebuild();

protected:
    // The region's text, valid until the next call; empty without a reader.
    std::wstring_view TextOf(const SStateRegion& region);
    // Appends the mark the text holds, if any (the text begins at column x of line y).
    void Collect(std::wstring_view sText, int x, int y);
    // Whether the run under way is one this handler accepted (a full one, or the stored regions).
    bool IsCollecting() const { return m_bCollecting; }

    CDefRegions* m_pRegions;

private:
    void StopTimer() noexcept;

    std::vector<STodoMark> m_aMarks;
    std::vector<STodoMark> m_aBuilt;
    std::shared_ptr<IReader> m_pReader;
    CRegionText m_text;
    std::shared_ptr<IParser> m_pParser;
    ISynxDocument* m_pDocument = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    bool m_bReported = false;
    bool m_bTimer = false;
    bool m_bCollecting = false;
    // The host's buffer, which the document's reader reads, goes with the host: the pause and the
    // reader are let go then, though the document itself may live on a little longer.
    boost::signals2::scoped_connection m_hostClosing;
};

// PHP documents: the content of PHP line comments and of PHPDoc comments.
class CPhpTodoHandler : public CScriptTodoHandler
{
public:
    using CScriptTodoHandler::CScriptTodoHandler;
    bool IsTodoRegion(ISynRegion* pRegion) override;
    // Line and block comments share their content region: the opener before it tells them
    // apart. A PHPDoc tag's "@" is a region of its own, joined again to the text after it.
    bool OnRegion(const SStateRegion& region) override;
    // The three kinds OnRegion reads.
    int ReadsOnlyKinds(const ISynRegion* (&aKinds)[kFewKinds]) override;

private:
    bool m_bLineComment = false;
};

// JavaScript and HTML documents: the content of JavaScript comments. In a PHP page the PHP
// handler gives the file's list, and this one stays idle.
class CJSTodoHandler : public CScriptTodoHandler
{
public:
    using CScriptTodoHandler::CScriptTodoHandler;
    void InitComponent(ISynxDocument* pDocument) override;
    bool IsTodoRegion(ISynRegion* pRegion) override;
};

} // namespace QM::SyntaxParser
