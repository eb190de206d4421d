#include "Synx/Components/Semantic/PhpSemanticParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

constexpr const char* kSource = "Components\\SemanticParser\\PhpSemanticParser";
constexpr std::wstring_view kDelimiters = L"+-*/~!#$%^&()=|\\[]{}:;<,>.?@`\"' \t\n\r";

CTextPoint Clamped(int x, int y)
{
    return CTextPoint(std::max(x, 0), y);
}

bool IsNameStart(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || ch == L'_' || ch >= 0x80;
}

// A word as PHP reads a name: a letter, "_" or a character past ASCII, then those or digits.
bool IsName(std::wstring_view s)
{
    if (s.empty() || !IsNameStart(s[0]))
        return false;
    return std::all_of(s.begin() + 1, s.end(), [](wchar_t ch) { return IsNameStart(ch) || (ch >= L'0' && ch <= L'9'); });
}

// Keywords are read in any case.
bool IsKeyword(std::wstring_view s, std::wstring_view sKeyword)
{
    return s.size() == sKeyword.size() &&
           std::equal(s.begin(), s.end(), sKeyword.begin(),
                      [](wchar_t a, wchar_t b) { return (a >= L'A' && a <= L'Z' ? a - L'A' + L'a' : a) == b; });
}

// A member's visibility as the member info keeps it: 1 public, 2 protected, 3 private, 0 none.
int VisibilityOf(std::wstring_view s)
{
    return IsKeyword(s, L"public") ? 1 : IsKeyword(s, L"protected") ? 2 : IsKeyword(s, L"private") ? 3 : 0;
}

} // namespace

CPhpSemanticParser::CPhpSemanticParser(CDefRegions* pRegions, bool bFileMode)
    : CSemanticParserBase(pRegions, PhpRegionsOf(pRegions).m_pBase->m_pArea, L""), m_php(PhpRegionsOf(pRegions)),
      m_bFileMode(bFileMode)
{
    m_tree.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    m_ptNeededStart = CTextPoint(INT_MAX, INT_MAX);
    m_ptNeededEnd = CTextPoint(0, 0);
    const SPhpCommentSet& comment = *m_php.m_pComment;
    m_docKinds = TRegionKinds<10>({comment.m_aComment[3], comment.m_aComment[4], comment.m_pDocContent,
                                   comment.m_pDocCommand, comment.m_pDocParamType, comment.m_pDocParamName,
                                   comment.m_pDocReturn, comment.m_pDocVarType, comment.m_pDocParamType2,
                                   comment.m_pDocParamName2});
}

CPhpSemanticParser::~CPhpSemanticParser()
{
    m_aStack.clear();
}

bool CPhpSemanticParser::IsSignificantChar(const SChangedRange& change)
{
    return !change.m_sText.empty() &&
           std::wstring_view(L"(){}, ;\t\n\r").find(change.m_sText[0]) != std::wstring_view::npos;
}

bool CPhpSemanticParser::MovesAreaBounds(const SChangedRange& change) const
{
    return std::any_of(change.m_aRelexedKinds.begin(), change.m_aRelexedKinds.end(), [this](const ISynRegion* pKind)
                       { return pKind == m_php.m_pDelimiter->m_pBegin || pKind == m_php.m_pDelimiter->m_pEnd; });
}

// ---- text of regions

std::wstring CPhpSemanticParser::Text(const CTextPoint& from, const CTextPoint& to)
{
    return m_pReader ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
}

wchar_t CPhpSemanticParser::LastChar(const SStateRegion& r)
{
    if (wchar_t ch = 0; m_pRunLines && CRegionText::CharInLines(*m_pRunLines, r.m_ptEnd, ch))
        return ch;
    return m_lastChar.CharBefore(m_pReader, r.m_ptEnd);
}

std::wstring_view CPhpSemanticParser::ViewOf(const CTextPoint& from, const CTextPoint& to)
{
    if (std::wstring_view s; m_pRunLines && CRegionText::InLines(*m_pRunLines, from, to, s))
        return s;
    return m_lastChar.Of(m_pReader, from, to);
}

bool CPhpSemanticParser::IsSkippable(const SStateRegion& r)
{
    const SPhpCommentSet& comment = *m_php.m_pComment;
    const ISynRegion* R = r.m_pRegion;
    if (R == comment.m_aComment[0] || R == comment.m_aComment[1] || R == comment.m_aComment[2])
        return true;
    if (R != m_php.m_pBase->m_pBase)
        return false;
    const std::wstring_view s = ViewOf(r.m_ptStart, r.m_ptEnd);
    return !s.empty() && s.back() == L'\n';
}

std::wstring_view CPhpSemanticParser::WordView(const SStateRegion& r)
{
    return TrimmedView(ViewOf(r.m_ptStart, r.m_ptEnd));
}

bool CPhpSemanticParser::ReadTypePart(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    std::wstring& sType = m_sPendingType;
    const bool bJoins = !sType.empty() && std::wstring_view(L"|&(").find(sType.back()) != std::wstring_view::npos;
    if (R == base.m_pWord || (bJoins && (R == base.m_pKeyword || R == base.m_pStatic)))
    {
        if (!bJoins)
            sType.clear();
        sType += WordView(r);
        return true;
    }
    if (R == base.m_pBase)
    {
        // The lexer joins marks that stand together: "|\N\B" is "|\", a word, "\" and a word.
        const std::wstring_view s = WordView(r);
        if (s.empty() || s.find_first_not_of(L"|&?\\") != std::wstring_view::npos)
            return false;
        for (const wchar_t ch : s)
        {
            if (ch == L'?')
                // "?A" is stored as "A", as a nullable class is looked up by its name.
                sType.clear();
            else if (ch == L'\\')
                // "\NS\A": the part is the last word of the name.
                sType.erase(sType.find_last_of(L"|&(") + 1);
            else if (!sType.empty() && std::wstring_view(L"|&(").find(sType.back()) == std::wstring_view::npos)
                sType += ch;
        }
        return true;
    }
    // The brackets of "(A&B)|null": one opens a part of its own, one closes a part it opened.
    if (R == base.m_pOpenBracket && LastChar(r) == L'(' && (sType.empty() || sType.back() == L'|'))
    {
        sType += L'(';
        return true;
    }
    if (R == base.m_pCloseBracket && LastChar(r) == L')' && !bJoins &&
        std::count(sType.begin(), sType.end(), L'(') > std::count(sType.begin(), sType.end(), L')'))
    {
        sType += L')';
        return true;
    }
    return false;
}

bool CPhpSemanticParser::IsNameWord(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    const SPhpFunctionSet& function = *m_php.m_pFunction;
    const bool bWordRegion = R == base.m_pWord || R == base.m_pKeyword || R == function.m_pCall ||
                             R == function.m_pName || R == function.m_pKeyword || R == m_php.m_pClass->m_pKeyword ||
                             R == m_php.m_pClass->m_pName || R == m_php.m_pClass->m_pExtends ||
                             R == m_php.m_pInterface->m_pKeyword || R == m_php.m_pInterface->m_pName ||
                             R == base.m_pNew || R == base.m_pStatic || R == base.m_pInclude ||
                             R == m_php.m_pVar->m_pKeyword;
    return bWordRegion && IsName(WordView(r));
}

CTextPoint CPhpSemanticParser::WordStart(const SStateRegion& r)
{
    // Counted from the region's start: a keyword's region runs on over a line break after it
    // ("class\nFoo"), and a partial pass resumes where the declaration starts.
    CTextPoint pt = r.m_ptStart;
    for (const wchar_t ch : ViewOf(r.m_ptStart, r.m_ptEnd))
        if (ch == L'\n')
            pt = CTextPoint(0, pt.y + 1);
        else if (std::iswspace(static_cast<wint_t>(ch)))
            ++pt.x;
        else
            break;
    return pt;
}

std::wstring CPhpSemanticParser::PlainWord(const SStateRegion& r)
{
    const std::wstring_view s = WordView(r);
    return s.find_first_of(kDelimiters.data(), 0, kDelimiters.size()) == std::wstring_view::npos ? std::wstring(s)
                                                                                               : std::wstring();
}

// ---- scopes and nodes

CPhpSemanticParser::iterator CPhpSemanticParser::Root()
{
    return m_tree.begin();
}

CPhpSemanticParser::iterator CPhpSemanticParser::Top()
{
    if (m_aStack.empty())
        m_aStack.push_back({Root(), Scope, 0, 0});
    return m_aStack.back().node;
}

void CPhpSemanticParser::Pop()
{
    // The root stays: what follows a stray closer is still code at the top level.
    if (m_aStack.size() > 1)
        m_aStack.pop_back();
}

void CPhpSemanticParser::FillPending(const SStateRegion& r, const ISynRegion* pRegion)
{
    if (!pRegion)
        pRegion = r.m_pRegion;
    m_pending = SSemanticTreeNode(std::wstring(WordView(r)), pRegion, m_ptPendingStart.x, m_ptPendingStart.y, r.m_ptEnd.x,
                                  r.m_ptEnd.y, GENERIC_NODE);
    if (pRegion == m_php.m_pFunction->m_pName || pRegion == m_php.m_pVar->m_pName)
    {
        m_pending.m_Info.Set(&SPhpMemberInfo::m_nStatic, m_bStatic ? 5 : 0);
        m_pending.m_Info.Set(&SPhpMemberInfo::m_nVisibility, m_nVisibility);
    }
    m_bStatic = false;
    m_nVisibility = 0;
}

bool CPhpSemanticParser::IsScopeNode(const SSemanticTreeNode& n) const
{
    return n.m_pRegion == m_php.m_pClass->m_pName || n.m_pRegion == m_php.m_pInterface->m_pName ||
           n.m_pRegion == m_php.m_pFunction->m_pName;
}

CPhpSemanticParser::iterator CPhpSemanticParser::FindChild(iterator parent, int nLine, bool bChanges)
{
    m_bFoundStored = false;
    // A partial pass looks among the stored children too, each parent's indexed when first asked.
    if (!m_bFullPass && m_indexed.insert(parent).second)
        for (iterator c = parent->first_child; c; c = c->next_sibling)
            m_index.emplace(SChildKeyInPlace{parent, c->data.m_pRegion, c->data.m_sName}, c);
    const auto [first, last] = m_index.equal_range(SChildKeyInPlace{parent, m_pending.m_pRegion, m_pending.m_sName});
    if (first == last)
        return nullptr;
    // The declaration at this very place, else the latest this pass made, else the first stored.
    iterator c = nullptr, latest = nullptr;
    for (auto it = first; it != last; ++it)
        if (it->second->data.m_ptStart == m_pending.m_ptStart)
            c = it->second;
        else if (it->second->data.m_bUsed)
            latest = it->second;
    // A variable or constant this pass met before is the one a whole pass takes here too: a
    // stored one at this place was a first declaration the text now makes further up.
    if (c && !c->data.m_bUsed && latest && !IsScopeNode(m_pending))
        c = latest;
    if (!c)
        c = latest ? latest : first->second;
    // A stored node of the stretch read again that this pass has not met yet.
    const bool bStored = !c->data.m_bUsed;
    if (c->data.m_ptStart == m_pending.m_ptStart)
    {
        // Found where it stood before: the tree confirms it in place (and must find this very node).
        if (m_tree.FindOrAddChild(parent, m_pending) != c)
            throw QM::Base::CCriticalError(L"resIter == it", nLine, kSource);
        if (bStored)
        {
            // What the parser writes is written again from this text. What the doc comments
            // wrote (return type, help) stays on the scope read again, whose comment lies in
            // front of the stretch; the doc comments of the stretch are read again with it and
            // write into the rest (a comment gone takes what it said with it).
            SPhpMemberInfo info = m_pending.m_Info;
            if (c == m_itResumed)
            {
                info.m_sReturnType = c->data.m_Info->m_sReturnType;
                info.m_sValue = c->data.m_Info->m_sValue;
            }
            c->data.m_Info = std::move(info);
            c->data.m_ptEnd = m_pending.m_ptEnd;
            m_bFoundStored = true;
        }
    }
    else if (bStored)
        // Its place is gone or comes later: here the text declares it anew.
        return nullptr;
    else if (IsScopeNode(c->data))
        // A function or class declared again is another declaration, with its own range, body
        // and members: taken as the first, its range would run from the first to the last and
        // hold all the code between them (the documented head of it too, as text).
        return nullptr;
    else if (m_bRecording && bChanges && c->data.m_ptStart < m_ptResume)
        // Declared or used again in the stretch, it may take what the stored parse did not give
        // it before the stretch.
        m_bReadWhole = true;
    return c;
}

CPhpSemanticParser::iterator CPhpSemanticParser::AddNew(iterator parent)
{
    // A pass builds its tree afresh: a new child goes last, and each node's children are put in
    // the tree's order once, when the pass ends (one at a time would cost a walk per node).
    // The pending record goes into the tree; nothing reads it again before the next is filled.
    const iterator node = m_tree.append_child(parent, std::move(m_pending));
    m_index.emplace(SChildKeyInPlace{parent, node->data.m_pRegion, node->data.m_sName}, node);
    if (!m_bFullPass)
        m_addedTo.insert(parent);
    return node;
}

CPhpSemanticParser::iterator CPhpSemanticParser::AddPending(iterator parent, int nLine)
{
    const iterator found = FindChild(parent, nLine);
    return found ? found : AddNew(parent);
}

CPhpSemanticParser::iterator CPhpSemanticParser::AddChild(const SStateRegion& r, const ISynRegion* pRegion)
{
    FillPending(r, pRegion);
    iterator parent = Top();
    // PHP declares a function met in a function's body (a closure's too) at the top level.
    if (m_pending.m_pRegion == m_php.m_pFunction->m_pName && parent->data.m_pRegion == m_php.m_pFunction->m_pName)
        parent = Root();
    return AddPending(parent, 409);
}

void CPhpSemanticParser::OpenScope(const SStateRegion& r, const ISynRegion* pRegion)
{
    const iterator node = AddChild(r, pRegion);
    m_aStack.push_back({node, Scope, 0, 0});
}

bool CPhpSemanticParser::CloseAt(const SStateRegion& r)
{
    if (IsSkippable(r))
        return false;
    const iterator top = Top();
    if (m_aStack.size() < 2)
    {
        // Nothing open to close: the region is code of the top level.
        m_nState = m_aStack.back().nReturn;
        return m_nState != Scope;
    }
    if (top->data.m_pRegion == m_php.m_pClass->m_pName || top->data.m_pRegion == m_php.m_pFunction->m_pName)
        top->data.m_ptEnd = r.m_ptStart;
    Pop();
    m_nState = m_aStack.back().nReturn;
    return true;
}

void CPhpSemanticParser::CloseAtBrace(const SStateRegion& r)
{
    const iterator top = Top();
    const bool bStop = !m_bFullPass && IsStoredClose(top, r);
    top->data.m_ptEnd = r.m_ptEnd;
    Pop();
    m_nState = m_aStack.back().nReturn;
    if (bStop)
    {
        m_bStopped = true;
        m_bRecording = false;
        m_ptStop = r.m_ptEnd;
    }
}

bool CPhpSemanticParser::IsStoredClose(iterator node, const SStateRegion& r)
{
    if (node != m_itResumed || m_ptStoredClose == CTextPoint() || m_ptStoredClose != r.m_ptEnd ||
        r.m_ptStart < m_ptNeededEnd)
        return false;
    // Nothing half read: no call open, no modifier or constant value waiting.
    if (m_calls.IsInCall() || m_nVisibility != 0 || m_bStatic || m_ptValueStart != CTextPoint(0, 0))
        return false;
    // Nor was the stored parse inside a call there.
    const SFunctionCall call = m_pKeeper->GetFunctionCallAt(L"PHP", r.m_ptEnd, true);
    return call.m_sName.empty() && call.m_ptStart == CTextPoint();
}

// ---- one region

bool CPhpSemanticParser::OnRegion(const SStateRegion& r)
{
    ++m_nHeard;
    if (m_bRecording)
    {
        m_aRecorded.push_back(r);
        // Past the stored end of the scope it resumed in, the stored parse was in the scopes
        // around it, where it may have added to what lies before the stretch: only the whole
        // text gives what this text makes of them.
        if (!(r.m_ptStart < m_ptResumedEnd))
            m_bReadWhole = true;
    }
    if (m_bReadWhole)
    {
        ReadWhole();
        return false;
    }
    m_ptLastReceived = r.m_ptEnd;
    if (!m_bFileMode)
    {
        if (!(r.m_ptEnd > m_ptNeededStart))
            return false;
        if (m_bStopped)
            return true;
        TrackAreas(r);
        TrackCalls(r);
    }
    m_ptLastProcessed = r.m_ptEnd;
    const SPhpBaseSet& base = *m_php.m_pBase;
    // The bracket a bracket's region ends with (0 for any other region).
    wchar_t chBracket = 0;
    if (r.m_pRegion == base.m_pOpenBracket || r.m_pRegion == base.m_pCloseBracket)
    {
        chBracket = LastChar(r);
        switch (chBracket)
        {
        case L'{': ++m_nBraceDepth; break;
        case L'}': --m_nBraceDepth; break;
        case L'(': ++m_nParenDepth; break;
        case L')': --m_nParenDepth; break;
        default: break;
        }
    }
    // Outside an anonymous class only its "class" keyword can begin one: the test in line, as it
    // is asked of every region.
    if ((!m_bAnonymous && r.m_pRegion != m_php.m_pClass->m_pKeyword) || !SkipAnonymousClass(r, chBracket))
    {
        // Each repeat runs in an outer scope or leaves the region consumed, so this ends.
        for (std::size_t nGuard = 0; Handle(r) && nGuard <= m_aStack.size() + 2; ++nGuard)
        {
        }
    }
    NoteLast(r, chBracket);
    if (m_bReadWhole)
        ReadWhole();
    return false;
}

void CPhpSemanticParser::OnRegionRun(const SStateRegion* pFirst, std::size_t nCount)
{
    // The run's text is read through the reader's lines, taken once for the run.
    const CRunLines runLines(m_pRunLines, m_lastChar, m_pReader);
    // As the plain replay reads them: a region answered true to (a partial pass that met its
    // stored end, which a parse made once, being whole, never is) leaves the rest of its line.
    for (std::size_t i = 0; i < nCount; ++i)
    {
        if (m_nState == FunctionBodySkipped)
            i = PassSkippedBody(pFirst, i, nCount);
        else if ((m_nState == Scope || m_nState == ClassBody) && MayPassInScope(pFirst[i].m_pRegion))
            i = PassCommentsInScope(pFirst, i, nCount);
        if (i == nCount)
            break;
        if (CPhpSemanticParser::OnRegion(pFirst[i]))
            while (i + 1 < nCount && pFirst[i + 1].m_ptStart.y == pFirst[i].m_ptStart.y)
                ++i;
    }
}

std::size_t CPhpSemanticParser::PassSkippedBody(const SStateRegion* pRegions, std::size_t i, std::size_t nCount)
{
    // Most of a file's regions stand in function bodies, which file mode skips: there only a
    // brace (the body's end), "function" (a declaration inside), "class" (an anonymous class)
    // and "#" (an attribute after "new") are read, a parenthesis counts its depth, and every
    // other region only becomes the last one (NoteLast). Such a stretch is passed over here
    // without each region's way through OnRegion; any state that reads more (a partial pass, an
    // anonymous class, an attribute, the body's end reached) reads every region there.
    if (!m_bFileMode || m_bRecording || m_bReadWhole || m_bAnonymous || m_nAttributeDepth >= 0 ||
        (m_nBraceDepth == m_aStack.back().nBraceDepth && m_aStack.size() > 1))
        return i;
    const SPhpBaseSet& base = *m_php.m_pBase;
    const SPhpCommentSet& comment = *m_php.m_pComment;
    const ISynRegion* const pOpen = base.m_pOpenBracket;
    const ISynRegion* const pClose = base.m_pCloseBracket;
    const ISynRegion* const pFunction = m_php.m_pFunction->m_pKeyword;
    const ISynRegion* const pClass = m_php.m_pClass->m_pKeyword;
    const SStateRegion* pLast = nullptr;
    wchar_t chLastBracket = 0;
    const std::size_t nFrom = i;
    // One bit of a word for each kind looked at below, by the kind's address (the kinds are
    // objects of some dozens of bytes, made one after another): most regions of a body are of
    // none of them, and one test tells them so; a set bit goes on to the exact tests.
    const auto BitOf = [](const ISynRegion* pKind)
    { return std::uint64_t(1) << ((reinterpret_cast<std::uintptr_t>(pKind) >> 4) & 63); };
    const std::uint64_t nLooked = BitOf(pOpen) | BitOf(pClose) | BitOf(pFunction) | BitOf(pClass) |
                                  BitOf(comment.m_aComment[0]) | BitOf(comment.m_aComment[1]) |
                                  BitOf(comment.m_aComment[2]) | BitOf(base.m_pBase);
    for (; i < nCount; ++i)
    {
        const SStateRegion& r = pRegions[i];
        const ISynRegion* R = r.m_pRegion;
        if ((nLooked & BitOf(R)) == 0) [[likely]]
        {
            pLast = &r;
            chLastBracket = 0;
            continue;
        }
        wchar_t chBracket = 0;
        if (R == pOpen || R == pClose)
        {
            chBracket = LastChar(r);
            if (chBracket == L'(')
                ++m_nParenDepth;
            else if (chBracket == L')')
                --m_nParenDepth;
            else if (chBracket != L'[' && chBracket != L']')
                break;
        }
        else if (R == pFunction || R == pClass)
            break;
        // What NoteLast passes over: comments and line ends.
        else if (R == comment.m_aComment[0] || R == comment.m_aComment[1] || R == comment.m_aComment[2] ||
                 (R == base.m_pBase && r.m_ptEnd.y != r.m_ptStart.y))
            continue;
        pLast = &r;
        chLastBracket = chBracket;
    }
    return EndPass(pRegions, nFrom, i, pLast, chLastBracket);
}

inline bool CPhpSemanticParser::MayPassInScope(const ISynRegion* R) const
{
    const SPhpCommentSet& comment = *m_php.m_pComment;
    return R == comment.m_aComment[0] || R == comment.m_aComment[1] || R == comment.m_aComment[2] ||
           m_docKinds.Holds(R) || (m_nState == Scope && R == m_php.m_pBase->m_pBase);
}

std::size_t CPhpSemanticParser::PassCommentsInScope(const SStateRegion* pRegions, std::size_t i, std::size_t nCount)
{
    // Between the declarations of the top level and of a class body stand their doc comments,
    // a region for each stretch of each line: there a comment is no declaration, no type and no
    // modifier, and leaves the state the scope's own (HandleScope); at the top level a stretch
    // of blanks and marks does the same. What a comment or a line end is to the region after it
    // is NoteLast's. Such a stretch is passed over in file mode, as PassSkippedBody passes a
    // body's.
    if (!m_bFileMode || m_bRecording || m_bReadWhole || m_bAnonymous || m_nAttributeDepth >= 0 || m_aStack.empty() ||
        m_nState != m_aStack.back().nReturn ||
        (m_nState == ClassBody && m_nBraceDepth == m_aStack.back().nBraceDepth && m_aStack.size() > 1))
        return i;
    const SPhpBaseSet& base = *m_php.m_pBase;
    const SPhpCommentSet& comment = *m_php.m_pComment;
    const ISynRegion* const pBlanks = m_nState == Scope ? base.m_pBase : nullptr;
    const SStateRegion* pLast = nullptr;
    const std::size_t nFrom = i;
    for (; i < nCount; ++i)
    {
        const SStateRegion& r = pRegions[i];
        const ISynRegion* R = r.m_pRegion;
        if (R == comment.m_aComment[0] || R == comment.m_aComment[1] || R == comment.m_aComment[2])
            continue;
        if (R == pBlanks)
        {
            if (r.m_ptEnd.y == r.m_ptStart.y)
                pLast = &r;
            continue;
        }
        // A doc comment's opener and contents are kept as the last region (NoteLast).
        if (!m_docKinds.Holds(R))
            break;
        pLast = &r;
    }
    return EndPass(pRegions, nFrom, i, pLast, 0);
}

std::size_t CPhpSemanticParser::EndPass(const SStateRegion* pRegions, std::size_t nFrom, std::size_t i,
                                        const SStateRegion* pLast, wchar_t chLastBracket)
{
    if (i == nFrom)
        return i;
    m_nHeard += i - nFrom;
    m_ptLastReceived = m_ptLastProcessed = pRegions[i - 1].m_ptEnd;
    if (pLast)
    {
        m_last = *pLast;
        m_chLastBracket = chLastBracket;
    }
    return i;
}

bool CPhpSemanticParser::SkipAnonymousClass(const SStateRegion& r, wchar_t chBracket)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (!m_bAnonymous)
    {
        // "new class": whatever state reads the code around it goes on after its body.
        if (R != m_php.m_pClass->m_pKeyword || Last() != LastNew)
            return false;
        m_bAnonymous = true;
        m_nAnonymousParen = m_nParenDepth;
        m_nAnonymousBrace = -1;
        m_nAnonymousStart = m_nBraceDepth;
        return true;
    }
    // In its header: the arguments (closures among them) and the bases, up to the body's "{".
    const bool bInHeader = m_nAnonymousBrace < 0;
    const bool bHeaderLevel = m_nParenDepth == m_nAnonymousParen && m_nBraceDepth == m_nAnonymousStart;
    if (bInHeader && R == base.m_pOpenBracket && m_nParenDepth == m_nAnonymousParen &&
        m_nBraceDepth == m_nAnonymousStart + 1 && chBracket == L'{')
        m_nAnonymousBrace = m_nAnonymousStart;
    else if (!bInHeader && R == base.m_pCloseBracket && m_nBraceDepth == m_nAnonymousBrace)
        m_bAnonymous = false;
    // A header cut short: what follows is read as usual.
    else if (bInHeader && ((bHeaderLevel && R == base.m_pSemicolon) || m_nParenDepth < m_nAnonymousParen ||
                           m_nBraceDepth < m_nAnonymousStart))
    {
        m_bAnonymous = false;
        return false;
    }
    return true;
}

void CPhpSemanticParser::NoteLast(const SStateRegion& r, wchar_t chBracket)
{
    // Asked of every region, so it only keeps the region: what it was is read when a keyword
    // asks (Last).
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    const SPhpCommentSet& comment = *m_php.m_pComment;
    if (R == comment.m_aComment[0] || R == comment.m_aComment[1] || R == comment.m_aComment[2])
        return;
    if (m_nAttributeDepth >= 0)
    {
        // "new #[Attribute(...)] class": the attribute stands between the two words.
        if (chBracket == L'[')
            ++m_nAttributeDepth;
        else if (chBracket == L']')
            --m_nAttributeDepth;
        if (m_nAttributeDepth > 0 || chBracket == L']')
        {
            if (m_nAttributeDepth == 0)
                m_nAttributeDepth = -1;
            return;
        }
        m_nAttributeDepth = -1;
    }
    if (chBracket == L'#' && m_last.m_pRegion == base.m_pNew)
    {
        m_nAttributeDepth = 0;
        return;
    }
    // A line's end (the blanks and line break after the code) changes nothing.
    if (R == base.m_pBase && r.m_ptEnd.y != r.m_ptStart.y)
        return;
    m_last = r;
    m_chLastBracket = chBracket;
}

CPhpSemanticParser::ELast CPhpSemanticParser::Last()
{
    const ISynRegion* R = m_last.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (!R)
        return LastOther;
    if (R == base.m_pNew)
        return LastNew;
    if (R == base.m_pArrow)
        return LastMember;
    if (R == base.m_pCloseBracket)
        return m_chLastBracket == L')' ? LastCloseParen : LastOther;
    if (R == base.m_pBase && m_last.m_ptEnd.x - m_last.m_ptStart.x >= 2 &&
        ViewOf(CTextPoint(m_last.m_ptEnd.x - 2, m_last.m_ptEnd.y), m_last.m_ptEnd) == L"::")
        return LastMember;
    return LastOther;
}

void CPhpSemanticParser::ReadWhole()
{
    std::vector<SStateRegion> aRegions;
    aRegions.swap(m_aRecorded);
    Reset(true);
    for (const SStateRegion& r : aRegions)
        OnRegion(r);
    // Heard once.
    m_nHeard -= aRegions.size();
    // The room stays for the next partial pass.
    aRegions.clear();
    m_aRecorded.swap(aRegions);
}

bool CPhpSemanticParser::Handle(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    switch (m_nState)
    {
    case Scope:
        return HandleScope(r);
    case VarDeclared:
        if (R == base.m_pAssign)
        {
            m_nState = VarAssigned;
            return false;
        }
        return CloseAt(r);
    case VarAssigned:
        if (R == base.m_pNew)
        {
            m_sNewType.clear();
            m_nState = VarNew;
            return false;
        }
        return CloseAt(r);
    case VarNew:
        return HandleVarNew(r);
    case ClassKeyword:
        return HandleClassKeyword(r);
    case ClassHeader:
        return HandleClassHeader(r);
    case ClassBody:
        if (m_nBraceDepth == m_aStack.back().nBraceDepth && m_aStack.size() > 1)
        {
            CloseAtBrace(r);
            return false;
        }
        return HandleScope(r);
    case FunctionKeyword:
    case InnerFunctionKeyword:
        return HandleFunctionKeyword(r);
    case FunctionName:
        if (R == base.m_pOpenBracket && LastChar(r) == L'(')
        {
            m_aStack.back().nParenDepth = m_nParenDepth - 1;
            m_nState = FunctionParams;
            return false;
        }
        return IsSkippable(r) ? false : CloseAt(r);
    case FunctionParams:
        return HandleParams(r, false);
    case ClosureParams:
        return HandleParams(r, true);
    case FunctionHeader:
        return HandleFunctionHeader(r);
    case FunctionBody:
        return HandleFunctionBody(r);
    case FunctionBodySkipped:
        if (m_nBraceDepth == m_aStack.back().nBraceDepth && m_aStack.size() > 1)
            CloseAtBrace(r);
        else if (R == m_php.m_pFunction->m_pKeyword && Last() != LastMember)
        {
            // Only a named function counts here: a closure's parameters are none of the body's.
            m_ptPendingStart = WordStart(r);
            m_nState = InnerFunctionKeyword;
        }
        return false;
    case DefineCall:
        return HandleDefine(r);
    case ConstDecl:
        return HandleConst(r);
    case Include:
        return HandleInclude(r);
    case UseImport:
        if (R == base.m_pSemicolon || R == m_php.m_pDelimiter->m_pEnd)
        {
            Top();
            m_nState = m_aStack.back().nReturn;
        }
        return false;
    case TraitUse:
        // A trait's members are the class's, as PHP copies them in: it is one of the class's
        // bases. The rules of a "{ ... }" after the names (insteadof, as) are the body's to read.
        if (R == base.m_pWord)
        {
            // "\NS\Greets": the trait is the name's last word.
            std::vector<std::wstring>& aBases = Top()->data.m_Info.Edit().m_aBases;
            if (m_bTraitNameGoesOn && !aBases.empty())
                aBases.back() = PlainWord(r);
            else
                aBases.push_back(PlainWord(r));
            m_bTraitNameGoesOn = false;
            m_ptTraitWordEnd = r.m_ptEnd;
        }
        else if (R == base.m_pSemicolon || (R == base.m_pOpenBracket && LastChar(r) == L'{') ||
                 R == m_php.m_pDelimiter->m_pEnd)
            m_nState = ClassBody;
        else
            // Glued to the word before it ("NS\"), not the leading one of a name (", \NS").
            m_bTraitNameGoesOn = r.m_ptStart == m_ptTraitWordEnd && LastChar(r) == L'\\';
        return false;
    }
    return false;
}

bool CPhpSemanticParser::HandleClassKeyword(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    if (R == m_php.m_pClass->m_pName || R == m_php.m_pInterface->m_pName)
    {
        OpenScope(r);
        m_nState = ClassHeader;
        return false;
    }
    if (IsSkippable(r))
        return false;
    // A trait's or an enumeration's name, or a class named as a keyword is ("class Enum").
    if (R != m_php.m_pClass->m_pExtends && IsNameWord(r) && !IsKeyword(WordView(r), L"implements"))
    {
        OpenScope(r, m_pClassLike ? m_pClassLike : m_php.m_pClass->m_pName);
        // Every enumeration is a UnitEnum, as PHP makes it (cases()); a backed one a BackedEnum too.
        if (m_bEnum)
            Top()->data.m_Info.Edit().m_aBases.push_back(L"UnitEnum");
        m_nState = ClassHeader;
        m_bBackingType = false;
        return false;
    }
    // No declaration ("enum;" names a constant): the code around goes on, and no later word is
    // taken for a name.
    Top();
    m_nState = m_aStack.back().nReturn;
    return true;
}

bool CPhpSemanticParser::HandleFunctionKeyword(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    m_sPendingType.clear();
    m_nPromoted = 0;
    m_bInReturnType = false;
    m_sDeclaredReturn.clear();
    // "function list()", "function readonly()": after "function" any word is the name.
    if (R == m_php.m_pFunction->m_pName || IsNameWord(r))
    {
        OpenScope(r, m_php.m_pFunction->m_pName);
        m_nState = FunctionName;
        return false;
    }
    if (R == m_php.m_pFunction->m_pBase2 || IsSkippable(r))
        return false;
    Top();
    if (m_nState == FunctionKeyword && R == base.m_pOpenBracket && LastChar(r) == L'(')
    {
        m_aStack.back().nParenDepth = m_nParenDepth - 1;
        m_nState = ClosureParams;
        return false;
    }
    // No declaration after all (a closure in a skipped body is none of its declarations): the
    // code around goes on, and no later word is taken for a name.
    m_nState = m_aStack.back().nReturn;
    return true;
}

bool CPhpSemanticParser::HandleScope(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (R == m_php.m_pVar->m_pName)
    {
        const bool bProperty = m_nState == ClassBody;
        m_ptPendingStart = Clamped(r.m_ptStart.x - 1, r.m_ptStart.y);
        OpenScope(r);
        // "public ?Suit $suit;": the property's declared type (a doc comment's @var comes later and wins).
        if (bProperty && !m_sPendingType.empty())
            Top()->data.m_Info.Set(&SPhpMemberInfo::m_sType, m_sPendingType);
        m_sPendingType.clear();
        m_nState = VarDeclared;
    }
    else if (m_nState == ClassBody && ReadTypePart(r))
        return false;
    else if ((R == m_php.m_pClass->m_pKeyword || R == m_php.m_pInterface->m_pKeyword ||
              R == m_php.m_pFunction->m_pKeyword) &&
             Last() == LastMember)
        // "Foo::class", "$node->function": a member's name.
        m_nState = m_aStack.empty() ? Scope : m_aStack.back().nReturn;
    else if (R == m_php.m_pClass->m_pKeyword)
    {
        m_ptPendingStart = WordStart(r);
        m_pClassLike = m_php.m_pClass->m_pName;
        m_bEnum = false;
        m_nState = ClassKeyword;
    }
    else if (R == m_php.m_pInterface->m_pKeyword)
    {
        m_ptPendingStart = WordStart(r);
        m_pClassLike = m_php.m_pInterface->m_pName;
        m_bEnum = false;
        m_nState = ClassKeyword;
    }
    else if (R == m_php.m_pFunction->m_pKeyword)
    {
        m_ptPendingStart = WordStart(r);
        m_nState = FunctionKeyword;
    }
    else if (R == base.m_pInclude)
        m_nState = Include;
    else if (R == base.m_pKeyword)
    {
        // Every keyword of the code comes here: its text is read in place, and only here (what
        // follows asks for texts of its own).
        const std::wstring_view s = WordView(r);
        const int nVisibility = VisibilityOf(s);
        const bool bConst = s == L"const" || (m_nState == ClassBody && IsKeyword(s, L"case"));
        const bool bClassLike = IsKeyword(s, L"trait") || IsKeyword(s, L"enum");
        const bool bUse = IsKeyword(s, L"use");
        if (nVisibility != 0)
            m_nVisibility = nVisibility;
        else if (bConst)
        {
            // An enumeration's "case Name = value;" is a constant of it, typed by it: the case is
            // an instance of the enumeration ("Suit::Hearts->label()").
            m_nState = ConstDecl;
            m_bConstNamed = false;
            m_nConstNesting = 0;
            m_bCase = s != L"const";
        }
        else if (bClassLike && Last() != LastMember)
        {
            // Read as a class is ("enum" only with a name after it: "enum(" is a call).
            m_ptPendingStart = WordStart(r);
            m_pClassLike = m_php.m_pClass->m_pName;
            m_bEnum = IsKeyword(s, L"enum");
            m_nState = ClassKeyword;
        }
        else if (m_nState == Scope && bUse && Last() != LastCloseParen)
            m_nState = UseImport;
        else if (m_nState == ClassBody && bUse)
        {
            m_nState = TraitUse;
            m_bTraitNameGoesOn = false;
            m_ptTraitWordEnd = CTextPoint(-1, -1);
        }
        else if (IsKeyword(s, L"fn") && Last() != LastMember)
            // An arrow function's parameters, as a closure's, belong to the scope it stands in.
            m_nState = FunctionKeyword;
    }
    else if (R == base.m_pStatic)
        m_bStatic = true;
    else if (R == base.m_pSemicolon)
    {
        m_bStatic = false;
        m_nVisibility = 0;
        m_sPendingType.clear();
    }
    else if (R == m_php.m_pFunction->m_pCall)
    {
        if (WordView(r) == L"define")
        {
            m_nState = DefineCall;
            m_nConstNesting = 0;
        }
    }
    else
    {
        // An attribute's or a call's words before a property are no type of it.
        if (R == base.m_pOpenBracket || R == base.m_pCloseBracket)
            m_sPendingType.clear();
        m_nState = m_aStack.empty() ? Scope : m_aStack.back().nReturn;
    }
    return false;
}

bool CPhpSemanticParser::HandleVarNew(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (IsSkippable(r))
        return false;
    if (R == m_php.m_pClass->m_pKeyword || R == m_php.m_pInterface->m_pKeyword || R == m_php.m_pFunction->m_pKeyword ||
        R == base.m_pKeyword)
        return CloseAt(r);
    if (R == base.m_pWord || R == m_php.m_pFunction->m_pCall)
    {
        // The last part of a qualified name: new A\B is a B.
        m_sNewType = PlainWord(r);
        return false;
    }
    if (R == base.m_pBase)
        return false;
    if (m_aStack.size() > 1)
    {
        Top()->data.m_Info.Set(&SPhpMemberInfo::m_sType, m_sNewType);
        Pop();
    }
    m_nState = m_aStack.back().nReturn;
    return true;
}

bool CPhpSemanticParser::HandleClassHeader(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (m_bBackingType)
    {
        // "enum Suit: string implements HasColor": the type is no base.
        if (R == base.m_pWord || (R == base.m_pKeyword && !IsKeyword(WordView(r), L"implements")) ||
            IsSkippable(r))
            return false;
        m_bBackingType = false;
    }
    if (R == base.m_pBase && WordView(r) == L":")
    {
        m_bBackingType = true;
        if (m_bEnum)
            Top()->data.m_Info.Edit().m_aBases.push_back(L"BackedEnum");
        return false;
    }
    if (R == base.m_pWord)
    {
        Top()->data.m_Info.Edit().m_aBases.push_back(PlainWord(r));
        return false;
    }
    if (R == m_php.m_pClass->m_pExtends || R == base.m_pComma || IsSkippable(r))
        return false;
    const wchar_t chLast = LastChar(r);
    if ((R == base.m_pOpenBracket && chLast == L'(') || (R == base.m_pCloseBracket && chLast == L')'))
        return false;
    if (R == base.m_pKeyword)
        return WordView(r) == L"implements" ? false : CloseAt(r);
    if (R == base.m_pOpenBracket && chLast == L'{')
    {
        m_nState = ClassBody;
        SScope& top = m_aStack.back();
        top.nReturn = ClassBody;
        top.nBraceDepth = m_nBraceDepth - 1;
        top.node->data.m_Info.Set(&SPhpMemberInfo::m_ptBody, Clamped(r.m_ptEnd.x - 1, r.m_ptEnd.y));
        return false;
    }
    if (R == base.m_pBase && chLast == L'\\')
        return false;
    return CloseAt(r);
}

bool CPhpSemanticParser::HandleFunctionHeader(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (IsSkippable(r))
        return false;
    // The declared return type is the function's unless a doc comment names one (its parser
    // comes later in the pass).
    const auto TakeReturnType = [&]
    {
        if (m_bInReturnType && !m_sDeclaredReturn.empty())
            Top()->data.m_Info.Set(&SPhpMemberInfo::m_sReturnType, m_sDeclaredReturn);
        m_bInReturnType = false;
        m_sDeclaredReturn.clear();
    };
    if (R == base.m_pOpenBracket && LastChar(r) == L'{')
    {
        TakeReturnType();
        m_nState = m_bFileMode ? FunctionBodySkipped : FunctionBody;
        SScope& top = m_aStack.back();
        top.nReturn = m_nState;
        top.nBraceDepth = m_nBraceDepth - 1;
        top.node->data.m_Info.Set(&SPhpMemberInfo::m_ptBody, Clamped(r.m_ptEnd.x - 1, r.m_ptEnd.y));
        return false;
    }
    // ": Foo", ": ?Foo", ": A|B|null", ": \NS\Foo", ": static", ": array" between the ")" of the
    // parameters and the body (or the ";" of an abstract method).
    if (R == base.m_pBase || R == base.m_pWord || R == base.m_pKeyword || R == base.m_pStatic)
    {
        std::wstring sText = Squeezed(TextOf(r));
        if (!m_bInReturnType && !sText.empty() && sText.front() == L':')
        {
            m_bInReturnType = true;
            m_sDeclaredReturn.clear();
            sText.erase(0, 1);
        }
        if (m_bInReturnType)
        {
            m_sDeclaredReturn += sText;
            return false;
        }
    }
    // ": (A&B)|null", PHP 8.2's union of an intersection.
    if (m_bInReturnType && (R == base.m_pOpenBracket || R == base.m_pCloseBracket) &&
        (LastChar(r) == L'(' || LastChar(r) == L')'))
    {
        m_sDeclaredReturn += LastChar(r);
        return false;
    }
    TakeReturnType();
    return CloseAt(r);
}

bool CPhpSemanticParser::HandleParams(const SStateRegion& r, bool bClosure)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    Top();
    if (m_nParenDepth == m_aStack.back().nParenDepth)
    {
        m_nState = bClosure ? m_aStack.back().nReturn : FunctionHeader;
        return false;
    }
    if (R == m_php.m_pVar->m_pName)
    {
        m_ptPendingStart = Clamped(r.m_ptStart.x - 1, r.m_ptStart.y);
        // A closure's parameters belong to the scope it stands in.
        const iterator param = AddChild(r);
        if (!m_sPendingType.empty())
            param->data.m_Info.Set(&SPhpMemberInfo::m_sType, m_sPendingType);
        if (!bClosure)
            Top()->data.m_Info.Edit().m_aParams.push_back(param->data.m_sName);
        if (m_nPromoted != 0 && !bClosure)
            PromoteParameter(r);
        // A type word types only the parameter it stands before.
        m_sPendingType.clear();
        m_nPromoted = 0;
        return false;
    }
    const bool bOwnLevel = m_nParenDepth == m_aStack.back().nParenDepth + 1;
    if ((R == base.m_pKeyword || R == base.m_pWord) && bOwnLevel && !bClosure)
    {
        const std::wstring_view s = WordView(r);
        if (const int nVisibility = VisibilityOf(s); nVisibility != 0)
        {
            m_nPromoted = nVisibility;
            return false;
        }
        if (IsKeyword(s, L"readonly"))
        {
            if (m_nPromoted == 0)
                m_nPromoted = 1;
            return false;
        }
    }
    if (ReadTypePart(r))
        return false;
    if (R == base.m_pComma)
    {
        m_sPendingType.clear();
        if (bOwnLevel)
            m_nPromoted = 0;
    }
    // "#[SensitiveParameter] string $s": an attribute's words, or a scalar's keyword, type no
    // parameter.
    else if (R == base.m_pKeyword || R == base.m_pOpenBracket || R == base.m_pCloseBracket)
        m_sPendingType.clear();
    return false;
}

void CPhpSemanticParser::PromoteParameter(const SStateRegion& r)
{
    // "function __construct(private Logger $logger)" declares the class's property as well, with
    // the parameter's place, type and the modifier's visibility. Only a class, trait or
    // enumeration's constructor promotes; an interface's or a plain function's parameter is none.
    if (m_aStack.size() < 3)
        return;
    const iterator function = m_aStack.back().node;
    const iterator owner = m_aStack[m_aStack.size() - 2].node;
    if (owner->data.m_pRegion != m_php.m_pClass->m_pName || !IsKeyword(function->data.m_sName, L"__construct"))
        return;
    m_nVisibility = m_nPromoted;
    FillPending(r, nullptr);
    if (!m_sPendingType.empty())
        m_pending.m_Info.Set(&SPhpMemberInfo::m_sType, m_sPendingType);
    AddPending(owner, 862);
}

bool CPhpSemanticParser::HandleFunctionBody(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    if (m_nBraceDepth == m_aStack.back().nBraceDepth && m_aStack.size() > 1)
        CloseAtBrace(r);
    else if (R == m_php.m_pVar->m_pName)
    {
        m_ptPendingStart = Clamped(r.m_ptStart.x - 1, r.m_ptStart.y);
        OpenScope(r);
        m_nState = VarDeclared;
    }
    else if (R == m_php.m_pBase->m_pInclude)
        m_nState = Include;
    else if (R == m_php.m_pFunction->m_pKeyword && Last() != LastMember)
    {
        m_ptPendingStart = WordStart(r);
        m_nState = FunctionKeyword;
    }
    else if (R == m_php.m_pBase->m_pKeyword && Last() != LastMember && IsKeyword(WordView(r), L"fn"))
        m_nState = FunctionKeyword;
    else if (R == m_php.m_pFunction->m_pCall && WordView(r) == L"define")
    {
        m_nState = DefineCall;
        m_nConstNesting = 0;
    }
    return false;
}

void CPhpSemanticParser::DeclareConstant(const SStateRegion& r, iterator parent, EState nKind, int nLine,
                                         const std::wstring& sType)
{
    m_pending = SSemanticTreeNode(std::wstring(WordView(r)), m_php.m_pBase->m_pWord, r.m_ptStart.x, r.m_ptStart.y,
                                  r.m_ptEnd.x, r.m_ptEnd.y, GENERIC_NODE);
    if (!sType.empty())
        m_pending.m_Info.Set(&SPhpMemberInfo::m_sType, sType);
    // A constant found again is not re-opened: its first value stays. The stored one at this
    // very place is its first declaration, read again.
    const iterator found = FindChild(parent, nLine, false);
    if (!found || m_bFoundStored)
        m_aStack.push_back({found ? found : AddNew(parent), nKind, 0, 0});
}

void CPhpSemanticParser::EndConstant(const SStateRegion& r, EState nKind, bool bTakeValue)
{
    if (!m_aStack.empty() && m_aStack.back().nReturn == nKind)
    {
        if (m_ptValueStart != CTextPoint(0, 0) && bTakeValue)
        {
            const std::wstring sValue = Trimmed(Text(m_ptValueStart, r.m_ptStart));
            Top()->data.m_Info.Set(&SPhpMemberInfo::m_sValue, sValue);
            if (nKind == ConstDecl)
                TypeByCase(Top(), sValue);
        }
        Pop();
    }
    m_ptValueStart = CTextPoint(0, 0);
    Top();
    m_nState = m_aStack.back().nReturn;
}

void CPhpSemanticParser::TypeByCase(iterator constant, std::wstring_view sValue)
{
    const iterator owner = constant->parent;
    const std::size_t nSeparator = sValue.find(L"::");
    if (!owner || !constant->data.m_Info->m_sType.empty() || nSeparator == std::wstring_view::npos)
        return;
    const std::wstring_view sClass = TrimmedView(sValue.substr(0, nSeparator));
    const std::wstring_view sCase = TrimmedView(sValue.substr(nSeparator + 2));
    if (!IsKeyword(sClass, L"self") && !IsKeyword(sClass, L"static") && sClass != owner->data.m_sName)
        return;
    for (iterator c = owner->first_child; c; c = c->next_sibling)
        if (c != constant && c->data.m_pRegion == m_php.m_pBase->m_pWord && c->data.m_sName == sCase &&
            !c->data.m_Info->m_sType.empty())
        {
            constant->data.m_Info.Set(&SPhpMemberInfo::m_sType, c->data.m_Info->m_sType);
            return;
        }
}

bool CPhpSemanticParser::HandleDefine(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (R == base.m_pString)
    {
        if (!m_aStack.empty() && m_aStack.back().nReturn != DefineCall)
            DeclareConstant(r, Root(), DefineCall, 428);
    }
    else if (R == base.m_pComma)
    {
        if (m_ptValueStart == CTextPoint(0, 0))
            m_ptValueStart = r.m_ptEnd;
    }
    else if (R == base.m_pOpenBracket || R == base.m_pCloseBracket)
    {
        // Brackets inside the value (a call, an array) are part of it; the call's own closing
        // bracket ends it.
        const wchar_t ch = LastChar(r);
        m_nConstNesting += (ch == L'(' || ch == L'[') ? 1 : (ch == L')' || ch == L']') ? -1 : 0;
        if (R == base.m_pCloseBracket && m_nConstNesting <= 0)
            EndConstant(r, DefineCall, true);
    }
    else if (R == base.m_pSemicolon)
        EndConstant(r, DefineCall, false);
    return false;
}

bool CPhpSemanticParser::HandleConst(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    // "const A = value, B = value;": the name is the first word of each declaration, and its
    // value runs to the comma after it or the semicolon. The words of a value (self::class,
    // other constants) are no names, and the statement's end ends the state.
    // A class constant or a case may carry a keyword's name ("const LIST", "case Default").
    if (!m_bConstNamed && (R == base.m_pWord || IsNameWord(r)))
    {
        const iterator owner = Top();
        DeclareConstant(r, owner, ConstDecl, 409, m_bCase ? owner->data.m_sName : std::wstring());
        m_bConstNamed = true;
    }
    else if (R == base.m_pAssign)
    {
        if (m_ptValueStart == CTextPoint(0, 0))
            m_ptValueStart = r.m_ptEnd;
    }
    else if (R == base.m_pOpenBracket || R == base.m_pCloseBracket)
    {
        const wchar_t ch = LastChar(r);
        m_nConstNesting += (ch == L'(' || ch == L'[') ? 1 : (ch == L')' || ch == L']') ? -1 : 0;
    }
    else if (R == base.m_pComma && m_nConstNesting <= 0)
    {
        EndConstant(r, ConstDecl, true);
        m_nState = ConstDecl;
        m_bConstNamed = false;
        m_nConstNesting = 0;
    }
    else if (R == base.m_pSemicolon)
        EndConstant(r, ConstDecl, true);
    return false;
}

bool CPhpSemanticParser::HandleInclude(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (R == base.m_pString)
    {
        if (!ViewOf(r.m_ptStart, r.m_ptEnd).empty())
        {
            m_ptPendingStart = r.m_ptStart;
            FillPending(r);
            m_pending.m_pRegion = base.m_pInclude;
            AddPending(Top(), 409);
        }
    }
    else if (R == base.m_pStringBegin || R == base.m_pOpenBracket || IsSkippable(r))
        return false;
    Top();
    m_nState = m_aStack.back().nReturn;
    return false;
}

// ---- calls and code areas

void CPhpSemanticParser::TrackCalls(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    if (R == m_php.m_pFunction->m_pCall)
        m_calls.OnCallName(TextOf(r), r.m_ptStart, r.m_ptEnd, false);
    else if (R == base.m_pOpenBracket)
        m_calls.OnOpen(r.m_ptEnd);
    else if (R == base.m_pCloseBracket)
        m_calls.OnClose(r.m_ptEnd);
    else if (R == base.m_pComma)
        m_calls.OnComma(r.m_ptEnd);
}

void CPhpSemanticParser::TrackAreas(const SStateRegion& r)
{
    if (!m_bTrackAreas)
        return;
    if (m_bInArea && !m_area.m_aRanges.empty())
        m_area.m_aRanges.back().end = r.m_ptEnd;
    if (r.m_pRegion == m_php.m_pDelimiter->m_pBegin)
    {
        m_ptBlockStart = r.m_ptEnd;
        m_area.AddRange(r.m_ptEnd.x, r.m_ptEnd.y, r.m_ptEnd.x, r.m_ptEnd.y);
        m_bInArea = true;
    }
    else if (r.m_pRegion == m_php.m_pDelimiter->m_pEnd)
    {
        if (m_ptBlockStart != CTextPoint(-1, -1) && !m_area.m_aRanges.empty())
            m_area.m_aRanges.back().end = Clamped(r.m_ptEnd.x - 2, r.m_ptEnd.y);
        m_bInArea = false;
    }
}

// ---- passes

void CPhpSemanticParser::FullReset()
{
    m_area.m_aRanges.clear();
    m_bInArea = false;
    m_ptBlockStart = CTextPoint(-1, -1);
    // A tree that is still the root it was made with (a file's first pass: every file of a
    // project's run) is kept as it is: freeing it and making it again took two blocks a file.
    const iterator root = Root();
    const bool bFresh = root && !root->first_child && !root->next_sibling && root->data.m_sName == L"--PHP--" &&
                        !root->data.m_pRegion && root->data.m_ptStart == CTextPoint(0, 0) &&
                        root->data.m_ptEnd == CTextPoint(0, 0) && root->data.m_Data == GENERIC_NODE &&
                        root->data.m_nExtra == 0 && root->data.m_bSortByPos == 0 && root->data.m_bUsed == 1 &&
                        !root->data.m_Info.HasBlock();
    if (!bFresh)
    {
        m_tree.clear();
        m_tree.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    }
    m_index.clear();
    m_aStack.assign(1, {Root(), Scope, 0, 0});
    m_nState = Scope;
    m_ptNeededStart = CTextPoint(-1, -1);
    m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
    m_nBraceDepth = m_nParenDepth = 0;
    m_bFullPass = 1;
}

void CPhpSemanticParser::Reset(bool bFull)
{
    m_calls.Reset();
    m_bFullPass = 0;
    m_ptLastProcessed = CTextPoint(0, 0);
    m_ptLastReceived = CTextPoint(-1, -1);
    m_bStatic = false;
    m_nVisibility = 0;
    m_ptValueStart = CTextPoint(0, 0);
    m_bConstNamed = false;
    m_nConstNesting = 0;
    m_sPendingType.clear();
    m_nPromoted = 0;
    m_bEnum = false;
    m_bCase = false;
    m_sDeclaredReturn.clear();
    m_bInReturnType = false;
    m_last = SStateRegion();
    m_chLastBracket = 0;
    m_nAttributeDepth = -1;
    m_pClassLike = nullptr;
    m_bBackingType = false;
    m_bAnonymous = false;
    m_index.clear();
    m_indexed.clear();
    m_addedTo.clear();
    m_itResumed = nullptr;
    m_ptStoredClose = m_ptResumedEnd = CTextPoint(INT_MAX, INT_MAX);
    m_aAreasAfter.clear();
    m_aRecorded.clear();
    m_bReadWhole = false;
    m_bStopped = false;
    m_ptResume = CTextPoint(-1, -1);
    m_ptStop = CTextPoint(INT_MAX, INT_MAX);
    m_bTrackAreas = false;
    if (bFull || !ResumeStored())
    {
        FullReset();
        m_bTrackAreas = true;
    }
    // A partial pass keeps the regions, to read the whole text should it need to: room for as
    // many as the last pass heard, taken at once (grown as it goes, a large file's millions of
    // regions were copied over and over).
    m_bRecording = !m_bFullPass;
    if (m_bRecording)
        m_aRecorded.reserve(m_nHeardLast);
    m_tree.m_ptRangeStart = m_ptNeededStart;
    m_tree.m_ptRangeEnd = m_ptNeededEnd;
    m_tree.m_nShiftX = m_tree.m_nShiftY = 0;
    m_tree.m_bResynced = false;
}

bool CPhpSemanticParser::FindResumePoint(const CTextPoint& q, CTextPoint& r, std::vector<iterator>& aScopes)
{
    // Down the scopes whose bodies hold the change: a change in a header (or in front of a
    // scope) is read again with the scope around it.
    for (iterator node = Root(); node;)
    {
        // The one that starts first: a function declared in another's body is a sibling of it,
        // and the outer one is read again with it.
        iterator inner = nullptr;
        for (iterator c = node->first_child; c; c = c->next_sibling)
        {
            const SSemanticTreeNode& d = c->data;
            if (IsScopeNode(d) && d.m_Info->m_ptBody != CTextPoint(-1, -1) && d.m_Info->m_ptBody < q &&
                d.m_ptStart < q && q < d.m_ptEnd && (!inner || d.m_ptStart < inner->data.m_ptStart))
                inner = c;
        }
        if (inner)
            aScopes.push_back(inner);
        node = inner;
    }
    // Code at the top level has nothing to resume in.
    if (aScopes.empty())
        return false;
    // A function body passes over the keyword "class": a class in a function was opened by a
    // keyword read in another state (after "function"), which resuming at it would not give.
    const iterator inner = aScopes.back();
    if (inner->data.m_pRegion != m_php.m_pFunction->m_pName && inner->parent &&
        inner->parent->data.m_pRegion == m_php.m_pFunction->m_pName)
        return false;
    r = inner->data.m_ptStart;
    return true;
}

bool CPhpSemanticParser::ResumeStored()
{
    const SPendingChanges& changes = CSemanticParserBase::m_pending;
    if (!m_pKeeper || m_bFileMode || changes.IsClear())
        return false;
    m_pKeeper->GetSemanticTree(L"PHP", m_tree);
    const iterator root = Root();
    if (!root || root->next_sibling || root->data.m_sName != L"--PHP--")
        return false;
    // The first change itself: the keeper's own resume point is the last node in front of it,
    // which may lie in a scope the change is not in.
    const CTextPoint q = changes.ChangedFrom;
    CTextPoint r;
    std::vector<iterator> aScopes;
    if (!FindResumePoint(q, r, aScopes))
        return false;

    // The code areas are followed from r on: r must lie in a stored one, before its end.
    const std::unique_ptr<ICodeArea> pArea = m_pKeeper->GetCodeArea(L"PHP");
    const auto* pStored = dynamic_cast<const CCodeArea*>(pArea.get());
    if (!pStored)
        return false;
    const std::vector<SAreaRange>& aStoredAreas = pStored->m_aRanges;
    const auto area = std::find_if(aStoredAreas.begin(), aStoredAreas.end(), [&](const SAreaRange& a)
                                   { return !(r < a.start) && r < a.end; });
    if (area == aStoredAreas.end())
        return false;
    // Calls are read again from r: r must lie outside every stored call's parentheses.
    const SFunctionCall call = m_pKeeper->GetFunctionCallAt(L"PHP", r, true);
    if (!call.m_sName.empty() || call.m_ptStart != CTextPoint())
        return false;

    // The "{" pairs around the change (and so around r, which lies before them or in them).
    std::vector<SBracketKeeper> aBraces;
    for (const SBracketKeeper& pair : m_pKeeper->GetBracketPath(L"PHP", q))
        if (pair.HasOpening() && Text(pair.m_ptOpenStart, pair.m_ptOpenEnd) == L"{")
            aBraces.push_back(pair);
    const auto OpenBefore = [&](const CTextPoint& pt)
    { return static_cast<int>(std::count_if(aBraces.begin(), aBraces.end(), [&](const SBracketKeeper& p)
                                            { return p.m_ptOpenStart < pt; })); };
    const auto BodyPair = [&](const SSemanticTreeNode& d)
    {
        return std::find_if(aBraces.begin(), aBraces.end(), [&](const SBracketKeeper& p)
                            { return p.m_ptOpenStart == d.m_Info->m_ptBody; });
    };
    m_aStack.assign(1, {root, Scope, 0, 0});
    for (const iterator scope : aScopes)
    {
        const SSemanticTreeNode& d = scope->data;
        // The stored pairs do not know the body: they and the tree disagree.
        if (BodyPair(d) == aBraces.end())
            return false;
        // The innermost scope is read again from its start, in the one around it.
        if (scope != aScopes.back())
            m_aStack.push_back({scope, d.m_pRegion == m_php.m_pFunction->m_pName ? FunctionBody : ClassBody,
                                OpenBefore(d.m_Info->m_ptBody), 0});
    }
    // Where the stored tree ends the scope read again is a place to stop only when its body's
    // pair ends there too (an edit that took the brace away leaves the node's end behind).
    m_itResumed = aScopes.back();
    const SSemanticTreeNode& resumed = m_itResumed->data;
    const auto pair = BodyPair(resumed);
    m_ptResumedEnd = resumed.m_ptEnd;
    m_ptStoredClose =
        pair->m_bClosed && pair->HasClosing() && pair->m_ptCloseEnd == resumed.m_ptEnd ? resumed.m_ptEnd : CTextPoint();
    m_nBraceDepth = OpenBefore(r);
    m_nParenDepth = 0;
    m_nState = m_aStack.back().nReturn;
    // The modifiers in front of a function are those it was declared with.
    if (resumed.m_pRegion == m_php.m_pFunction->m_pName)
    {
        m_nVisibility = resumed.m_Info->m_nVisibility;
        m_bStatic = resumed.m_Info->m_nStatic == 5;
    }

    // The areas up to the one r lies in stay; from r they are found again, and those after the
    // brace the pass may stop at are the stored ones.
    m_area = *pStored;
    m_aAreasAfter.assign(area + 1, aStoredAreas.end());
    m_area.m_aRanges.erase(m_area.m_aRanges.begin() + (area - aStoredAreas.begin()) + 1, m_area.m_aRanges.end());
    m_bInArea = true;
    m_ptBlockStart = area->start;
    m_ptStoredAreaEnd = area->end;
    m_bTrackAreas = true;
    // What the stretch holds counts as found only when this pass finds it again.
    for (iterator n = root; n; n = CSemanticTree::next(n))
        if (!(n->data.m_ptStart < r))
            n->data.m_bUsed = 0;
    m_ptResume = r;
    m_ptNeededStart = r;
    m_ptNeededEnd = std::max(changes.ChangedTo, changes.ResumeTo);
    return true;
}

void CPhpSemanticParser::OnParseEnd()
{
    if (m_ptLastReceived == m_ptLastProcessed && !m_bStopped)
    {
        // What the text leaves open runs to the end of the PHP code, an interface as a class.
        if (!m_area.m_aRanges.empty())
        {
            const CTextPoint ptEnd = m_area.m_aRanges.back().end;
            for (const SScope& scope : m_aStack)
                if (IsScopeNode(scope.node->data))
                    scope.node->data.m_ptEnd = ptEnd;
        }
        for (CFunctionsTree::iterator call = m_calls.Current(); call && call->parent; call = call->parent)
            call->data.m_ptEnd = call->data.m_ptClose = m_ptLastReceived;
    }
    // After the brace a partial pass stopped at, the stored code areas go on as they were.
    if (m_bStopped && m_bInArea && !m_area.m_aRanges.empty())
    {
        CTextPoint ptEnd = m_ptStoredAreaEnd;
        auto after = m_aAreasAfter.begin();
        if (m_ptStop > ptEnd)
        {
            after = std::find_if(m_aAreasAfter.begin(), m_aAreasAfter.end(), [&](const SAreaRange& a)
                                 { return !(m_ptStop < a.start) && !(a.end < m_ptStop); });
            ptEnd = after == m_aAreasAfter.end() ? m_ptStop : after->end;
            after = after == m_aAreasAfter.end()
                        ? std::find_if(m_aAreasAfter.begin(), m_aAreasAfter.end(),
                                       [&](const SAreaRange& a) { return m_ptStop < a.start; })
                        : after + 1;
        }
        m_area.m_aRanges.back().end = ptEnd;
        m_area.m_aRanges.insert(m_area.m_aRanges.end(), after, m_aAreasAfter.end());
    }
    m_aAreasAfter.clear();
    const auto Sort = [&](iterator n)
    {
        if (n->first_child && n->first_child != n->last_child)
            // Declarations of one name in one scope go by their places, as a whole pass meets them.
            m_tree.sort_children(n, [](const SSemanticTreeNode& a, const SSemanticTreeNode& b)
                                 { return SortsAfter(b, a) || (!SortsAfter(a, b) && a.m_ptStart < b.m_ptStart); });
    };
    if (m_bFullPass)
        for (iterator n = m_tree.begin(); n; n = CSemanticTree::next(n))
            Sort(n);
    else
        for (const iterator n : m_addedTo)
            Sort(n);
    m_index.clear();
    m_indexed.clear();
    m_addedTo.clear();
    // A partial pass records the regions of the whole text: let them go, not only empty them.
    m_aRecorded = std::vector<SStateRegion>();
    m_nHeardLast = std::exchange(m_nHeard, 0);
    m_bRecording = false;
    m_tree.m_ptSync = m_ptLastProcessed;
    FinishTree(m_bFullPass ? m_ptNeededEnd : m_ptStop);
}

void CPhpSemanticParser::OnParseFinished()
{
    // With a keeper the trees start afresh below: it takes them instead of a copy.
    if (m_bFullPass)
        StoreResults(true, true);
    else if (m_pKeeper)
    {
        // The tree is the stored one with the stretch read again, handed over whole (the parser
        // starts afresh below: a copy of a large file's tree, and the freeing of this one, would
        // cost as much as the pass); the calls of the stretch go in place of the stored ones there.
        const TTextVersion nVersion = CSemanticParserBase::m_pending.m_nVersion;
        m_pKeeper->TakeSemanticTree(L"PHP", m_tree, nVersion);
        m_pKeeper->MergeFunctionsTree(L"PHP", m_functions, m_ptResume.x, m_ptResume.y, m_ptStop.x, m_ptStop.y,
                                      nVersion);
        m_pKeeper->SetCodeArea(L"PHP", m_area, nVersion);
    }
    if (m_pKeeper)
    {
        // The keeper has its own copies now, and the next pass starts from them (a partial one)
        // or from nothing: a large file's declarations and calls are kept once, not here as well.
        // Without a keeper (a parser of its own text) the tree is what its owner reads.
        const int bFullPass = m_bFullPass;
        FullReset();
        m_bFullPass = bFullPass;
        m_calls.Reset();
    }
    m_itResumed = nullptr;
    m_ptNeededStart = CTextPoint(INT_MAX, INT_MAX);
    m_ptNeededEnd = CTextPoint(0, 0);
}

} // namespace QM::SyntaxParser
