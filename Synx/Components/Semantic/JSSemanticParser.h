#pragma once
// The structure of JavaScript under the root "--JS--": variables (typed "String", "Array", by the
// constructor of a `new` or by the function whose `this` they take), functions declared or
// assigned, with their parameters and body start, members set through `this.` inside a function,
// object initialisers and the "prototype" children that `new X` and `Object.create` give, and
// dotted assignments as chains of members. Beside it the calls with their argument ranges and
// the stretches of JavaScript: the whole file, or the script islands of a page.
//
// The parser reads the JavaScript lexer's regions through a small state machine; it does not
// parse the grammar. A project file parsed for the code model only keeps no calls or areas.

#include "Synx/Components/Semantic/CallTracker.h"
#include "Synx/Components/Semantic/ChildKey.h"
#include "Synx/Components/Semantic/SemanticParserBase.h"

#include "Interface/SDK/Component.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

struct SJsRegions;
class CLinesReader;

// The members the JavaScript completion knows of an object, by object name. The pass thread
// clears it and the completion reads it on the user-interface thread: it has a lock of its own.
class CJSObjectItemsKeeper : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    using TItem = std::pair<std::wstring, const ISynRegion*>;
    using TItems = std::multiset<TItem>;

    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"CJSObjectItemsKeeper"; }

    void Clear();
    // Adds the pair unless the object has it already.
    void Add(const std::wstring& sObject, const std::wstring& sMember, const ISynRegion* pRegion);
    // A copy of the object's members, ordered by name.
    TItems GetItems(const std::wstring& sObject) const;
    bool IsEmpty() const;

private:
    mutable std::mutex m_lock;
    std::map<std::wstring, TItems> m_items;
};

// Where the JavaScript state machine stands between two regions: all a pass carries from one
// region to the next, so that a later pass can take it up again at that region.
struct SJsMachine
{
    enum EState : int
    {
        Statement,
        AfterFunctionKeyword,
        FunctionValue,
        ExpectParams,
        Params,
        ExpectBody,
        Body,
        AfterName,
        Value,
        AfterNew,
        AfterThis,
        AfterThisDot,
        SkipCall,
        PathPart,
        AfterPathPart,
        AfterObject,
        ObjectCreate,
    };

    using iterator = CSemanticTree::iterator;
    using CTextPoint = QM::Base::CTextPoint;

    struct SScope
    {
        iterator node;
        EState nReturn;
        int nBraceLevel;
        int nParenLevel;
    };
    struct SArea
    {
        CTextPoint start;
        CTextPoint end;
        bool bClosed;
    };
    struct SChainPart
    {
        std::wstring sName;
        CTextPoint start;
        CTextPoint end;
    };

    bool m_bInArea = false;
    CTextPoint m_ptLastSeen;
    CTextPoint m_ptLastProcessed;
    EState m_nState = Statement;
    int m_nBraceDepth = 0;
    int m_nParenDepth = 0;
    int m_nCallSkip = 0;
    std::vector<SScope> m_aScopes;
    std::wstring m_sName;
    // The blanks the current name's region begins with.
    int m_nNameBlanks = 0;
    CTextPoint m_ptNameStart;
    CTextPoint m_ptNameEnd;
    bool m_bThisMember = false;
    iterator m_itVariable = nullptr;
    CTextPoint m_ptNewEnd;
    std::vector<SChainPart> m_aChain;
    CTextPoint m_ptScratchStart;
    // How many areas there are, and the last one, which alone still changes (the parser keeps
    // the list: a mark holds no copy of it).
    std::size_t m_nAreas = 1;
    SArea m_lastArea{};
    // How many children the passes have made: the order in which declarations came.
    std::size_t m_nAdded = 0;
};

// A pass reads the whole region stream. The parser keeps where its machine stood every few
// hundred regions (a mark, with a hash of the regions up to the next one) and how to undo each
// change it made to its trees. A later pass compares the regions as they come, a stretch between
// two marks at a time: a stretch that hashes as last time and ends before the text changed is
// the same and is not handled again. At the first other one the parser undoes what its last pass
// did from that stretch's mark on, takes up the machine as it stood there, and handles the
// regions from the mark on. Its trees are then the ones a pass over the whole text makes.
//
// What it undoes it keeps. Once, on a line after the changed text, its machine stands as the
// last pass's stood at one of that pass's later marks (the parenthesis depth may differ: the
// machine only compares it with depths taken after it), and it has made the very changes that
// pass made up to there, the rest of that pass is put back and the regions are compared again
// instead of handled: a typed "(" costs the stretch up to the next such mark.
class CJSSemanticParser : public CSemanticParserBase, private SJsMachine
{
public:
    using SJsMachine::EState;

    // bFileOnly: a project file parsed for the code model only (no calls, areas or skipping).
    // bInitialInArea: the whole text is JavaScript (a script file); else only its script islands.
    CJSSemanticParser(CDefRegions* pRegions, std::shared_ptr<CJSObjectItemsKeeper> pObjectItems, bool bFileOnly,
                      bool bInitialInArea);
    ~CJSSemanticParser() override;

    std::wstring GetLanguage() override { return L"JS"; }
    std::wstring GetHandlerName() override { return L"CJSSemanticParser"; }
    // Keeps the document and joins its parser's passes, unless SetParser gave it one.
    void InitComponent(ISynxDocument* pDocument) override;
    // A bracket, brace, comma or blank typed where this parser's code area lies.
    bool IsSignificantChar(const SChangedRange& change) override;
    // A change inside the stored script areas; in a page any change of more than one character
    // as well: markup edited outside the scripts may open or close one (a "<script>" typed, a
    // start tag's name broken), and the areas the keeper holds do not know of it yet.
    bool NeedsReparse(int x, int y) override { return !m_bInitialInArea || IsInStoredArea(x, y); }
    void Reset(bool bFull) override;
    bool OnRegion(const SStateRegion& region) override;
    void OnParseEnd() override;
    void OnParseFinished() override;

    bool IsFileOnly() const { return m_bFileOnly; }
    bool WasFullPass() const { return m_bFullPass != 0; }
    // Whether the last pass put back what its predecessor did after the change.
    bool StoppedEarly() const { return m_bStoppedEarly; }
    // How many regions the last pass handled (the others it found unchanged).
    std::size_t HandledRegions() const { return m_nHandled; }
    // How many marks the passes keep, and how many states of the machine they hold between them.
    std::size_t MarkCount() const { return m_aMarks.size(); }
    std::size_t MarkStateCount() const;
    const CFunctionsTree& GetFunctionsTree() const { return m_functions; }
    const std::shared_ptr<CJSObjectItemsKeeper>& GetObjectItems() const { return m_pObjectItems; }

private:
    // One change a pass made to the semantic tree, with what was there before.
    struct SUndo
    {
        enum EWhat
        {
            Added,
            Type,
            Params,
            Body,
            End,
            Region,
        };
        // The index of the region whose handling made the change.
        std::size_t nRegion = 0;
        EWhat nWhat = Added;
        iterator node = nullptr;
        std::wstring sType;
        std::vector<std::wstring> aParams;
        CTextPoint pt;
        // A node that took another region: its region, and its place in the index before.
        const ISynRegion* pRegion = nullptr;
        bool bIndexed = false;
        std::size_t nOrder = 0;
        // An added node taken out to be put back: the sibling it stood before (its index entry is
        // kept apart).
        iterator before = nullptr;
    };
    // A call open at a mark and where its name ends.
    struct SOpenCall
    {
        CFunctionsTree::iterator call;
        CTextPoint ptEnd;
    };
    // Where the machine (but for the places of the last region, which a mark keeps itself) and
    // the calls stood at a mark. Outside a page's scripts nothing but those places changes, and
    // the thousands of marks of a large page's PHP and markup share one state (read only: a
    // mark that is to stand otherwise gets a state of its own).
    struct SMarkState
    {
        SJsMachine machine;
        CCallTracker::SState calls;
        std::vector<SOpenCall> aOpenCalls;
    };
    // The machine and the calls before the region of that index was handled, and what the
    // regions from there to the next mark were: how many, and their hash.
    struct SMark
    {
        std::size_t nRegion;
        CTextPoint ptStart;
        CTextPoint ptLastSeen;
        CTextPoint ptLastProcessed;
        std::shared_ptr<const SMarkState> pState;
        std::size_t nCount;
        std::uint64_t nHash;
    };

    // A pass over the whole text from nothing.
    void StartOver();
    // How many lines the reader's text has (-1: unknown).
    int LineCount() const;
    // Handles the region of the stream's next index.
    void Process(const SStateRegion& r);
    // The stretch being compared differs from the last pass's, or reaches the changed text: the
    // trees and the machine go back to the mark it starts at, and its regions, held so far, are
    // handled.
    void TakeUp();
    // Undoes the changes made from the region of that index on; bKeep: keeps them to be made
    // again.
    void UndoFrom(std::size_t nRegion, bool bKeep);
    // The calls named from pt on go (bKeep: the top-level ones are kept, unlinked).
    void UndoCalls(const CTextPoint& pt, const std::vector<SOpenCall>& aOpen, bool bKeep);
    // Undoes the change, or makes it again once undone: the entry and the node trade values.
    void Flip(SUndo& u);
    // Puts an added node taken out back where it stood, in the index too.
    void Relink(SUndo& u);
    // Frees what is kept and not put back.
    void DropKept();
    // Whether the machine, before the region of the stream's next index, stands as the last
    // pass's did at the kept mark there, with the same changes made: that pass's rest is then
    // put back, and true.
    bool Rejoin(const SStateRegion& r);
    bool SameMachine(const SMark& mark, int nParenShift) const;
    // Whether two machines stand alike but for the places of their last regions: with
    // bDepths the parenthesis depths too, else (a machine rejoining another) those of a
    // parameter list being read alone, nParenShift apart.
    static bool Alike(const SJsMachine& a, const SJsMachine& m, int nParenShift, bool bDepths);
    // The state a mark made now holds: the last mark's, when the machine and the calls stand
    // as they stood there.
    std::shared_ptr<const SMarkState> MarkState() const;
    void PutBack(std::size_t nMark);
    // The node the last pass added here, when this pass makes the same one.
    iterator Reused(iterator parent, const SSemanticTreeNode& record);
    // The change just logged is the next kept one, or this pass goes its own way.
    void Made();
    // Notes the node's detail as it is before a change (nothing for a project file).
    SUndo* Log(SUndo::EWhat nWhat, iterator node);

    // Handles the region in the current state; true when it must be handled again.
    bool Handle(const SStateRegion& r);
    bool HandleStatement(const SStateRegion& r);
    // A variable or function keyword begins a declaration in Statement and Body alike.
    bool StartDeclaration(const SStateRegion& r);
    bool HandleBody(const SStateRegion& r);
    bool HandleValue(const SStateRegion& r);
    bool HandlePath(const SStateRegion& r);
    bool HandleObjectCreate(const SStateRegion& r);
    void TrackArea(const SStateRegion& r);
    void TrackCalls(const SStateRegion& r);
    void NewArea(const CTextPoint& pt);
    void CloseArea(const CTextPoint& pt);

    // Sets the state to the top scope's return state; answers bRedispatch.
    bool Return(bool bRedispatch);
    void Pop();
    void Push(iterator node, EState nReturn, int nBraceLevel = 0, int nParenLevel = 0);
    iterator Root() const { return m_tree.begin(); }

    void SetCurrentName(const SStateRegion& r, bool bThisMember);
    void DeclareVariable();
    void DeclareFunction(const SStateRegion& r);
    void AddParameter(const SStateRegion& r);
    // The child of parent for the record: found again (and confirmed in place) or added.
    iterator FindOrAdd(iterator parent, const SSemanticTreeNode& record, bool bFound, iterator found, int nLine);
    iterator FindChild(iterator parent, const ISynRegion* pRegion, const std::wstring& sName) const;
    iterator AddNew(iterator parent, const SSemanticTreeNode& record);
    // The variable takes another region (a variable that is given a function).
    void ChangeRegion(iterator node, const ISynRegion* pRegion);
    iterator PrototypeOf(iterator variable, const std::wstring* pType);
    // The details of a node, each change noted so that a later pass can undo it.
    void SetType(iterator node, const std::wstring& sType);
    void SetParams(iterator node, std::vector<std::wstring> aParams);
    void SetBody(iterator node, const CTextPoint& pt);
    void SetEnd(iterator node, const CTextPoint& pt);

    // The text of a range, read in place from the lines where the reader has them.
    std::wstring_view TextView(const CTextPoint& from, const CTextPoint& to) const;
    std::wstring Text(const CTextPoint& from, const CTextPoint& to) const { return std::wstring(TextView(from, to)); }
    bool IsSkippable(const SStateRegion& r) const;
    bool IsKeyword(const SStateRegion& r, const wchar_t* szWord) const;
    wchar_t LastChar() const { return m_sText.empty() ? L'\0' : m_sText.back(); }
    static CTextPoint Before(const CTextPoint& pt) { return CTextPoint(pt.x > 0 ? pt.x - 1 : 0, pt.y); }

    const SJsRegions& m_js;
    std::shared_ptr<CJSObjectItemsKeeper> m_pObjectItems;
    const bool m_bFileOnly;
    const bool m_bInitialInArea;

    CCallTracker m_calls{m_functions};

    // A child looked up by a name the pass holds, without copying the name.
    struct SChildKeyView
    {
        iterator parent;
        const ISynRegion* pRegion;
        std::wstring_view sName;
    };
    // Hashed, not ordered: a pass looks children up for every name it reads, and a pass after an
    // edit takes the children it undoes out of the index and puts many of them back.
    struct SChildKeyHash
    {
        using is_transparent = void;
        template <class A> std::size_t operator()(const A& a) const
        {
            const std::size_t h = std::hash<std::wstring_view>()(std::wstring_view(a.sName));
            return h ^ (reinterpret_cast<std::uintptr_t>(a.parent) * 0x9E3779B97F4A7C15ull) ^
                   (reinterpret_cast<std::uintptr_t>(a.pRegion) * 0xC2B2AE3D27D4EB4Full);
        }
    };
    struct SChildKeyEqual
    {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            return a.parent == b.parent && a.pRegion == b.pRegion &&
                   std::wstring_view(a.sName) == std::wstring_view(b.sName);
        }
    };
    // The children the passes have made, with the order they came in.
    std::unordered_map<SChildKey, std::pair<iterator, std::size_t>, SChildKeyHash, SChildKeyEqual> m_index;
    // The stretches of JavaScript: every one before the last as it ended, and the last as it stood
    // at some point since (the machine holds it as it is).
    std::vector<SArea> m_aAreas;
    // The text of the region being handled, in place where the reader keeps its lines.
    std::wstring_view m_sText;
    std::wstring m_sTextCopy;
    // The reader's lines, when it keeps its text so: read without copying.
    const CLinesReader* m_pLines = nullptr;
    mutable std::wstring m_sRead;

    // What the last passes leave for the next one to take up.
    std::vector<SMark> m_aMarks;
    std::vector<SUndo> m_aUndo;
    // The nodes whose children this pass has to put in order again.
    std::vector<iterator> m_aUnsorted;
    // Whether the trees, regions and marks are those of a pass that ended.
    bool m_bHaveModel = false;
    // Still comparing the regions with the last pass's: the stretch of which mark, its regions
    // so far and their hash.
    bool m_bComparing = false;
    std::size_t m_nComparedMark = 0;
    std::vector<SStateRegion> m_aBuffered;
    // The hash of the regions since the last mark, while that mark's stretch is being made.
    std::uint64_t m_nHash = 0;
    bool m_bOpenMark = false;
    // The first place the text changed since the last pass.
    CTextPoint m_ptChangedFrom{INT_MAX, INT_MAX};
    // The index of the next region of the stream, and how many regions this pass handled.
    std::size_t m_nRegion = 0;
    std::size_t m_nHandled = 0;

    // The end of the changed text, and how many lines the text gained since the last pass.
    CTextPoint m_ptChangedTo{0, 0};
    int m_nLineShift = 0;
    // How many lines the text of the last pass had.
    int m_nLines = -1;
    // What this pass undid of the last one, to be put back where it rejoins it: the changes in
    // their order, each holding the value it set (those up to m_nKeptMade made again by this
    // pass, as long as it matches), the
    // marks after the one taken up (m_nKeptMark: the next that a region may reach), the machine,
    // calls and areas where that pass ended, and its top-level calls named after the mark.
    std::vector<SUndo> m_aKept;
    std::size_t m_nKeptMade = 0;
    bool m_bMatching = false;
    std::vector<SMark> m_aKeptMarks;
    std::size_t m_nKeptMark = 0;
    SJsMachine m_keptEnd;
    CCallTracker::SState m_keptCalls;
    std::vector<SArea> m_aKeptAreas;
    std::vector<CFunctionsTree::iterator> m_aKeptCalls;
    // The index entries of the added nodes kept (SUndo::nOrder of an added node says which).
    std::vector<decltype(m_index)::node_type> m_aKeptIndex;
    bool m_bStoppedEarly = false;
};

} // namespace QM::SyntaxParser
