#pragma once
// The types of variables assigned a chain of variables, calls and members: what completion after
// "->" or "." needs to know of a variable the code never declares a type for. A type parser
// follows every full pass of its document right after the semantic parser of its language (the
// passes reach consumers one after another), so the semantic tree is whole when it runs: for
// each assignment it works out the type of the right-hand chain and writes it into the assigned
// variable's node, unless that node has a type already. The semantic parser stores its tree
// once every consumer is done, so the types reach the document's structures keeper with it.
//
// The PHP parser follows the document's edits as its semantic parser does: a pass in which the
// semantic parser rebuilt the whole tree is read whole, one in which it read a stretch again
// (the function or class the edit lies in) is read over that stretch, whose nodes the semantic
// parser made again; the types recorded outside it stay in the tree. A pass the semantic parser
// sat out changes no node and is sat out too. The JavaScript parser reads full passes only.
//
// The function-types keeper holds the return types of PHP functions by name, from the code
// model and from every parsed PHP document. Its maps are refilled on the user-interface thread
// and read by the passes: it has a lock of its own.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/helpers/ConnectionList.h"
#include "Lib/SynxStructures/Tree.h"
#include "Interface/SyntaxParser/SynxStructures.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class CPhpMember;
class ICodeStructure;
class ICodeStructureTrees;
class IParser;
class IReader;
class ISemanticParserBase;
class ISynRegion;
class ISynxDocument;
class ISynxDocumentManager;
struct SJsRegions;
struct SPhpRegions;
template <class T> class CCodeStructureTree;

class CPhpFuncTypesKeeper
{
public:
    // Connects to the code structure's "project parsed" and "library merged" signals (none: the
    // keeper knows only what it is handed).
    CPhpFuncTypesKeeper(CDefRegions* pRegions, ICodeStructure* pCodeStructure);
    ~CPhpFuncTypesKeeper();
    CPhpFuncTypesKeeper(const CPhpFuncTypesKeeper&) = delete;
    CPhpFuncTypesKeeper& operator=(const CPhpFuncTypesKeeper&) = delete;

    // Every new parser document with a PHP semantic parser adds its functions after each parse.
    void Connect(ISynxDocumentManager* pManager);

    // The return type of the function of that name (exact): the project's, else the libraries',
    // else the built-ins'; empty when none is known. Any thread.
    std::wstring GetReturnType(const std::wstring& sName) const;

    // The built-in functions below "__GLOBAL__" of the PHP tree.
    void RecordGlobalFunctions(const CCodeStructureTree<CPhpMember>& tree);
    // The libraries' functions (below "__LIBRARY__"), in place of those known before.
    void RefillLibrary();
    // The project's top-level functions, in place of those known before.
    void RefillProject();
    // What the keeper took from one document at its last record: its top-level functions in
    // tree order, and the project's write that record made.
    struct SRecord
    {
        std::vector<std::pair<std::wstring, std::wstring>> aFunctions;
        std::uint64_t nWrite = 0;
        // The stored tree the functions were read from and its top stamp then (only compared).
        const void* pTree = nullptr;
        std::uint64_t nTopStamp = 0;
    };
    // The top-level functions of the document's stored PHP tree join the project's.
    void RecordDocument(ISynxDocument& document);
    // The same, where last holds what the document gave before: a pass that left its functions
    // as they were, with nothing written to the project's since, writes nothing (a large file's
    // thousands of functions after every keystroke's parse).
    void RecordDocument(ISynxDocument& document, SRecord& last);

private:
    using TTypes = std::map<std::wstring, std::wstring>;
    // The functions below the root's container of that name (empty: the root's own children).
    TTypes FunctionsBelow(const std::wstring& sContainer, const ISynRegion* pFunction) const;

    CDefRegions* m_pRegions;
    ICodeStructure* m_pCodeStructure;
    mutable std::mutex m_lock;
    TTypes m_project;
    // Counts the writes to m_project.
    std::uint64_t m_nProjectWrites = 0;
    TTypes m_library;
    TTypes m_global;
    std::map<ISynxDocument*, boost::signals2::scoped_connection> m_documents;
    std::size_t m_nSweepDocumentsAt = QM::Helpers::kFirstConnectionSweep;
    // Last: they go first, before the maps their handlers write.
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// What CVarTypeParserBase::ScopeNode and FindVariable answer, for a pass that asks them at each
// assignment in source order. The plain walks go through every child of the root for each
// assignment, and a large file's top level holds thousands of declarations and variables (20,000
// in 60 MB of joined WordPress): a pass over it took time growing with the square of the file.
// Here each scope on the path to the last position asked keeps its children by start, in layers
// of children apart from each other, and its variables by name, built the first time the scope
// is asked; the indexes of a scope go once a later position lies
// outside it, so a pass holds those of a few nested scopes at a time (a position before an
// earlier one only costs building them again). The answers are the plain walks' own: of
// children that overlap, the first among the siblings is taken, and a scope with only a few
// children, or with children overlapping deeply, is walked. Valid while the tree keeps its nodes,
// ranges and names (the pass writes types only): cleared between passes.
class CScopeLookup
{
public:
    using CTextPoint = QM::Base::CTextPoint;
    using CNode = tree<SSemanticTreeNode>::node;

    void Clear() { m_aPath.clear(); }
    // As CVarTypeParserBase::ScopeNode.
    CNode* Scope(tree<SSemanticTreeNode>& tree, const CTextPoint& pt);
    // As CVarTypeParserBase::FindVariable.
    CNode* FindVariable(CNode* pScope, const ISynRegion* pRegion, const std::wstring& sName);

private:
    // A child that can hold a position (it starts before its end) and its place among its
    // siblings.
    struct SChild
    {
        CNode* pNode;
        std::size_t nOrder;
    };
    // One scope of the path from the root.
    struct SLevel
    {
        CNode* pNode = nullptr;
        bool bChildrenRead = false;
        // Few children, or children overlapping each other deeply: the plain walk finds the one
        // holding a position.
        bool bWalkChildren = false;
        // Layers of children apart from each other, each by start.
        std::vector<std::vector<SChild>> aLayers;
        // The first child of each name with the region (null: none built yet).
        const ISynRegion* pNamesRegion = nullptr;
        bool bWalkNames = false;
        std::unordered_map<std::wstring_view, CNode*> names;
    };
    static void ReadChildren(SLevel& level);
    static CNode* ChildHolding(SLevel& level, const CTextPoint& pt);

    std::vector<SLevel> m_aPath;
};

// What both type parsers share: joining the document's passes, full passes only, and the
// lookups in the semantic tree of the parser's language.
class CVarTypeParserBase : public IStateRegionHandler, public QM::SDK::IComponent1<ISynxDocument>
{
public:
    using CTextPoint = QM::Base::CTextPoint;
    using CNode = tree<SSemanticTreeNode>::node;

    CVarTypeParserBase(std::wstring sName, std::wstring sLanguage, ICodeStructureTrees* pCodeStructure);
    ~CVarTypeParserBase() override;

    // Takes the document's reader, joins its parser's passes and finds its semantic parser of
    // the language.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return m_sName; }
    std::wstring GetHandlerName() override { return m_sName; }
    void SetReader(std::shared_ptr<IReader> pReader)
    {
        m_pOwnReader = pReader;
        m_pReader = std::move(pReader);
    }
    // The passes ReadsPass takes; the state starts over.
    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    // No pass is started for this parser alone: it joins those its semantic parser needs.
    bool MayAccept(const SChangedRange& change) override { return change.m_nMode == SChangedRange::Full; }
    // The line of the stretch the pass reads.
    CTextPoint GetNeededStart() override { return m_ptFrom; }
    void OnParseEnd() override;
    void OnParseDone() override;
    // The semantic parser whose tree the types go into (the factories' own, or a test's).
    void SetSemanticParser(std::shared_ptr<ISemanticParserBase> pSemantic) { m_pSemantic = std::move(pSemantic); }

    // The deepest node of the tree that holds pt (start before it, end after it), from the root
    // down; the root when no child does. Null for an empty tree.
    static CNode* ScopeNode(tree<SSemanticTreeNode>& tree, const CTextPoint& pt);
    // The first child of the scope node with that region and name.
    static CNode* FindVariable(CNode* pScope, const ISynRegion* pRegion, const std::wstring& sName);
    // Off: a pass finds scopes and variables by the plain walks above, which the pass's indexes
    // must answer alike (for checking them on a large file). On by default.
    void SetScopeIndexes(bool bOn) { m_bScopeIndexes = bOn; }

    using IStateRegionHandler::m_nValid;

protected:
    virtual void StartPass() = 0;
    // Whether the pass is read, and the stretch of it that is (from..to; the whole text by
    // default). Full passes are read whole.
    virtual bool ReadsPass(const SChangedRange& change, CTextPoint& from, CTextPoint& to);
    // Whether the region lies in the stretch the pass reads.
    bool InStretch(const SStateRegion& r) const { return !(r.m_ptStart < m_ptFrom) && r.m_ptStart < m_ptTo; }
    bool PastStretch(const SStateRegion& r) const { return !(r.m_ptStart < m_ptTo); }
    std::wstring Trimmed(const SStateRegion& r) const;
    wchar_t LastChar(const SStateRegion& r) const;
    tree<SSemanticTreeNode>* SemanticTree() const;
    // Writes the type into the variable of that name in the scope of the position, when the
    // variable exists and has no type yet.
    void RecordType(const ISynRegion* pVarName, const std::wstring& sName, const CTextPoint& ptAssign,
                    const std::wstring& sType);
    // The type of the variable of that name in the scope of the position; empty when none.
    std::wstring VariableType(const ISynRegion* pVarName, const std::wstring& sName, const CTextPoint& pt) const;
    // ScopeNode and FindVariable of the pass's tree: through the pass's indexes while a full pass
    // runs.
    CNode* Scope(tree<SSemanticTreeNode>& tree, const CTextPoint& pt) const;
    CNode* Variable(CNode* pScope, const ISynRegion* pRegion, const std::wstring& sName) const;

    ICodeStructureTrees* m_pCodeStructure;
    std::shared_ptr<IReader> m_pReader;
    std::shared_ptr<IReader> m_pOwnReader;
    std::shared_ptr<ISemanticParserBase> m_pSemantic;
    // The class names one member lookup went through: a circle of bases ends there.
    std::set<std::wstring> m_visited;

private:
    std::wstring m_sName;
    std::wstring m_sLanguage;
    std::weak_ptr<IParser> m_pParser;
    bool m_bScopeIndexes = true;
    // Between the start of a pass and its end: the lookup's indexes are of this pass's tree.
    bool m_bInPass = false;
    // The stretch the pass reads.
    CTextPoint m_ptFrom{-1, -1};
    CTextPoint m_ptTo{INT_MAX, INT_MAX};
    // Filled by the lookups of the const type queries.
    mutable CScopeLookup m_lookup;
};

// One element of an assignment's right-hand chain, in source order.
struct SVarChainElement
{
    std::wstring sName;
    bool bCall = false;
    // PHP: a class name before "::", or the class of a "new".
    bool bClass = false;
    // PHP: a call with "..." for its arguments, which makes a Closure of the callable
    // ("strlen(...)", "$o->m(...)").
    bool bCallable = false;
    // JavaScript: an index in square brackets (no name).
    bool bArray = false;
    // JavaScript: from after a call's "(" to its ")".
    QM::Base::CTextPoint ptArgsStart{-1, -1};
    QM::Base::CTextPoint ptArgsEnd{-1, -1};
};

class CPhpVarTypeParser : public CVarTypeParserBase
{
public:
    CPhpVarTypeParser(CDefRegions* pRegions, ICodeStructureTrees* pCodeStructure, CPhpFuncTypesKeeper* pFuncTypes);

    bool OnRegion(const SStateRegion& region) override;

    // The type of the chain (the scope of ptAssign gives its variables).
    std::wstring GetChainType(const std::vector<SVarChainElement>& aChain, const CTextPoint& ptAssign);
    // The type of the member of the class (a method's return type with bCall, else a
    // property's type), through its bases; under the visited set.
    std::wstring GetMemberType(const std::wstring& sClass, const std::wstring& sMember, bool bCall);

protected:
    void StartPass() override;
    // The passes the PHP semantic parser takes part in, over what it read of them.
    bool ReadsPass(const SChangedRange& change, CTextPoint& from, CTextPoint& to) override;

private:
    enum EState
    {
        WaitVariable,
        AfterVariable,
        ChainStart,
        AfterClassWord,
        InCallArgs,
        AfterElement,
        AfterMemberSep,
        // "new" and the class name after it.
        AfterNew,
        // "match (...)" up to its "{".
        MatchSubject,
        // In a match's arms, waiting for the "=>" of the next one.
        MatchArms,
        // "foreach" up to its "(".
        ForeachOpen,
        // After "as" (or the key's "=>"), waiting for a variable.
        ForeachVariable,
        // After a variable of "as": a "=>" makes it the key, the ")" the value.
        ForeachAfterVariable,
        // "global $a, $b;": each takes the type of the global of its name.
        GlobalNames,
    };
    // True when the region must be handled again in the new state.
    bool Handle(const SStateRegion& r);
    void Record();
    // Where a chain that gives nothing goes on: the next arm of the match it is an arm of, else
    // the next assignment. True: the region goes to that state.
    bool EndChain();
    // The return type of the function of that name: the document's own top-level function,
    // else the function-types keeper's.
    std::wstring FunctionReturnType(const std::wstring& sName);
    // The member type (GetMemberType) through each class the type names, the first that answers.
    std::wstring UnionMemberType(const std::wstring& sType, const std::wstring& sMember, bool bCall);
    // The type of the global variable of that name: the document's top-level variable, else the
    // code model's (a documented "@global wpdb $wpdb" gives one).
    std::wstring GlobalType(const std::wstring& sName);

    const SPhpRegions& m_php;
    CPhpFuncTypesKeeper* m_pFuncTypes;
    // The return types of the document's own top-level functions, read at the pass's first call
    // (the first of a name stays, as a walk finds it).
    std::unordered_map<std::wstring, std::wstring> m_ownFunctions;
    bool m_bOwnFunctionsRead = false;
    EState m_nState = WaitVariable;
    std::wstring m_sVariable;
    std::wstring m_sClassWord;
    std::vector<SVarChainElement> m_aChain;
    int m_nNesting = 0;
    // The "." regions since a call's "(", while nothing else came (-1 once anything did).
    int m_nCallDots = 0;
    CTextPoint m_ptAssign;
    // The assignment's value is a match: its arms' results are tried in turn, the first that
    // gives a type types the variable. m_nMatchNesting: the brackets open in the match's body.
    bool m_bInMatch = false;
    int m_nMatchNesting = 0;
    std::wstring m_sNewClass;
    // The chain is a foreach's list ("foreach (get_posts() as $post)"): at "as" its type gives
    // the element type, which types the value's variable at the ")".
    bool m_bInForeach = false;
    std::wstring m_sElementType;
};

class CJSVarTypeParser : public CVarTypeParserBase
{
public:
    CJSVarTypeParser(CDefRegions* pRegions, ICodeStructureTrees* pCodeStructure);

    bool OnRegion(const SStateRegion& region) override;

    std::wstring GetChainType(const std::vector<SVarChainElement>& aChain, const CTextPoint& ptAssign);
    std::wstring GetMemberType(const std::wstring& sClass, const SVarChainElement& element);

protected:
    void StartPass() override;

private:
    enum EState
    {
        WaitName,
        AfterName,
        AfterLeftDot,
        ChainStart,
        InCallArgs,
        AfterElement,
        AfterDot,
        InIndex,
    };
    bool Handle(const SStateRegion& r);
    void Record();
    // Where a chain that gives nothing goes on: the next arm of the match it is an arm of, else
    // the next assignment. True: the region goes to that state.
    bool EndChain();
    // The class of that name among the JavaScript tree's top level and its containers.
    std::wstring FunctionReturnType(const std::wstring& sName);

    const SJsRegions& m_js;
    EState m_nState = WaitName;
    std::wstring m_sName;
    std::vector<std::wstring> m_aLeft;
    std::vector<SVarChainElement> m_aChain;
    int m_nNesting = 0;
    int m_nIndexNesting = 0;
    CTextPoint m_ptAssign;
};

} // namespace QM::SyntaxParser
