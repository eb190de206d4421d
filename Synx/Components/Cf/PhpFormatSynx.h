#pragma once
// Follows the lexer's regions of a PHP text during a full parse of a format request. It keeps
// the code ranges (the PHP code outside strings, heredocs, nowdocs and comments, in text order)
// and recognises the constructs whose text the PHP pass rewrites: the headers of control
// structures, classes and functions, arrays and runs of assignments, as a tree.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"

#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class IParser;
class IReader;
class ISynRegion;
class ISynxDocument;

// One element of an array: unset positions are (0, 0); an element with "=>" has an arrow end.
struct SPhpElement
{
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptKeyEnd;
    QM::Base::CTextPoint m_ptArrowEnd;
    QM::Base::CTextPoint m_ptEnd;
};

// A recognised construct. Positions that do not apply are (0, 0).
struct SPhpConstruct
{
    enum EKind : int
    {
        Root = 0,
        If = 1,
        ElseIf = 2,
        Else = 3,
        Do = 4,
        While = 5,
        For = 6,
        Foreach = 7,
        Switch = 8,
        Try = 9,
        Catch = 10,
        Array = 11,
        Assignments = 12,
        Class = 13,
        Function = 14,
    };

    int m_nKind = Root;
    // As written ("If" stays "If"); "[" for an array written with brackets.
    std::wstring m_sKeyword;
    // The first character of the keyword (of the modifiers in front of a function).
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptKeywordEnd;
    // Just after the "{"; without a brace just after the ")", or the keyword of else, do and
    // try; an assignment group ends at the "=" of its last assignment.
    QM::Base::CTextPoint m_ptEnd;
    QM::Base::CTextPoint m_ptOpen;
    QM::Base::CTextPoint m_ptCloseEnd;
    QM::Base::CTextPoint m_ptBrace;
    // The elements of an array; the assignments of a group (start at the "$", key end at the "=").
    std::vector<SPhpElement> m_aElements;
    // Indexes into the tree, in text order.
    int m_nParent = -1;
    std::vector<int> m_aChildren;

    bool HasBrace() const { return m_ptBrace != QM::Base::CTextPoint(); }
};

// The constructs of a text: node 0 is the root, a node's children come after it, and every
// node after a node and before its next sibling is one of its descendants.
using CPhpConstructTree = std::vector<SPhpConstruct>;

class CPhpFormatSynx : public IStateRegionHandler, public QM::SDK::IComponent1<ISynxDocument>
{
public:
    using TRange = std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>;

    explicit CPhpFormatSynx(CDefRegions* pRegions);
    ~CPhpFormatSynx() override;
    CPhpFormatSynx(const CPhpFormatSynx&) = delete;
    CPhpFormatSynx& operator=(const CPhpFormatSynx&) = delete;

    void Attach(std::shared_ptr<IReader> pReader) override { m_pReader = std::move(pReader); }
    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CPhpFormatSynx"; }
    QM::Base::CTextPoint GetNeededStart() override { return QM::Base::CTextPoint(-1, -1); }
    QM::Base::CTextPoint GetNeededEnd() override { return QM::Base::CTextPoint(INT_MAX, INT_MAX); }

    // Takes the document's reader and joins its parser's live consumers.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CPhpFormatSynx"; }
    // Leaves the parser's consumers: the passes after this one parse without it.
    void Detach();

    const std::vector<TRange>& GetCodeRanges() const { return m_aRanges; }
    // The constructs of the last parse; the root ends at the end of the text lexed.
    const CPhpConstructTree& GetConstructTree() const { return m_aTree; }
    // The comments and the heredoc and nowdoc strings of the last parse, in text order.
    const std::vector<TRange>& GetComments() const { return m_aComments; }
    const std::vector<TRange>& GetHeredocs() const { return m_aHeredocs; }

    int m_nValid = 10;

private:
    // What the recogniser makes of a region.
    enum class EToken
    {
        Other,
        Keyword,
        Open,
        Close,
        EqualMore,
        Comma,
        Semicolon,
        Assign,
        Static,
        BlankLineEnd,
        ClassKeyword,
        FunctionKeyword,
    };
    struct SToken
    {
        EToken m_eKind = EToken::Other;
        // The bracket of Open and Close; the keyword of Keyword, in lower case.
        wchar_t m_cBracket = 0;
        std::wstring m_sWord;
        // The region's first character that is no blank.
        QM::Base::CTextPoint m_ptFirst;
    };

    void StartRange(const QM::Base::CTextPoint& pt);
    void EndRange(const QM::Base::CTextPoint& pt);
    // The code-range rule; true for a region that is no code to the recogniser (a comment).
    bool FollowRanges(const SStateRegion& region);

    // The recogniser.
    SToken Classify(const SStateRegion& region);
    void Recognise(const SStateRegion& region);
    void Statement(const SToken& token, const SStateRegion& region);
    int Create(int nKind, const SToken& token, const SStateRegion& region);
    void Push(int nNode, int nReturnState);
    // The stack top goes; Erase also takes it (with what came after it) out of the tree.
    void Pop();
    void Erase();
    SPhpConstruct& Top() { return m_aTree[m_aStack.back().second]; }
    bool TopIs(int nKind) const { return m_aStack.size() > 1 && m_aTree[m_aStack.back().second].m_nKind == nKind; }
    void AddAssignment(const SStateRegion& region);
    // Whether a "[" begins an array ("[1, 2]") rather than an index ("$a[1]").
    bool OpensShortArray(const SToken& token) const;
    // A "[" array's node, its first element begun; nReturnState is the state after its "]".
    void OpenShortArray(const SToken& token, const SStateRegion& region, int nReturnState);
    std::wstring_view TextOf(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to) const;
    std::size_t Offset(const QM::Base::CTextPoint& pt) const;
    QM::Base::CTextPoint PointAt(std::size_t nOffset) const;

    std::shared_ptr<IReader> m_pReader;
    std::weak_ptr<IParser> m_pParser;
    const ISynRegion* m_pPhpBegin = nullptr;
    const ISynRegion* m_pPhpEnd = nullptr;
    const ISynRegion* m_pStringBegin = nullptr;
    const ISynRegion* m_pStringEnd = nullptr;
    const ISynRegion* m_pStream = nullptr;
    const ISynRegion* m_pBase = nullptr;
    const ISynRegion* m_pKeyword = nullptr;
    const ISynRegion* m_pOpenBracket = nullptr;
    const ISynRegion* m_pCloseBracket = nullptr;
    const ISynRegion* m_pEqualMore = nullptr;
    const ISynRegion* m_pComma = nullptr;
    const ISynRegion* m_pSemicolon = nullptr;
    const ISynRegion* m_pAssign = nullptr;
    const ISynRegion* m_pStatic = nullptr;
    const ISynRegion* m_pArrow = nullptr;
    const ISynRegion* m_pClassKeyword = nullptr;
    const ISynRegion* m_pInterfaceKeyword = nullptr;
    const ISynRegion* m_pFunctionKeyword = nullptr;
    // The regions of the comment group: a comment is no code.
    std::vector<const ISynRegion*> m_aComment;
    bool m_bInCode = false;
    // Inside a heredoc, a nowdoc or a comment that began in code: the code goes on after it.
    bool m_bInVerbatim = false;
    QM::Base::CTextPoint m_verbatimEnd;
    std::vector<TRange> m_aRanges;
    std::vector<TRange> m_aComments;
    std::vector<TRange> m_aHeredocs;

    // The text of the parse: the reader's own block where it keeps one, else a copy.
    std::wstring m_sTextCopy;
    std::wstring_view m_text;
    std::vector<std::size_t> m_aLineStarts;

    int m_nState = 0;
    int m_nDepth = 0;
    int m_nSavedState = 0;
    bool m_bModifier = false;
    QM::Base::CTextPoint m_ptModifier;
    // The region before was "->", "?->" or "::": a word after it names a member.
    bool m_bAfterMember = false;
    CPhpConstructTree m_aTree;
    // (state to return to, node)
    std::vector<std::pair<int, int>> m_aStack;
};

} // namespace QM::SyntaxParser
