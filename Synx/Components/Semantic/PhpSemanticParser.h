#pragma once
// The structure of PHP code under the root "--PHP--": classes and interfaces with their bases
// and bodies, functions and methods with visibility, static marker, parameters and body start,
// variables (typed by the class of a `new`), parameters with their type hints, `const` and
// `define()` constants and included files; beside it the calls with their argument ranges and
// the stretches of PHP code between the open and close tags. Completion, function help, the
// outline and the code model read the copy the keeper holds.
//
// A document shown in a view is parsed in document mode; a file parsed only for the code model
// in file mode, which skips function bodies, calls and code areas.
//
// Traits and enumerations are classes of the tree (an enumeration's cases its constants), as
// PHP's own reflection sees them. A function declared in another function's body is a function
// of the top level, as running that body makes it; a function body skipped in file mode is still
// read for such declarations. An anonymous class and what it holds declare no name anyone can
// reach: they are passed over, in every state. A method or constant may carry a keyword's name
// ("function list()", "const PRINT"), and a keyword after "->" or "::" declares nothing.
//
// In document mode a pass after an edit is partial: it takes the stored tree, resumes at the
// start of the innermost function or class whose body holds the change, with the scopes around
// it and the brace depths the stored tree and the stored "{" pairs give for that place, and
// stops at that scope's closing brace when it is the one the stored tree ends it at: from there
// on the text and the parser's state are those the stored tree was made from. What it found in
// that stretch replaces the stored nodes there. Should the scope end elsewhere, or something
// declared before it be met again, the pass reads the whole text after all.

#include "Interface/SyntaxParser/IRegionRunConsumer.h"
#include "Synx/Components/Semantic/CallTracker.h"
#include "Synx/Components/Semantic/ChildKey.h"
#include "Synx/Components/Semantic/RegionKinds.h"
#include "Synx/Components/Semantic/SemanticParserBase.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

struct SPhpRegions;

class CPhpSemanticParser : public CSemanticParserBase, public IRegionRunConsumer
{
public:
    enum EState : int
    {
        Scope,
        VarDeclared,
        VarAssigned,
        VarNew,
        ClassKeyword,
        ClassHeader,
        ClassBody,
        FunctionKeyword,
        FunctionName,
        FunctionParams,
        ClosureParams,
        FunctionHeader,
        FunctionBody,
        FunctionBodySkipped,
        DefineCall,
        ConstDecl,
        Include,
        // "function" in a body skipped in file mode: a name makes a function of the top level.
        InnerFunctionKeyword,
        // "use Name;", "use function name;" at the top level: no declaration up to the ";".
        UseImport,
        // "use A, B;" or "use A, B { ... }" in a class body: the traits the class takes in.
        TraitUse,
    };

    // bFileMode: a file parsed for the code model only (no bodies, calls or areas).
    CPhpSemanticParser(CDefRegions* pRegions, bool bFileMode);
    ~CPhpSemanticParser() override;

    std::wstring GetLanguage() override { return L"PHP"; }
    std::wstring GetHandlerName() override { return L"CPhpSemanticParser"; }
    // A partial pass keeps every region, so that it can read the whole text when it must.
    QM::Base::CTextPoint GetNeededStart() override
    {
        return m_bRecording ? QM::Base::CTextPoint(-1, -1) : m_ptNeededStart;
    }
    QM::Base::CTextPoint GetNeededEnd() override { return m_ptNeededEnd; }
    // A bracket, a comma, a blank (a line break too) or the ";" that ends a statement may change
    // structure, and what an assignment gives its variable; other single characters only move it.
    bool IsSignificantChar(const SChangedRange& change) override;
    // A "?>" or "<?php" made or broken, by a character typed or taken away.
    bool MovesAreaBounds(const SChangedRange& change) const override;
    bool NeedsReparse(int x, int y) override { return IsInStoredArea(x, y); }
    void Reset(bool bFull) override;
    bool OnRegion(const SStateRegion& region) override;
    // The regions of a parse made once, a run at a time: each as OnRegion has it, without a call
    // through the handler's table for every region of the file.
    void OnRegionRun(const SStateRegion* pFirst, std::size_t nCount) override;
    void OnParseEnd() override;
    void OnParseFinished() override;

    bool IsFileMode() const { return m_bFileMode; }
    // Whether the last pass rebuilt the whole tree (a partial one resumed inside it).
    bool WasFullPass() const { return m_bFullPass != 0; }
    // The stretch the last partial pass read again: from where it resumed to the end of the
    // brace it stopped at.
    QM::Base::CTextPoint ResumedAt() const { return m_ptResume; }
    QM::Base::CTextPoint StoppedAt() const { return m_ptStop; }
    // Whether the pass now being delivered rebuilt the whole tree (until its end is told).
    bool RebuiltInThisPass() const { return m_bAccepted && m_bFullPass != 0; }
    // Whether the parser takes part in the pass now being delivered (until its end is told).
    bool InThisPass() const { return m_bAccepted; }
    const CFunctionsTree& GetFunctionsTree() const { return m_functions; }

private:
    using iterator = CSemanticTree::iterator;
    using CTextPoint = QM::Base::CTextPoint;

    struct SScope
    {
        iterator node;
        EState nReturn;
        int nBraceDepth;
        int nParenDepth;
    };

    // Handles the region in the current state; true when it must be handled again (in the
    // state the handler left).
    bool Handle(const SStateRegion& r);
    bool HandleScope(const SStateRegion& r);
    bool HandleVarNew(const SStateRegion& r);
    bool HandleClassHeader(const SStateRegion& r);
    bool HandleParams(const SStateRegion& r, bool bClosure);
    void PromoteParameter(const SStateRegion& r);
    bool HandleFunctionHeader(const SStateRegion& r);
    bool HandleFunctionBody(const SStateRegion& r);
    bool HandleDefine(const SStateRegion& r);
    bool HandleConst(const SStateRegion& r);
    bool HandleInclude(const SStateRegion& r);
    bool HandleClassKeyword(const SStateRegion& r);
    bool HandleFunctionKeyword(const SStateRegion& r);
    // Passes over an anonymous class; false once it is over (or was none) and r is read as usual.
    // chBracket: the bracket r is, 0 for no bracket.
    bool SkipAnonymousClass(const SStateRegion& r, wchar_t chBracket);
    // Passes over the regions of a skipped function body from i on that change nothing but the
    // last region kept (NoteLast), when the state allows; the index of the first region left to
    // OnRegion (nCount when none is).
    std::size_t PassSkippedBody(const SStateRegion* pRegions, std::size_t i, std::size_t nCount);
    // The same for the comments (and at the top level the blanks) between the declarations of
    // the top level or a class body.
    std::size_t PassCommentsInScope(const SStateRegion* pRegions, std::size_t i, std::size_t nCount);
    // Whether a region of that kind may begin such a stretch (false: it is read by OnRegion).
    bool MayPassInScope(const ISynRegion* R) const;
    // What a pass over the regions [nFrom, i) leaves as OnRegion would have: the regions heard,
    // the last one received and the last one kept (pLast, with its bracket; null: none); i.
    std::size_t EndPass(const SStateRegion* pRegions, std::size_t nFrom, std::size_t i, const SStateRegion* pLast,
                        wchar_t chLastBracket);
    // Keeps r for the region after it to be read by (Last), unless it is a comment or a line end.
    void NoteLast(const SStateRegion& r, wchar_t chBracket);
    // A constant named by r under parent, opened (as nKind) unless it is there already.
    void DeclareConstant(const SStateRegion& r, iterator parent, EState nKind, int nLine,
                         const std::wstring& sType = std::wstring());
    // "const Wild = self::Spades;": a class constant whose value is a case of its own
    // enumeration is an instance of it, as the case is.
    void TypeByCase(iterator constant, std::wstring_view sValue);
    // The end of a constant's declaration at r: its value runs up to r when bTakeValue.
    void EndConstant(const SStateRegion& r, EState nKind, bool bTakeValue);
    void TrackCalls(const SStateRegion& r);
    void TrackAreas(const SStateRegion& r);

    // The pending declaration named by r, as a node of pRegion (r's own when null).
    void FillPending(const SStateRegion& r, const ISynRegion* pRegion = nullptr);
    // The child of parent that stands for the pending declaration, or null; bChanges: the caller
    // goes on to write into what it finds.
    iterator FindChild(iterator parent, int nLine, bool bChanges = true);
    // The pending declaration as a new child of parent.
    iterator AddNew(iterator parent);
    iterator AddPending(iterator parent, int nLine);
    iterator AddChild(const SStateRegion& r, const ISynRegion* pRegion = nullptr);
    // Opens the declaration named by r (as a node of pRegion when given) under the scope open now;
    // a function declared in a function's body goes to the top level.
    void OpenScope(const SStateRegion& r, const ISynRegion* pRegion = nullptr);
    // Ends the innermost scope before r (a skippable r is ignored); true: handle r again.
    bool CloseAt(const SStateRegion& r);
    void CloseAtBrace(const SStateRegion& r);
    void Pop();
    iterator Top();
    iterator Root();
    void FullReset();
    // Sets the pass up to resume inside the stored tree; false when it cannot (a full pass then).
    bool ResumeStored();
    // Where the partial pass resumes for a change at q, and the scopes open there (outermost
    // first, the root left out); false when no safe place is known.
    bool FindResumePoint(const CTextPoint& q, CTextPoint& r, std::vector<iterator>& aScopes);
    bool IsScopeNode(const SSemanticTreeNode& n) const;
    // Whether closing the scope at r ends the partial pass: node is the scope it resumed at and r
    // the brace the stored tree closes it at, after every change.
    bool IsStoredClose(iterator node, const SStateRegion& r);
    // Turns the partial pass into a full one: the regions kept so far are read again from the
    // start of the text.
    void ReadWhole();

    std::wstring Text(const CTextPoint& from, const CTextPoint& to);
    std::wstring TextOf(const SStateRegion& r) { return Text(r.m_ptStart, r.m_ptEnd); }
    wchar_t LastChar(const SStateRegion& r);
    // The text from..to as the reader reads it, valid until the next text of a region is asked
    // for: through the lines of a run of regions while OnRegionRun reads one.
    std::wstring_view ViewOf(const CTextPoint& from, const CTextPoint& to);
    bool IsSkippable(const SStateRegion& r);
    std::wstring PlainWord(const SStateRegion& r);
    // The region's text without the blanks around it, valid until the next text of a region is
    // asked for.
    std::wstring_view WordView(const SStateRegion& r);
    // Whether r is one word that may name a method, function or constant: a name, or a keyword
    // that PHP takes as one after "function" or "const".
    bool IsNameWord(const SStateRegion& r);
    // Reads r into the pending declared type when r goes on one ("A|B", "A&B", "(A&B)|null"; "?A"
    // and "\NS\A" as an A): a word after "|", "&" or "(" joins it, another word starts it over.
    // False when r is no part of a type.
    bool ReadTypePart(const SStateRegion& r);
    // Where the word r holds starts (a region holds the blanks in front of its word).
    CTextPoint WordStart(const SStateRegion& r);

    const SPhpRegions& m_php;
    const bool m_bFileMode;
    EState m_nState = Scope;
    // What the last region that is no comment or line end was, as far as the next one cares: a
    // "new" (with the attributes after it: m_nAttributeDepth "[" deep, 0 after a "#"), a member
    // access ("->", "?->", "::"), a ")". Read from m_last when asked (Last).
    enum ELast : int
    {
        LastOther,
        LastNew,
        LastMember,
        LastCloseParen,
    };
    ELast Last();
    // The last such region and, for a bracket, which one it was.
    SStateRegion m_last;
    wchar_t m_chLastBracket = 0;
    int m_nAttributeDepth = -1;
    // The node a class-like keyword read last makes of its name (class or interface).
    const ISynRegion* m_pClassLike = nullptr;
    // In "use A, \NS\B;": a "\" came, and the next word goes on with the same name.
    bool m_bTraitNameGoesOn = false;
    QM::Base::CTextPoint m_ptTraitWordEnd{-1, -1};
    // In a class header: after an enumeration's ":" its backing type, up to "implements" or "{".
    bool m_bBackingType = false;
    // The class-like keyword read last was "enum"; the constant statement read is an enumeration's
    // "case".
    bool m_bEnum = false;
    bool m_bCase = false;
    // An anonymous class being passed over: the parentheses and braces it stands in, and the
    // braces around its body once its "{" has come (-1 before).
    bool m_bAnonymous = false;
    int m_nAnonymousParen = 0;
    int m_nAnonymousStart = 0;
    int m_nAnonymousBrace = -1;
    std::vector<SScope> m_aStack;
    // A name declared more than once in a scope (a function in each branch of an if, the same
    // file twice) has a node per declaration of a function, class or interface. The pass lets
    // it go before it clears the tree or copies another over it.
    std::multimap<SChildKeyInPlace, iterator> m_index;
    int m_nBraceDepth = 0;
    int m_nParenDepth = 0;
    SSemanticTreeNode m_pending;
    CTextPoint m_ptPendingStart;
    int m_nVisibility = 0;
    bool m_bStatic = false;
    std::wstring m_sPendingType;
    // The visibility a constructor's parameter is promoted to a property with ("private Logger
    // $logger", "readonly int $id" is public), 0 while no modifier stands before it.
    int m_nPromoted = 0;
    // The return type a function's header declares after its parameters (": ?Foo"), as read so
    // far, and whether its ":" has come.
    std::wstring m_sDeclaredReturn;
    bool m_bInReturnType = false;
    CTextPoint m_ptValueStart;
    // In a "const" statement: whether its current declaration has its name yet, and how deep
    // in brackets its value is (a comma ends the value only outside them).
    bool m_bConstNamed = false;
    int m_nConstNesting = 0;
    std::wstring m_sNewType;
    bool m_bInArea = false;
    CTextPoint m_ptBlockStart{-1, -1};
    CCallTracker m_calls{m_functions};
    CTextPoint m_ptLastReceived;
    CTextPoint m_ptLastProcessed;

    // The partial pass: where it resumed and where it stopped, whether it has stopped, the scope
    // it resumed at with its stored end and the end of its closing brace as stored ((0, 0):
    // unknown, never a place to stop), the regions it kept and whether it must read the whole
    // text, the parents whose children it added to (sorted at its end), the parents whose stored
    // children are indexed, and whether it follows the code areas.
    CTextPoint m_ptResume{-1, -1};
    CTextPoint m_ptStop{INT_MAX, INT_MAX};
    bool m_bStopped = false;
    iterator m_itResumed = nullptr;
    CTextPoint m_ptResumedEnd{INT_MAX, INT_MAX};
    CTextPoint m_ptStoredClose;
    std::vector<SStateRegion> m_aRecorded;
    // The regions this pass has heard so far, and the last pass heard in all (the room the next
    // partial pass takes for its record).
    std::size_t m_nHeard = 0;
    std::size_t m_nHeardLast = 0;
    bool m_bRecording = false;
    bool m_bReadWhole = false;
    std::set<iterator> m_addedTo;
    std::set<iterator> m_indexed;
    bool m_bTrackAreas = false;
    // Whether the last FindChild met a stored node of the stretch at its own place.
    bool m_bFoundStored = false;
    // The end of the stored area the pass resumed in, and the stored areas after it.
    CTextPoint m_ptStoredAreaEnd;
    std::vector<SAreaRange> m_aAreasAfter;
    // What LastChar reads the text through.
    CRegionText m_lastChar;
    // The reader's lines while OnRegionRun reads a run of regions (null: none, or a reader that
    // does not keep its text whole): the reader stays the same for the run, and its regions' text
    // is read there without asking it again at each.
    const std::vector<std::wstring_view>* m_pRunLines = nullptr;
    // The doc comment's opener and contents, which NoteLast keeps, unlike the other comments.
    TRegionKinds<10> m_docKinds;
};

} // namespace QM::SyntaxParser
