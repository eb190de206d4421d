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

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

struct SJsRegions;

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

class CJSSemanticParser : public CSemanticParserBase
{
public:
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
    bool NeedsReparse(int x, int y) override { return IsInStoredArea(x, y); }
    void Reset(bool bFull) override;
    bool OnRegion(const SStateRegion& region) override;
    void OnParseEnd() override;
    void OnParseFinished() override;

    bool IsFileOnly() const { return m_bFileOnly; }
    bool WasFullPass() const { return m_bFullPass != 0; }
    const CFunctionsTree& GetFunctionsTree() const { return m_functions; }
    const std::shared_ptr<CJSObjectItemsKeeper>& GetObjectItems() const { return m_pObjectItems; }

private:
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

    std::wstring Text(const CTextPoint& from, const CTextPoint& to) const;
    bool IsSkippable(const SStateRegion& r) const;
    bool IsKeyword(const SStateRegion& r, const wchar_t* szWord) const;
    wchar_t LastChar() const { return m_sText.empty() ? L'\0' : m_sText.back(); }
    static CTextPoint Before(const CTextPoint& pt) { return CTextPoint(pt.x > 0 ? pt.x - 1 : 0, pt.y); }

    const SJsRegions& m_js;
    std::shared_ptr<CJSObjectItemsKeeper> m_pObjectItems;
    const bool m_bFileOnly;
    const bool m_bInitialInArea;
    bool m_bInArea;

    CTextPoint m_ptChangeStart{-1, -1};
    CTextPoint m_ptChangeEnd{INT_MAX, INT_MAX};
    CTextPoint m_ptLastSeen;
    CTextPoint m_ptLastProcessed;
    EState m_nState = Statement;
    int m_nBraceDepth = 0;
    int m_nParenDepth = 0;
    int m_nCallSkip = 0;
    std::vector<SScope> m_aScopes;
    std::wstring m_sName;
    std::wstring m_sNameText;
    CTextPoint m_ptNameStart;
    CTextPoint m_ptNameEnd;
    bool m_bThisMember = false;
    iterator m_itVariable = nullptr;
    CTextPoint m_ptNewEnd;
    std::vector<SChainPart> m_aChain;
    CTextPoint m_ptScratchStart;
    std::vector<SArea> m_aAreas;

    CCallTracker m_calls{m_functions};

    // The children a pass has made, with the order they came in.
    std::map<SChildKey, std::pair<iterator, std::size_t>> m_index;
    std::size_t m_nAdded = 0;
    // The text of the region being handled.
    std::wstring m_sText;
};

} // namespace QM::SyntaxParser
