#include "Synx/Components/Semantic/PhpDocSemanticParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/DocumentedNodes.h"
#include "Synx/Components/Semantic/PartNames.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <algorithm>
#include <cwctype>
#include <initializer_list>
#include <unordered_map>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using namespace std::string_view_literals;

namespace
{

// Trimmed, and without the "*" that starts a comment line.
std::wstring_view Cleaned(std::wstring_view s)
{
    std::wstring_view t = TrimmedView(s);
    if (!t.empty() && t.front() == L'*')
        t = TrimmedView(t.substr(1));
    return t;
}

// The parts one after the other, in a string of their size.
std::wstring Joined(std::initializer_list<std::wstring_view> aParts)
{
    std::size_t nSize = 0;
    for (const std::wstring_view sPart : aParts)
        nSize += sPart.size();
    std::wstring s;
    s.reserve(nSize);
    for (const std::wstring_view sPart : aParts)
        s += sPart;
    return s;
}

// The first sentence: up to the first full stop, unless the text begins with one.
std::wstring_view FirstSentence(std::wstring_view s)
{
    const std::size_t n = s.find(L'.');
    return n != std::wstring_view::npos && n != 0 ? s.substr(0, n) : s;
}

using TNode = tree<SSemanticTreeNode>::iterator;

// What a parameter's name takes after its type, as most names are.
constexpr std::size_t kNameRoom = 24;

// How far a doc comment's type goes from the start of s: to white space outside brackets
// ("array<int, Foo>", "array{a: int}", "(A&B)|null"), or to a line break; nDepth holds the
// brackets open before s and after it.
std::size_t DocTypeLength(std::wstring_view s, int& nDepth)
{
    std::size_t i = 0;
    for (; i < s.size(); ++i)
    {
        const wchar_t ch = s[i];
        if (ch == L'\n' || ch == L'\r' || ((ch == L' ' || ch == L'\t') && nDepth == 0))
            break;
        if (ch == L'<' || ch == L'{' || ch == L'(' || ch == L'[')
            ++nDepth;
        else if ((ch == L'>' || ch == L'}' || ch == L')' || ch == L']') && nDepth > 0)
            --nDepth;
    }
    return i;
}

// Whether a type can begin with the character: a name, "\NS\Foo", "?Foo" or "(A&B)|null"
// (not "$name", a parameter without a type).
bool BeginsDocType(wchar_t ch)
{
    return ch == L'_' || ch == L'\\' || ch == L'?' || ch == L'(' || ch > 0x7f ||
           std::iswalpha(static_cast<wint_t>(ch));
}

// The variable name after blanks at the start of s ("$x", "&$x", "...$x"), and where it begins;
// empty when s goes on with something else.
std::wstring_view LeadingVariable(std::wstring_view s, std::size_t& nAt)
{
    nAt = s.find_first_not_of(L" \t");
    if (nAt == std::wstring_view::npos)
        return {};
    std::size_t nEnd = nAt;
    while (nEnd < s.size() && (s[nEnd] == L'&' || s[nEnd] == L'.'))
        ++nEnd;
    if (nEnd >= s.size() || s[nEnd] != L'$')
        return {};
    ++nEnd;
    while (nEnd < s.size() && (s[nEnd] == L'_' || s[nEnd] > 0x7f || std::iswalnum(static_cast<wint_t>(s[nEnd]))))
        ++nEnd;
    return s.substr(nAt, nEnd - nAt);
}

} // namespace

CPhpDocSemanticParser::CPhpDocSemanticParser(CDefRegions* pRegions) : m_php(PhpRegionsOf(pRegions))
{
    ListDocKinds();
}

void CPhpDocSemanticParser::ListDocKinds()
{
    const SPhpCommentSet& comment = *m_php.m_pComment;
    m_docKinds = TRegionKinds<9>({comment.m_aComment[3], comment.m_pDocContent, comment.m_pDocCommand,
                                  comment.m_pDocParamType, comment.m_pDocParamName, comment.m_pDocReturn,
                                  comment.m_pDocVarType, comment.m_pDocParamType2, comment.m_pDocParamName2});
}

CPhpDocSemanticParser::~CPhpDocSemanticParser()
{
    if (auto pParser = m_pParser.lock())
    {
        pParser->RemoveBackgroundConsumer(this);
        pParser->RemoveEndConsumer(&m_listener);
    }
    m_nValid = 100;
}

void CPhpDocSemanticParser::InitComponent(ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    if (auto pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(ReaderPartName())))
        SetReader(pReader);
    if (auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(ParserPartName())))
    {
        pParser->AddBackgroundConsumer(this);
        pParser->AddEndConsumer(&m_listener);
        m_pParser = pParser;
    }
    for (const auto& pSemantic : pDocument->GetSemanticParsers())
        if (pSemantic->GetLanguage() == L"PHP")
            m_spPhpParser = pSemantic;
    if (!m_spPhpParser)
        throw QM::Base::CCriticalError(L"No php SP!!!", 430, "Components\\SemanticParser\\PhpDocSemanticParser");
}

std::wstring_view CPhpDocSemanticParser::TextOf(const SStateRegion& r)
{
    if (std::wstring_view s; m_pRunLines && CRegionText::InLines(*m_pRunLines, r.m_ptStart, r.m_ptEnd, s))
        return s;
    return m_text.Of(m_spReader, r);
}

bool CPhpDocSemanticParser::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    m_spReader = std::move(pReader);
    // The PHP parser rebuilt its tree in this pass (it comes first): the doc texts go into it
    // again, or the nodes would lose them until the next full pass.
    const auto* pPhp = dynamic_cast<const CPhpSemanticParser*>(m_spPhpParser.get());
    const bool bFull = change.m_nMode == SChangedRange::Full || (pPhp && pPhp->RebuiltInThisPass());
    // A pass in which it read a stretch again, from the start of the scope around the edit, made
    // the nodes there again with no doc types (a local's "@var", a property's): the comments of
    // the stretch are written into them again.
    const bool bStretch = !bFull && pPhp && pPhp->InThisPass();
    // Within one line the ranges only move, and the edit moved them already.
    if (!bFull && !bStretch && change.m_ptFrom.y == change.m_ptTo.y)
    {
        m_spReader = m_spOwnReader;
        return false;
    }
    ListDocKinds();
    m_bInDoc = 0;
    m_aParsedRanges.clear();
    m_aBlocks.clear();
    m_aProperties.clear();
    m_aGlobals.clear();
    m_bInParam = m_bInReturn = 0;
    // The ranges of the whole text are found again, so that those of comments gone go too.
    m_bRangesOnly = bFull || bStretch ? 0 : 1;
    m_ptTagsFrom = bFull ? CTextPoint(0, 0) : pPhp->ResumedAt();
    m_bReadBlock = 0;
    std::lock_guard lock(m_lock);
    m_aEditsSincePass.clear();
    m_bPassRunning = true;
    return true;
}

inline bool CPhpDocSemanticParser::MayRead(const SStateRegion& r) const
{
    return m_bInDoc || m_docKinds.Holds(r.m_pRegion);
}

bool CPhpDocSemanticParser::OnRegion(const SStateRegion& r)
{
    // Every region of the text comes here, most of them code outside any doc comment: there
    // only a doc comment's opener and the doc kinds have anything to tell (the kinds are
    // listed again at each pass).
    if (!MayRead(r))
        return false;
    TrackComment(r);
    if (m_bReadBlock)
        ReadTag(r);
    return false;
}

void CPhpDocSemanticParser::OnRegionRun(const SStateRegion* pFirst, std::size_t nCount)
{
    // Outside a doc comment only its opener has anything to tell (a doc kind there is let go by
    // TrackComment, and no tag is read before an opener): the regions up to the next opener are
    // passed over by their kind alone, most of a file's. Inside one every region is read.
    const ISynRegion* const pOpener = m_php.m_pComment->m_aComment[3];
    const CRunLines runLines(m_pRunLines, m_text, m_spReader);
    for (std::size_t i = 0; i < nCount; ++i)
    {
        if (!m_bInDoc)
        {
            while (i < nCount && pFirst[i].m_pRegion != pOpener)
                ++i;
            if (i == nCount)
                break;
        }
        CPhpDocSemanticParser::OnRegion(pFirst[i]);
    }
}

void CPhpDocSemanticParser::TrackComment(const SStateRegion& r)
{
    const SPhpCommentSet& comment = *m_php.m_pComment;
    if (r.m_pRegion == comment.m_aComment[3])
    {
        m_bReadBlock = !m_bRangesOnly && !(r.m_ptStart < m_ptTagsFrom) ? 1 : 0;
        if (m_bReadBlock)
        {
            m_block = SPhpDocBlock();
            m_sDescription.clear();
            m_sParamLines.clear();
            m_sReturnText.clear();
            m_bSummaryDone = m_bInParam = m_bInReturn = 0;
        }
        m_aParsedRanges.emplace_back(r.m_ptEnd, r.m_ptEnd);
        m_bInDoc = 1;
        return;
    }
    if (!m_bInDoc || m_aParsedRanges.empty())
        return;
    if (r.m_pRegion == comment.m_aComment[0] || r.m_pRegion == comment.m_aComment[1])
    {
        if (m_bReadBlock)
        {
            m_block.m_ptEnd = r.m_ptStart;
            if (!m_block.m_pOwner || m_block.m_pOwner == m_php.m_pFunction->m_pName)
                m_block.m_sHelp = Help();
            // The block's texts go with it; the next opener starts a new one.
            m_aBlocks.push_back(std::move(m_block));
            m_block = SPhpDocBlock();
            m_bSummaryDone = m_bInParam = m_bInReturn = 0;
        }
        m_aParsedRanges.back().second = r.m_ptStart;
        m_bInDoc = m_bReadBlock = 0;
    }
    else
        m_aParsedRanges.back().second = r.m_ptEnd;
}

void CPhpDocSemanticParser::ReadTag(const SStateRegion& r)
{
    const SPhpCommentSet& c = *m_php.m_pComment;
    const ISynRegion* R = r.m_pRegion;
    const ISynRegion* pFunction = m_php.m_pFunction->m_pName;
    if (R != c.m_pDocContent)
        m_nOpenType = kNoOpenType;
    if (R == c.m_pDocContent)
    {
        // Past the summary, with no tag's text or type waiting for it, a content line tells
        // nothing (most lines of a long description): its text is not read.
        if (m_bSummaryDone && !m_bInParam && !m_bInReturn && m_nOpenType == kNoOpenType)
            return;
        const std::wstring_view t = Cleaned(ContinueType(r, TextOf(r)));
        if (!m_bSummaryDone)
        {
            if (!t.empty())
                (m_sDescription += L' ') += t;
            else if (m_sDescription.empty())
                m_sDescription += L" ";
            else
                m_bSummaryDone = 1;
        }
        if (m_bInParam && !t.empty())
        {
            (m_sParamLines += L" - ") += FirstSentence(t);
            m_bInParam = 0;
        }
        if (m_bInReturn && !t.empty())
        {
            m_sReturnText = FirstSentence(t);
            m_bInReturn = 0;
        }
    }
    else if (R == c.m_pDocCommand)
    {
        m_bInParam = m_bInReturn = 0;
        const std::wstring_view sTag = TrimmedView(TextOf(r));
        if (sTag == L"@param"sv)
        {
            m_block.m_aParamTexts.emplace_back();
            m_sParamLines += L"\n    ";
            OpenType(kOpenParam, r, false);
        }
        else if (sTag == L"@return"sv)
            OpenType(kOpenReturn, r, false);
        else if (sTag == L"@var"sv)
            OpenType(kOpenVar, r, false);
        else if (sTag == L"@property"sv)
            OpenType(kOpenProperty, r, false);
        else if (sTag == L"@global"sv)
            OpenType(kOpenGlobal, r, false);
        else if (sTag == L"@"sv)
            OpenType(kOpenTagWord, r, false);
    }
    else if (R == c.m_pDocParamType)
    {
        const std::wstring_view t = TrimmedView(TextOf(r));
        if (m_block.m_aParamTexts.empty())
            m_block.m_aParamTexts.emplace_back();
        std::wstring& sParam = m_block.m_aParamTexts.back();
        // Room for the name that follows the type, in the same block.
        if (sParam.empty())
            sParam.reserve(t.size() + kNameRoom);
        sParam += t;
        m_block.m_pOwner = pFunction;
        m_bInParam = 1;
        m_sParamLines += t;
        OpenType(kOpenParam, r, true, t);
    }
    else if (R == c.m_pDocParamName)
    {
        const std::wstring_view t = TrimmedView(TextOf(r));
        if (!m_block.m_aParamTexts.empty())
        {
            // "@param $x": the name without a type before it.
            std::wstring& sParam = m_block.m_aParamTexts.back();
            if (!sParam.empty())
            {
                sParam += L' ';
                m_sParamLines += L' ';
            }
            sParam += t;
            m_sParamLines += t;
        }
        else
        {
            m_block.m_aParamTexts.emplace_back(t);
            (m_sParamLines += L"\n    ") += t;
        }
        m_block.m_pOwner = pFunction;
        m_bInParam = 1;
    }
    else if (R == c.m_pDocReturn)
    {
        m_block.m_sReturnType = TrimmedView(TextOf(r));
        m_block.m_pOwner = pFunction;
        m_bInReturn = 1;
        OpenType(kOpenReturn, r, true, m_block.m_sReturnType);
    }
    else if (R == c.m_pDocVarType)
    {
        m_block.m_sVarType = TrimmedView(TextOf(r));
        m_block.m_pOwner = m_php.m_pVar->m_pName;
        OpenType(kOpenVar, r, true, m_block.m_sVarType);
    }
    else if (R == c.m_pDocParamType2)
    {
        m_sPropertyType = TrimmedView(TextOf(r));
        OpenType(kOpenProperty, r, true, m_sPropertyType);
    }
    else if (R == c.m_pDocParamName2)
    {
        std::wstring_view t = TrimmedView(TextOf(r));
        if (!t.empty() && t.front() == L'$')
            t.remove_prefix(1);
        if (!t.empty())
            m_aProperties.push_back({std::wstring(t), m_sPropertyType, r.m_ptStart, r.m_ptEnd});
    }
}

void CPhpDocSemanticParser::OpenType(EOpenType nType, const SStateRegion& r, bool bBegun, std::wstring_view sType)
{
    m_nOpenType = nType;
    m_bTypeBegun = bBegun;
    m_nTypeDepth = 0;
    DocTypeLength(sType, m_nTypeDepth);
    m_ptTypeEnd = r.m_ptEnd;
    // A property's type region is the type whole; without one the content gives it.
    if (nType == kOpenProperty && !bBegun)
        m_sPropertyType.clear();
}

std::wstring_view CPhpDocSemanticParser::ContinueType(const SStateRegion& r, std::wstring_view sText)
{
    EOpenType nType = m_nOpenType;
    m_nOpenType = kNoOpenType;
    if (nType == kNoOpenType || r.m_ptStart != m_ptTypeEnd)
        return sText;
    std::size_t nAt = 0;
    if (nType == kOpenTagWord)
    {
        constexpr std::wstring_view kGlobal = L"global";
        if (!sText.starts_with(kGlobal) || sText.size() == kGlobal.size() ||
            (sText[kGlobal.size()] != L' ' && sText[kGlobal.size()] != L'\t'))
            return sText;
        nType = kOpenGlobal;
        nAt = kGlobal.size();
    }
    if (!m_bTypeBegun)
    {
        nAt = sText.find_first_not_of(L" \t", nAt);
        // "$this" is a type too: what a fluent method returns.
        if (nAt == std::wstring_view::npos ||
            (!BeginsDocType(sText[nAt]) && !(nType == kOpenReturn && sText.substr(nAt).starts_with(L"$this"))))
            return sText;
    }
    const std::size_t nLength = DocTypeLength(sText.substr(nAt), m_nTypeDepth);
    const std::wstring_view sMore = sText.substr(nAt, nLength);
    std::wstring_view sRest = sText.substr(nAt + nLength);
    const ISynRegion* pFunction = m_php.m_pFunction->m_pName;
    std::size_t nNameAt = 0;
    switch (nType)
    {
    case kOpenReturn:
        if (sMore.empty())
            break;
        m_block.m_sReturnType += sMore;
        m_block.m_pOwner = pFunction;
        m_bInReturn = 1;
        break;
    case kOpenVar:
    {
        if (!sMore.empty())
        {
            m_block.m_sVarType += sMore;
            m_block.m_pOwner = m_php.m_pVar->m_pName;
        }
        if (m_block.m_sVarType.empty())
            break;
        std::wstring_view sName = LeadingVariable(sRest, nNameAt);
        if (sName.size() < 2 || sName.front() != L'$')
            break;
        // The type and the name lie on the content's first line.
        const int nNameX = r.m_ptStart.x + static_cast<int>(nAt + nLength + nNameAt);
        sRest.remove_prefix(nNameAt + sName.size());
        m_block.m_sVarName = sName.substr(1);
        m_block.m_ptVarName = CTextPoint(nNameX, r.m_ptStart.y);
        m_block.m_ptVarNameEnd = CTextPoint(nNameX + static_cast<int>(sName.size()), r.m_ptStart.y);
        break;
    }
    case kOpenParam:
    {
        if (m_block.m_aParamTexts.empty())
            m_block.m_aParamTexts.emplace_back();
        std::wstring& sParam = m_block.m_aParamTexts.back();
        sParam += sMore;
        m_sParamLines += sMore;
        const std::wstring_view sName =
            sParam.empty() ? std::wstring_view() : LeadingVariable(sRest, nNameAt);
        if (!sName.empty())
        {
            (sParam += L' ') += sName;
            (m_sParamLines += L' ') += sName;
            sRest.remove_prefix(nNameAt + sName.size());
        }
        if (!sMore.empty())
        {
            m_block.m_pOwner = pFunction;
            m_bInParam = 1;
        }
        break;
    }
    case kOpenProperty:
    {
        m_sPropertyType += sMore;
        std::wstring_view sName = LeadingVariable(sRest, nNameAt);
        if (sName.empty())
            break;
        // The type and the name lie on the content's first line.
        const int nNameX = r.m_ptStart.x + static_cast<int>(nAt + nLength + nNameAt);
        const CTextPoint ptName(nNameX, r.m_ptStart.y);
        const CTextPoint ptNameEnd(nNameX + static_cast<int>(sName.size()), r.m_ptStart.y);
        sRest.remove_prefix(nNameAt + sName.size());
        while (!sName.empty() && sName.front() != L'$')
            sName.remove_prefix(1);
        sName.remove_prefix(1);
        if (!sName.empty())
            m_aProperties.push_back({std::wstring(sName), m_sPropertyType, ptName, ptNameEnd});
        break;
    }
    case kOpenGlobal:
    {
        std::wstring_view sName = sMore.empty() ? std::wstring_view() : LeadingVariable(sRest, nNameAt);
        if (sName.empty() || sName.front() != L'$')
            break;
        const int nNameX = r.m_ptStart.x + static_cast<int>(nAt + nLength + nNameAt);
        sRest.remove_prefix(nNameAt + sName.size());
        sName.remove_prefix(1);
        if (!sName.empty())
            m_aGlobals.push_back({std::wstring(sName), std::wstring(sMore), CTextPoint(nNameX, r.m_ptStart.y),
                                  CTextPoint(nNameX + 1 + static_cast<int>(sName.size()), r.m_ptStart.y)});
        break;
    }
    case kNoOpenType:
    case kOpenTagWord:
        break;
    }
    return sRest;
}

void CPhpDocSemanticParser::OnParseEnd()
{
    {
        std::lock_guard lock(m_lock);
        std::vector<TDocRange> aRanges = m_aParsedRanges;
        for (const SChangedRange& edit : m_aEditsSincePass)
            Shift(aRanges, edit);
        m_aEditsSincePass.clear();
        m_bPassRunning = false;
        std::stable_sort(aRanges.begin(), aRanges.end(),
                         [](const TDocRange& a, const TDocRange& b) { return a.first < b.first; });
        m_aDocRanges = std::move(aRanges);
    }
    if (m_bRangesOnly)
        return;
    AttachToTree();
    // The blocks have been written into the tree; their texts go now, on the thread that made
    // them, not with the document (a file parsed for the code model ends on another thread).
    // So does the lists' room: a file's thousand comments left some 50 kB reserved in each open
    // document between passes, and the next full pass grows them again at little cost.
    // (Assigning "{}" would keep the room: a vector's initialiser-list assignment reuses it.)
    m_aBlocks = std::vector<SPhpDocBlock>();
    m_aProperties = std::vector<SPhpDocProperty>();
    m_aGlobals = std::vector<SPhpDocProperty>();
}

std::size_t CPhpDocSemanticParser::PassListBytes() const
{
    return m_aBlocks.capacity() * sizeof(SPhpDocBlock) + (m_aProperties.capacity() + m_aGlobals.capacity()) *
                                                             sizeof(SPhpDocProperty);
}

std::wstring CPhpDocSemanticParser::Help() const
{
    // Each part labelled, and left out when it says nothing.
    return Joined({m_sDescription.empty() ? L"" : L"\nDescription\n    ", m_sDescription,
                   m_sParamLines.empty() ? L"" : L"\n\nParameters:", m_sParamLines,
                   m_sReturnText.empty() ? L"" : L"\n\nReturn:\n   ", m_sReturnText});
}

namespace
{

// "@var Foo $x" names what it types: the variable of that name in the scope the comment lies in,
// wherever there it is assigned (above its assignment, or inside a loop over it). In code a name
// the scope has none of becomes one: a template's "/** @var WP_Post $post */" tells of what the
// file that includes it set. False when the comment lies in a class body and names none of its
// properties: the comment then types what follows it, as an unnamed one does.
bool TypeNamedVariable(tree<SSemanticTreeNode>& t, CDocumentedNodes& documented, const SPhpRegions& php,
                       SPhpDocBlock& block)
{
    const TNode scope = documented.ScopeOf(block.m_ptEnd);
    if (!scope)
        return false;
    const ISynRegion* pVar = php.m_pVar->m_pName;
    TNode variable = nullptr;
    for (TNode c = scope->first_child; c && !variable; c = c->next_sibling)
        if (c->data.m_pRegion == pVar && c->data.m_sName == block.m_sVarName)
            variable = c;
    if (!variable)
    {
        if (scope != t.begin() && scope->data.m_pRegion != php.m_pFunction->m_pName)
            return false;
        SSemanticTreeNode added(block.m_sVarName, pVar, block.m_ptVarName.x, block.m_ptVarName.y,
                                block.m_ptVarNameEnd.x, block.m_ptVarNameEnd.y, GENERIC_NODE);
        variable = t.append_child(scope, added);
        documented.Forget(scope);
    }
    variable->data.m_Info.Set(&SPhpMemberInfo::m_sType, std::move(block.m_sVarType));
    return true;
}

} // namespace

void CPhpDocSemanticParser::AttachToTree()
{
    tree<SSemanticTreeNode>* pTree = m_spPhpParser ? m_spPhpParser->GetSemanticTree() : nullptr;
    if (!pTree || pTree->empty())
        return;
    CDocumentedNodes documented(*pTree);
    // The blocks go once written (OnParseEnd): their texts move into the nodes.
    const ISynRegion* pVar = m_php.m_pVar->m_pName;
    for (SPhpDocBlock& block : m_aBlocks)
    {
        if (block.m_pOwner == pVar && !block.m_sVarName.empty() &&
            TypeNamedVariable(*pTree, documented, m_php, block))
            continue;
        const TNode node = documented.Of(block.m_ptEnd);
        if (!node)
            continue;
        SSemanticTreeNode& n = node->data;
        if (!block.m_pOwner || block.m_pOwner == m_php.m_pFunction->m_pName)
        {
            // A comment without @return leaves the type the declaration gives ("): Foo").
            if (!block.m_sReturnType.empty())
                n.m_Info.Set(&SPhpMemberInfo::m_sReturnType, std::move(block.m_sReturnType));
            if (n.m_ptStart < n.m_Info->m_ptBody && m_spReader)
            {
                std::wstring sHead = m_spReader->GetTextRange(n.m_ptStart.x, n.m_ptStart.y, n.m_Info->m_ptBody.x,
                                                              n.m_Info->m_ptBody.y);
                const std::size_t nAt = sHead.find(L"function");
                if (nAt != std::wstring::npos)
                    sHead.erase(nAt, 8);
                n.m_Info.Set(&SPhpMemberInfo::m_sValue,
                             Joined({L"\nDefinition\n    ", TrimmedView(sHead), L"\n", block.m_sHelp}));
            }
            else
                n.m_Info.Set(&SPhpMemberInfo::m_sValue, std::move(block.m_sHelp));
            if (n.m_Info->m_aParams.size() == block.m_aParamTexts.size())
                n.m_Info.Set(&SPhpMemberInfo::m_aParams, std::move(block.m_aParamTexts));
        }
        else if (block.m_pOwner == pVar)
            n.m_Info.Set(&SPhpMemberInfo::m_sType, std::move(block.m_sVarType));
    }
    for (const SPhpDocProperty& property : m_aProperties)
    {
        const TNode node = documented.Of(property.m_ptEnd);
        if (!node || node->data.m_pRegion != m_php.m_pClass->m_pName)
            continue;
        SSemanticTreeNode member(property.m_sName, m_php.m_pVar->m_pName, property.m_ptStart.x,
                                 property.m_ptStart.y, property.m_ptEnd.x, property.m_ptEnd.y, GENERIC_NODE);
        member.m_Info.Set(&SPhpMemberInfo::m_sType, property.m_sType);
        pTree->append_child(node, member);
        documented.Forget(node);
    }
    if (m_aGlobals.empty())
        return;
    // A documented global is a variable of the file's top level, as PHP has it once assigned:
    // the one there takes the type unless it has one, else one is added, once a name.
    const TNode root = pTree->begin();
    std::unordered_map<std::wstring_view, TNode> variables;
    for (TNode c = root->first_child; c; c = c->next_sibling)
        if (c->data.m_pRegion == pVar)
            variables.emplace(c->data.m_sName, c);
    for (const SPhpDocProperty& global : m_aGlobals)
    {
        if (const auto it = variables.find(global.m_sName); it != variables.end())
        {
            if (it->second->data.m_Info->m_sType.empty())
                it->second->data.m_Info.Set(&SPhpMemberInfo::m_sType, global.m_sType);
            continue;
        }
        SSemanticTreeNode variable(global.m_sName, pVar, global.m_ptStart.x, global.m_ptStart.y, global.m_ptEnd.x,
                                   global.m_ptEnd.y, GENERIC_NODE);
        variable.m_Info.Set(&SPhpMemberInfo::m_sType, global.m_sType);
        const TNode added = pTree->append_child(root, variable);
        variables.emplace(added->data.m_sName, added);
    }
}

void CPhpDocSemanticParser::Shift(std::vector<TDocRange>& aRanges, const SChangedRange& change) const
{
    const CTextPoint from = change.m_ptFrom, to = change.m_ptTo;
    if (change.m_nMode == SChangedRange::Inserted)
    {
        const auto Move = [&](CTextPoint& pt)
        {
            if (pt < from)
                return;
            if (pt.y == from.y)
                pt.x += to.x - from.x;
            pt.y += to.y - from.y;
        };
        for (TDocRange& range : aRanges)
        {
            Move(range.first);
            Move(range.second);
        }
        return;
    }
    if (change.m_nMode != SChangedRange::Deleted)
        return;
    // A comment deleted with both its delimiters leaves no range behind.
    std::erase_if(aRanges, [&](const TDocRange& range) { return from < range.first && range.second < to; });
    const auto Move = [&](CTextPoint& pt)
    {
        if (pt >= to)
        {
            if (pt.y == to.y)
                pt.x += from.x - to.x;
            pt.y += from.y - to.y;
        }
        else if (pt > from)
            pt = from;
    };
    for (TDocRange& range : aRanges)
    {
        Move(range.first);
        Move(range.second);
    }
}

void CPhpDocSemanticParser::OnTextChanged(const SChangedRange& change)
{
    if (change.m_nMode == SChangedRange::Full)
        return;
    std::lock_guard lock(m_lock);
    Shift(m_aDocRanges, change);
    if (m_bPassRunning)
        m_aEditsSincePass.push_back(change);
}

bool CPhpDocSemanticParser::IsInDocComment(int x, int y)
{
    const CTextPoint pt(x, y);
    std::lock_guard lock(m_lock);
    return std::any_of(m_aDocRanges.begin(), m_aDocRanges.end(),
                       [&](const TDocRange& range) { return range.first <= pt && pt <= range.second; });
}

std::vector<TDocRange> CPhpDocSemanticParser::GetDocRanges()
{
    std::lock_guard lock(m_lock);
    return m_aDocRanges;
}

} // namespace QM::SyntaxParser
