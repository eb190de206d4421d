#pragma once
// The page bridge: reads and changes the DOM of a web view's page through the layer's agent.
//
// The engine runs the page in another process and answers asynchronously, about a quarter of a
// millisecond a round trip, so one call per property would freeze the window on a page of
// thousands of elements. The bridge therefore queues every command that only changes the page in
// a batch and sends the batch with the next read: building a page element by element costs one
// round trip. A read waits for its answer in the layer's bounded wait (Win::CBoundedWait: paint
// and timers go on, input typed meanwhile is delivered after the wait), bounded by a time-out.
// That wait is the one a server statement waits in too, and waits never nest: a read asked for
// while any wait runs is refused before anything is sent.
//
// Elements, nodes, style sheets and rules are integer handles that the agent maps to the live
// objects. Elements made through the bridge get handles at once, usable before the batch has
// run. Handles belong to one document generation: navigation and Write start a new one, and a
// caller holding a handle of an older generation must treat it as naming nothing (IsCurrent).
//
// The bridge answers some reads without asking the page: the facts its own commands made (the tag
// of an element it created, the attributes it set, the parent it put a node into; see Knows*),
// and those the page answered before in the same document (an element's tag name, class and id,
// its parent element), as long as no command of its own may have changed them.
//
// Reads that do not depend on each other's answers go in one script run (ReadEach): each round
// trip holds the window's thread for the engine's answer.
//
// A page written for a source document gets that document's address as its own (SetSourceUrl):
// before the first Write for it the bridge loads an empty page with that address, since only a
// page whose origin is a file's may read the rules of the style sheets it links from files.
//
// The commands are the agent's generic DOM commands (see the engine module): create, textNode,
// attr, unattr, append, adopt (an append that a refusing parent passes on to its parent), make
// and textIn (a create or textNode, the element's attributes and style, and an adopt in one), insert,
// remove, text, html, style, setstyle, setprop, sheet, rule, scroll, frame (the inspector's frame
// placed around an element where the page lays it out, and the page scrolled to it, without a
// read), write, roots (the written document's root, head and body bound to the handles given),
// listen (of the
// document, or of the window), placeSheet, noWheelZoom (of a document), holdRender (the
// written document shows nothing, and is not laid out, until the sheets it links have loaded, a
// read of its layout comes (get, computed, rect), a frame is placed or it scrolls, or the milliseconds given are up:
// the engine waits for no sheet a script links before its first layout);
// and the reads echo, root, get, rel (the handle of a node-valued property), getattr, attrs,
// inline, computed, byTag, byId (in the document, or in a frame's document), byName, frameDoc
// (the document of a frame of the page, by the frame's name), listenOn (a listener on one node:
// its events are reported with the node as their target), children, nodes, parent, sourceIndex,
// bySourceIndex, rect, frameOf (where frame puts the frame for given rectangles), sheets, rules, ruleSnapshot (a sheet's rules with their selector and style texts), settle, tree, built (the
// document-order indices of a list of elements, the children adopt passed on, the sheets still
// loading, and the recorded rule edits put back, at once or in the settle report once the sheets
// have loaded) and reapply (recorded rule edits, by sheet address and selector). The command data
// sets a text node's text. A handle of 0 names nothing, and as a parent
// (or a document) names the page's document. User-interface thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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
// while a wait runs (another read's, or a server statement's).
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
    // The empty page's load waits at least this long: the first one of a view starts the engine's
    // page process, which on a busy machine takes longer than any read, and a build that gave up
    // there would leave the inspector's page empty.
    static constexpr int kBaseLoadTimeoutMs = 10000;
    // How often events held back by another part's wait are offered again.
    static constexpr int kForeignWaitPollMs = 20;
    // Events reach their handler from a timer this late: after the posted calls of the round
    // they came in, among them the engine's own.
    static constexpr int kDeliverAfterMs = 1;

    explicit CPageBridge(CWebView& view);
    ~CPageBridge();
    CPageBridge(const CPageBridge&) = delete;
    CPageBridge& operator=(const CPageBridge&) = delete;

    // The document's generation: counted over every bridge of the program, so that no two
    // documents, of one bridge or of two, ever share one (a bridge may be made at the address
    // of one gone before it, and its documents are known by address and generation).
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
    // An element's name and value pairs, set in order.
    using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;
    // Queues, in one command, the creation of an element with its attributes and (unless null)
    // its inline style, put into the parent as adopt puts a child; answers its handle at once.
    // A page built node by node sends half the commands so.
    Handle CreateIn(Handle hParent, const std::wstring& sTag, const Attributes& attributes,
                    const std::wstring* pStyle = nullptr);
    // Queues the creation of a text node put into the parent as adopt puts a child.
    Handle CreateTextIn(Handle hParent, const std::wstring& sText);
    // Queues the binding of the written document's root, head and body to handles of this side
    // and answers them at once, as Create does: commands on them may follow in the same batch.
    std::array<Handle, 3> BindRoots();
    // Replaces the document with the markup (document.open, write, close) and starts a new
    // generation; the keyboard focus stays where it was. Before the first write for the source
    // document, its empty page is loaded and waited for as a read waits (for at least
    // kBaseLoadTimeoutMs): throws CPageBridgeError when that page does not load (a time-out, no
    // engine, another wait).
    void Write(const std::wstring& sHtml);
    // The address (or the path) of the source document the written pages stand for, empty for
    // none: the next Write loads its empty page first, unless the page is that already.
    void SetSourceUrl(const std::wstring& sUrl);
    const std::wstring& GetSourceUrl() const { return m_sSourceUrl; }
    // Starts loading the source document's empty page now, without waiting, unless the page is
    // that already or is loading it: the engine's start and that load then go on while the caller
    // does other work, and the next Write waits only for what is left of it (or loads it anew
    // when another page came in between). Nothing without a source address or an engine.
    void PrepareBase();
    // The engine is loading the empty page of the source document: the view lets that
    // navigation through whatever it locks.
    bool IsLoadingBase() const { return m_bLoadingBase; }
    // The top-level page finished loading (the view hands it over).
    void OnLoadFinished(bool bOk);
    // Sends what is queued without waiting for it. During a wait it is sent after the wait.
    void Flush();
    // Sends what is queued with the read and waits for the read's value. Throws
    // CPageBridgeError on a time-out, an error of the agent in this batch or an earlier flushed
    // one, with no engine, and when any wait runs (there are no nested waits).
    SPageValue Read(const std::wstring& sCommand, std::vector<Arg> args = {});
    // One read of a ReadEach.
    struct SRead
    {
        std::wstring sCommand;
        std::vector<Arg> args;
    };
    // Sends what is queued with the reads, run in order in one script run, and waits for their
    // values, in the same order; one round trip however many. Throws as Read does (also when
    // only one of them fails). Nothing is sent for no reads.
    std::vector<SPageValue> ReadEach(const std::vector<SRead>& reads);

    // Waits, as a read waits, until the style sheets the page links have loaded or failed: a
    // linked sheet is among the document's sheets, with its rules, only then. False when some
    // were still loading at the time-out (what has loaded is there). Throws CPageBridgeError as
    // Read does.
    bool SettleSheets();
    // A serial for a wait on the sheets that a read of one's own begins in the agent (the
    // "built" read with recorded rule edits): the agent reports it with what it did once the
    // last linked sheet is done.
    long long NextSettleSerial() { return ++m_nSettleSerial; }
    // Waits, as a read waits, for the agent's report of that serial (at once when it came
    // already) and answers what the report carries; null at the time-out. Throws
    // CPageBridgeError when another wait runs.
    SPageValue WaitForSettled(long long nSerial);
    // The agent's report that the sheets are settled (the view hands it over).
    void OnSheetsSettled(const std::wstring& sData);

    // Queues the ask to be told once the page has been shown: its held document let go (see the
    // agent's holdRender) and its next frame made, so that the engine's first layout and paint
    // of it are done. fn runs then, from the event loop and outside any wait (a wait running
    // when the report comes ends first); at the latest nAtMostMs after the ask (a page that makes
    // no frame, hidden or gone); at once, from the loop, when the document goes before (a new
    // document or a write). Once each. A later ask lets an earlier one's fn run first.
    void WhenShown(std::function<void()> fn, int nAtMostMs = kShownAtMostMs);
    static constexpr int kShownAtMostMs = 1000;
    bool IsShownAwaited() const { return static_cast<bool>(m_fnShown); }
    // The agent's report that the page has been shown (the view hands it over).
    void OnShown();

    bool IsWaiting() const { return m_bWaiting; }
    void SetTimeout(int nMs) { m_nTimeoutMs = nMs; }
    int GetTimeout() const { return m_nTimeoutMs; }
    std::size_t GetQueuedCount() const { return m_nQueued; }
    // Batches sent to the agent, and the commands in them, since the bridge was made.
    std::uint64_t GetRoundTrips() const { return m_nRoundTrips; }
    std::uint64_t GetCommandsSent() const { return m_nCommandsSent; }

    // What the bridge's own commands made of the current document, and what the page answered
    // of it ("get" of tagName, className and id, "rel" of parentElement), without asking the
    // page. Each answers false when the bridge does not know: neither told, or a command changed
    // it in a way the bridge does not follow (an agent error forgets everything). The page's own
    // scripts are taken to leave these facts alone; the inspector's page runs none.
    // The tag name (upper case) of an element the bridge created.
    bool KnowsTag(Handle h, std::wstring& sTag) const;
    // The value of an attribute the bridge set, or of any attribute of an element it created
    // (an empty text for one it does not have).
    bool KnowsAttribute(Handle h, const std::wstring& sName, std::wstring& sValue) const;
    // The parent node the bridge appended or inserted the node into; 0 for a node it created or
    // took out and put nowhere, and for a node under the document itself.
    bool KnowsParent(Handle h, Handle& hParent) const;

    // Listens for a DOM event type on the document, or on the window (once per type and
    // document; the window's events have no target). Events come from the event loop, never
    // inside a wait.
    void Listen(const std::wstring& sType, bool bOnWindow = false);
    void SetEventHandler(EventFn fn) { m_fnEvent = std::move(fn); }
    // An agent report of kind "domevent" (the view hands it over).
    void OnAgentEvent(const std::wstring& sData);

private:
    struct SAnswer;
    // What is known of one object (see Knows*).
    struct SFacts
    {
        std::wstring sTag;
        // Lower-case names; no value: the attribute is known to be absent.
        std::map<std::wstring, std::optional<std::wstring>> attributes;
        bool bAllAttributes = false; // every attribute is in the map: one not there is absent
        bool bParentKnown = false;
        Handle hParent = 0;
    };
    // nFirstRead: the index in the batch of the first command whose value is answered (each
    // from there on), or npos for the last one's only.
    std::wstring TakeBatchScript(std::size_t nFirstRead);
    void Append(const std::wstring& sCommand, const std::vector<Arg>& args);
    // Appends the command to the batch; what it teaches the caller has learned.
    void AppendUnlearned(const std::wstring& sCommand, const std::vector<Arg>& args);
    void Learn(const std::wstring& sCommand, const std::vector<Arg>& args);
    // What the page's answer to a read tells of the document (see Knows*).
    void LearnAnswer(const SRead& read, const SPageValue& value);
    void Send(const std::shared_ptr<SAnswer>& pAnswer, std::size_t nFirstRead = std::wstring::npos);
    // Waits until the answer is done or the time is up (nTimeoutMs; below 0: the bridge's).
    void Wait(SAnswer& answer, int nTimeoutMs = -1);
    // Throws when a wait runs, the bridge's own or another part's (waits never nest).
    void RefuseNestedWait() const;
    void LoadBase();
    void StartBase();
    void AfterWait();
    void Deliver();
    // fn from the loop, kDeliverAfterMs on, once no wait runs.
    void RunShown(std::function<void()> fn, int nAfterMs);

    CWebView& m_view;
    std::unique_ptr<QObject> m_pContext; // owns the posted calls; they die with the bridge
    std::shared_ptr<std::wstring> m_pFlushError;
    std::wstring m_sBatch; // the queued commands as JSON text, comma-separated
    std::size_t m_nQueued = 0;
    bool m_bBatchWrites = false; // the batch replaces the document
    std::vector<std::pair<std::wstring, Handle>> m_aEvents;
    EventFn m_fnEvent;
    Handle m_nNextHandle = 1;
    unsigned m_nGeneration;
    int m_nTimeoutMs = kDefaultTimeoutMs;
    std::uint64_t m_nRoundTrips = 0;
    std::uint64_t m_nCommandsSent = 0;
    bool m_bWaiting = false;
    bool m_bFlushAfterWait = false;
    bool m_bDeliverPosted = false;
    std::unordered_map<Handle, SFacts> m_facts;
    std::wstring m_sSourceUrl;
    std::wstring m_sBaseUrl; // the source document whose empty page the page is now
    bool m_bLoadingBase = false;
    // The empty page's load under way (started by PrepareBase or a Write), for its address.
    std::shared_ptr<SAnswer> m_pBaseAnswer;
    std::wstring m_sLoadingBaseUrl;
    // Another page finished loading after the empty page's load began: that load was cut short.
    bool m_bBaseCut = false;
    long long m_nSettleSerial = 0;
    long long m_nSettledSerial = 0;
    SPageValue m_settled; // the last report's data
    SAnswer* m_pSettleAnswer = nullptr;
    std::function<void()> m_fnShown; // the ask of WhenShown not yet told
    std::uint64_t m_nShownAsk = 0;    // counts the asks: an earlier ask's time-out finds a later one
    // The serial m_pSettleAnswer waits for: the last one taken may be another's, refused since.
    long long m_nAwaitedSerial = 0;
};

} // namespace Web
