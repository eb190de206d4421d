#pragma once
// The page bridge: reads and changes the DOM of a web view's page through the layer's agent.
//
// The engine runs the page in another process and answers asynchronously, about a quarter of a
// millisecond a round trip, so one call per property would freeze the window on a page of
// thousands of elements. The bridge therefore queues every command that only changes the page in
// a batch and sends the batch with the next read: building a page element by element costs one
// round trip. A read waits for its answer in a nested event loop that excludes user input (paint
// and timers go on, input typed meanwhile is delivered after the wait), bounded by a time-out.
//
// Elements, nodes, style sheets and rules are integer handles that the agent maps to the live
// objects. Elements made through the bridge get handles at once, usable before the batch has
// run. Handles belong to one document generation: navigation and Write start a new one, and a
// caller holding a handle of an older generation must treat it as naming nothing (IsCurrent).
//
// The commands are the agent's generic DOM commands (see the engine module): create, textNode,
// attr, unattr, append, insert, remove, text, html, style, setstyle, setprop, sheet, rule, scroll,
// write, listen; and the reads echo, root, get, rel (the handle of a node-valued property),
// getattr, attrs, inline, computed, byTag, byId, children, nodes, parent, sourceIndex,
// bySourceIndex, rect, sheets, rules, tree. A handle of 0 names nothing, and as a parent names
// the document. User-interface thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

class QObject;

namespace Web
{

class CWebView;

// A value the agent answered (JSON's kinds).
struct SPageValue
{
    enum class EType
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object
    };
    EType eType = EType::Null;
    bool b = false;
    double n = 0;
    std::wstring s;
    std::vector<SPageValue> a;
    std::map<std::wstring, SPageValue> o;

    bool IsNull() const { return eType == EType::Null; }
    // The value as text (a number without a fraction as an integer); empty for null.
    std::wstring AsString() const;
    long long AsInt() const;
    bool AsBool() const;
    // The member of an object; null for a missing one or another kind.
    const SPageValue& operator[](const std::wstring& sKey) const;
};

// A read that got no usable answer: a time-out, an agent error, no engine, or a read asked for
// while another waits.
class CPageBridgeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CPageBridge
{
public:
    using Handle = long long;
    using Arg = std::variant<std::nullptr_t, bool, long long, double, std::wstring>;
    // A DOM event the agent reported: its type ("click", "dblclick", "mouseover") and the
    // handle of its target.
    using EventFn = std::function<void(const std::wstring& sType, Handle hTarget)>;

    static constexpr int kDefaultTimeoutMs = 2000;

    explicit CPageBridge(CWebView& view);
    ~CPageBridge();
    CPageBridge(const CPageBridge&) = delete;
    CPageBridge& operator=(const CPageBridge&) = delete;

    unsigned GetGeneration() const { return m_nGeneration; }
    bool IsCurrent(unsigned nGeneration) const { return nGeneration == m_nGeneration; }
    // A new document begins (navigation): older handles name nothing, and commands still queued
    // for the old document are dropped.
    void OnNewDocument();

    // Queues a command that only changes the page.
    void Queue(const std::wstring& sCommand, std::vector<Arg> args = {});
    // Queues the creation of an element and answers its handle at once.
    Handle Create(const std::wstring& sTag);
    Handle CreateTextNode(const std::wstring& sText);
    // Replaces the document with the markup (document.open, write, close) and starts a new
    // generation; the keyboard focus stays where it was.
    void Write(const std::wstring& sHtml);
    // Sends what is queued without waiting for it. During a wait it is sent after the wait.
    void Flush();
    // Sends what is queued with the read and waits for the read's value. Throws
    // CPageBridgeError on a time-out, an error of the agent in this batch or an earlier flushed
    // one, with no engine, and when another read is waiting (there are no nested waits).
    SPageValue Read(const std::wstring& sCommand, std::vector<Arg> args = {});

    bool IsWaiting() const { return m_bWaiting; }
    void SetTimeout(int nMs) { m_nTimeoutMs = nMs; }
    int GetTimeout() const { return m_nTimeoutMs; }
    std::size_t GetQueuedCount() const { return m_nQueued; }
    // Batches sent to the agent, and the commands in them, since the bridge was made.
    std::uint64_t GetRoundTrips() const { return m_nRoundTrips; }
    std::uint64_t GetCommandsSent() const { return m_nCommandsSent; }

    // Listens for a DOM event type on the document (once per type and document). Events come
    // from the event loop, never inside a wait.
    void Listen(const std::wstring& sType);
    void SetEventHandler(EventFn fn) { m_fnEvent = std::move(fn); }
    // An agent report of kind "domevent" (the view hands it over).
    void OnAgentEvent(const std::wstring& sData);

private:
    struct SAnswer;
    std::wstring TakeBatchScript();
    void Append(const std::wstring& sCommand, const std::vector<Arg>& args);
    void Send(const std::shared_ptr<SAnswer>& pAnswer);
    void AfterWait();
    void Deliver();

    CWebView& m_view;
    std::unique_ptr<QObject> m_pContext; // owns the posted calls; they die with the bridge
    std::shared_ptr<std::wstring> m_pFlushError;
    std::wstring m_sBatch; // the queued commands as JSON text, comma-separated
    std::size_t m_nQueued = 0;
    bool m_bBatchWrites = false; // the batch replaces the document
    std::vector<std::pair<std::wstring, Handle>> m_aEvents;
    EventFn m_fnEvent;
    Handle m_nNextHandle = 1;
    unsigned m_nGeneration = 1;
    int m_nTimeoutMs = kDefaultTimeoutMs;
    std::uint64_t m_nRoundTrips = 0;
    std::uint64_t m_nCommandsSent = 0;
    bool m_bWaiting = false;
    bool m_bFlushAfterWait = false;
    bool m_bDeliverPosted = false;
};

} // namespace Web
