#include "Synx/Components/Semantic/JSSemanticParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

constexpr const char* kSource = "Components\\SemanticParser\\JSSemanticParser";
constexpr int kFunctionLine = 305;
constexpr int kVariableLine = 407;

const SJsRegions& JsRegionsOf(CDefRegions* pRegions)
{
    if (!pRegions)
        throw QM::Base::CCriticalError(L"pRegions", __LINE__, kSource);
    return *pRegions->m_pJs;
}

int LeadingBlanks(const std::wstring& s)
{
    int n = 0;
    while (n < static_cast<int>(s.size()) && (s[n] == L' ' || s[n] == L'\t'))
        ++n;
    return n;
}

} // namespace

// ---- object items

void CJSObjectItemsKeeper::Clear()
{
    const std::lock_guard lock(m_lock);
    m_items.clear();
}

void CJSObjectItemsKeeper::Add(const std::wstring& sObject, const std::wstring& sMember, const ISynRegion* pRegion)
{
    const std::lock_guard lock(m_lock);
    TItems& items = m_items[sObject];
    const TItem item(sMember, pRegion);
    if (items.find(item) == items.end())
        items.insert(item);
}

CJSObjectItemsKeeper::TItems CJSObjectItemsKeeper::GetItems(const std::wstring& sObject) const
{
    const std::lock_guard lock(m_lock);
    const auto it = m_items.find(sObject);
    return it == m_items.end() ? TItems() : it->second;
}

bool CJSObjectItemsKeeper::IsEmpty() const
{
    const std::lock_guard lock(m_lock);
    return m_items.empty();
}

// ---- the parser

CJSSemanticParser::CJSSemanticParser(CDefRegions* pRegions, std::shared_ptr<CJSObjectItemsKeeper> pObjectItems,
                                     bool bFileOnly, bool bInitialInArea)
    : CSemanticParserBase(pRegions, JsRegionsOf(pRegions).m_pBase->m_a[14], L"@_"), m_js(JsRegionsOf(pRegions)),
      m_pObjectItems(std::move(pObjectItems)), m_bFileOnly(bFileOnly), m_bInitialInArea(bInitialInArea),
      m_bInArea(bInitialInArea)
{
    m_tree.append_top(SSemanticTreeNode(L"--JS--", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    m_aScopes.push_back({Root(), Statement, 0, 0});
    m_aAreas.push_back({CTextPoint(0, 0), CTextPoint(0, 0), false});
}

CJSSemanticParser::~CJSSemanticParser()
{
    m_aScopes.clear();
    m_index.clear();
    m_pObjectItems.reset();
}

void CJSSemanticParser::InitComponent(ISynxDocument* pDocument)
{
    CSemanticParserBase::InitComponent(pDocument);
    JoinDocumentParser(pDocument);
}

bool CJSSemanticParser::IsSignificantChar(const SChangedRange& change)
{
    return !change.m_sText.empty() && std::wstring_view(L"(){}, ").find(change.m_sText[0]) != std::wstring_view::npos &&
           m_area.IsInArea(change.m_ptFrom.x, change.m_ptFrom.y);
}

// ---- text of regions

std::wstring CJSSemanticParser::Text(const CTextPoint& from, const CTextPoint& to) const
{
    return m_pReader ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
}

bool CJSSemanticParser::IsSkippable(const SStateRegion& r) const
{
    const SJsCommentSet& comment = *m_js.m_pComment;
    const ISynRegion* R = r.m_pRegion;
    if (R == comment.m_aComment[0] || R == comment.m_aComment[1] || R == comment.m_aComment[2])
        return true;
    return R == m_js.m_pBase->m_a[0] && !m_sText.empty() && m_sText.back() == L'\n';
}

bool CJSSemanticParser::IsKeyword(const SStateRegion& r, const wchar_t* szWord) const
{
    return r.m_pRegion == m_js.m_pBase->m_a[1] && Trimmed(m_sText) == szWord;
}

// ---- passes

void CJSSemanticParser::Reset(bool)
{
    m_calls.Reset();
    // Every pass the parser takes part in rebuilds the whole tree: the regions before a change
    // decide the scopes at it, and the state machine reads a script of some ten thousand lines
    // in a few milliseconds on the re-parse worker.
    m_tree.clear();
    m_index.clear();
    m_nAdded = 0;
    m_tree.append_top(SSemanticTreeNode(L"--JS--", nullptr, 0, 0, 0, 0, GENERIC_NODE));
    m_aScopes.assign(1, {Root(), Statement, 0, 0});
    m_nState = Statement;
    m_nBraceDepth = m_nParenDepth = m_nCallSkip = 0;
    if (m_pObjectItems)
        m_pObjectItems->Clear();
    m_ptChangeStart = m_ptNeededStart = CTextPoint(-1, -1);
    m_ptChangeEnd = m_ptNeededEnd = CTextPoint(INT_MAX, INT_MAX);
    m_bFullPass = 1;

    m_tree.m_ptSync = m_ptChangeEnd;
    m_tree.m_ptRangeStart = m_ptChangeStart;
    m_tree.m_bResynced = false;
    m_tree.m_nShiftX = m_tree.m_nShiftY = 0;
    m_ptLastProcessed = CTextPoint(0, 0);
    m_ptLastSeen = CTextPoint(0, 0);
    m_aAreas.assign(1, {CTextPoint(0, 0), CTextPoint(0, 0), false});
    m_bInArea = m_bInitialInArea;
    m_itVariable = nullptr;
    m_aChain.clear();
    m_bThisMember = false;
}

bool CJSSemanticParser::OnRegion(const SStateRegion& r)
{
    m_ptLastSeen = r.m_ptEnd;
    m_sText = Text(r.m_ptStart, r.m_ptEnd);
    if (!m_bFileOnly)
    {
        TrackArea(r);
        if (!(r.m_ptEnd > m_ptChangeStart))
            return false;
        if (m_tree.m_bResynced && r.m_ptStart > m_ptChangeEnd)
            return false;
        TrackCalls(r);
    }
    m_ptLastProcessed = r.m_ptEnd;
    const SJsBaseSet& base = *m_js.m_pBase;
    const SJsFunctionSet& function = *m_js.m_pFunction;
    const ISynRegion* R = r.m_pRegion;
    if (R == base.m_a[2] || R == base.m_a[3] || R == function.m_pOpenBracket || R == function.m_pCloseBracket)
    {
        switch (LastChar())
        {
        case L'{': ++m_nBraceDepth; break;
        case L'}': --m_nBraceDepth; break;
        case L'(': ++m_nParenDepth; break;
        case L')': --m_nParenDepth; break;
        default: break;
        }
    }
    // Each repeat runs in a state that consumes the region or in an outer scope, so this ends.
    for (std::size_t nGuard = 0; Handle(r) && nGuard <= m_aScopes.size() + 4; ++nGuard)
    {
    }
    return false;
}

void CJSSemanticParser::NewArea(const CTextPoint& pt)
{
    m_aAreas.push_back({pt, pt, false});
    m_bInArea = true;
    // A script island starts at the top level, whatever the one before left open.
    m_aScopes.assign(1, {Root(), Statement, 0, 0});
    m_nState = Statement;
    m_nBraceDepth = m_nParenDepth = 0;
    m_itVariable = nullptr;
}

void CJSSemanticParser::CloseArea(const CTextPoint& pt)
{
    m_aAreas.back().end = pt;
    m_aAreas.back().bClosed = true;
    m_bInArea = false;
}

void CJSSemanticParser::TrackArea(const SStateRegion& r)
{
    const SXmlBlockSet& script = *m_pRegions->m_pXml->m_pScript;
    const ISynRegion* R = r.m_pRegion;
    if (R == script.m_pOpen)
        NewArea(r.m_ptStart);
    else if (R == script.m_pStart)
        NewArea(r.m_ptEnd);
    else if (!m_bInArea)
        return;
    else if (R == script.m_pClose || R == m_pRegions->m_pXml->m_pTag->m_pOpen)
        CloseArea(CTextPoint(std::max(r.m_ptEnd.x - 2, 0), r.m_ptEnd.y));
    else if (R == script.m_pEnd)
        CloseArea(Before(r.m_ptEnd));
    else
        m_aAreas.back().end = r.m_ptEnd;
}

void CJSSemanticParser::TrackCalls(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const ISynRegion* R = r.m_pRegion;
    if (R == m_js.m_pFunction->m_pCall)
        m_calls.OnCallName(m_sText, r.m_ptStart, r.m_ptEnd, true);
    else if (R == base.m_a[2])
        m_calls.OnOpen(r.m_ptEnd);
    else if (R == base.m_a[3])
        m_calls.OnClose(r.m_ptEnd);
    else if (R == base.m_a[7])
        m_calls.OnComma(r.m_ptEnd);
}

void CJSSemanticParser::OnParseEnd()
{
    if (m_ptLastSeen == m_ptLastProcessed)
    {
        // Functions the text leaves open end where the JavaScript ends.
        const CTextPoint ptEnd = m_aAreas.back().end;
        for (const SScope& scope : m_aScopes)
            if (scope.node->data.m_pRegion == m_js.m_pFunction->m_pName)
                scope.node->data.m_ptEnd = ptEnd;
    }
    for (iterator n = m_tree.begin(); n; n = CSemanticTree::next(n))
        if (n->first_child && n->first_child != n->last_child)
            m_tree.sort_children(n, [](const SSemanticTreeNode& a, const SSemanticTreeNode& b)
                                 { return SortsAfter(b, a); });
    m_index.clear();
    // The areas as the pass found them; JavaScript still open at the end runs to the end of the
    // text. A page's first record is no area: its islands open records of their own.
    m_area.m_aRanges.clear();
    for (std::size_t i = 0; i < m_aAreas.size(); ++i)
    {
        const SArea& a = m_aAreas[i];
        if (i == 0 && !m_bInitialInArea)
            continue;
        if (i + 1 == m_aAreas.size() && m_bInArea && !a.bClosed)
            m_area.AddRange(a.start.x, a.start.y, 0x3FFFFFFF, 0x3FFFFFFF);
        else
            m_area.AddRange(a.start.x, a.start.y, a.end.x, a.end.y);
    }
    FinishTree(m_ptLastProcessed);
}

void CJSSemanticParser::OnParseFinished()
{
    StoreResults(!m_bFileOnly);
    m_ptChangeStart = CTextPoint(INT_MAX, INT_MAX);
    m_ptChangeEnd = CTextPoint(0, 0);
}

// ---- scopes and nodes

bool CJSSemanticParser::Return(bool bRedispatch)
{
    m_nState = m_aScopes.back().nReturn;
    return bRedispatch;
}

void CJSSemanticParser::Pop()
{
    // The root stays: what follows a stray closer is still code of the top level.
    if (m_aScopes.size() > 1)
        m_aScopes.pop_back();
}

void CJSSemanticParser::Push(iterator node, EState nReturn, int nBraceLevel, int nParenLevel)
{
    m_aScopes.push_back({node, nReturn, nBraceLevel, nParenLevel});
}

CJSSemanticParser::iterator CJSSemanticParser::FindChild(iterator parent, const ISynRegion* pRegion,
                                                         const std::wstring& sName) const
{
    const auto it = m_index.find(SChildKey{parent, pRegion, sName});
    return it == m_index.end() ? nullptr : it->second.first;
}

CJSSemanticParser::iterator CJSSemanticParser::AddNew(iterator parent, const SSemanticTreeNode& record)
{
    // A pass builds its tree afresh: a new child goes last, and the children are put in the
    // tree's order once, when the pass ends.
    const iterator node = m_tree.append_child(parent, record);
    m_index.emplace(SChildKey{parent, record.m_pRegion, record.m_sName}, std::make_pair(node, m_nAdded++));
    return node;
}

CJSSemanticParser::iterator CJSSemanticParser::FindOrAdd(iterator parent, const SSemanticTreeNode& record,
                                                         bool bConfirm, iterator found, int nLine)
{
    if (!found)
        return AddNew(parent, record);
    // Found where it stood before: the tree confirms it in place (and must find this very node).
    if (bConfirm && found->data.m_ptStart == record.m_ptStart && m_tree.FindOrAddChild(parent, record) != found)
        throw QM::Base::CCriticalError(L"resIter == it", nLine, kSource);
    return found;
}

void CJSSemanticParser::ChangeRegion(iterator node, const ISynRegion* pRegion)
{
    const SChildKey old{node->parent, node->data.m_pRegion, node->data.m_sName};
    const auto it = m_index.find(old);
    std::size_t nOrder = m_nAdded++;
    if (it != m_index.end() && it->second.first == node)
    {
        nOrder = it->second.second;
        m_index.erase(it);
    }
    node->data.m_pRegion = pRegion;
    m_index.emplace(SChildKey{node->parent, pRegion, node->data.m_sName}, std::make_pair(node, nOrder));
}

void CJSSemanticParser::SetCurrentName(const SStateRegion& r, bool bThisMember)
{
    m_sNameText = m_sText;
    m_sName = Trimmed(m_sText);
    m_ptNameStart = r.m_ptStart;
    m_ptNameEnd = r.m_ptEnd;
    m_bThisMember = bThisMember;
}

void CJSSemanticParser::DeclareVariable()
{
    m_itVariable = nullptr;
    // A name after a dot is a member access, not a declaration.
    if (!m_bThisMember && m_ptNameStart.x > 0 &&
        Text(CTextPoint(m_ptNameStart.x - 1, m_ptNameStart.y), m_ptNameStart) == L".")
        return;
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    const ISynRegion* pFunction = m_js.m_pFunction->m_pName;
    const SSemanticTreeNode record(m_sName, pVar, m_ptNameStart.x + LeadingBlanks(m_sNameText), m_ptNameStart.y,
                                   m_ptNameEnd.x, m_ptNameEnd.y, GENERIC_NODE);
    iterator parent = m_aScopes.back().node;
    if (m_bThisMember)
        for (iterator n = parent; n && n->parent; n = n->parent)
            if (n->data.m_pRegion == pFunction)
            {
                parent = n;
                break;
            }
    // The earlier of a variable and a function of that name stands for it.
    const auto itVar = m_index.find(SChildKey{parent, pVar, m_sName});
    const auto itFunction = m_index.find(SChildKey{parent, pFunction, m_sName});
    iterator found = nullptr;
    if (itVar != m_index.end())
        found = itVar->second.first;
    if (itFunction != m_index.end() && (!found || itFunction->second.second < itVar->second.second))
        found = itFunction->second.first;
    m_itVariable = FindOrAdd(parent, record, found && found->data.m_pRegion == pVar, found, kVariableLine);
}

void CJSSemanticParser::DeclareFunction(const SStateRegion& r)
{
    const ISynRegion* pFunction = m_js.m_pFunction->m_pName;
    const SSemanticTreeNode record(Trimmed(m_sText), pFunction, m_ptScratchStart.x, m_ptScratchStart.y, r.m_ptEnd.x,
                                   r.m_ptEnd.y, GENERIC_NODE);
    const iterator parent = m_aScopes.back().node;
    const iterator node =
        FindOrAdd(parent, record, true, FindChild(parent, pFunction, record.m_sName), kFunctionLine);
    // A function declared again lists the parameters of its last header.
    node->data.m_Info.m_aParams.clear();
    Push(node, Statement);
}

void CJSSemanticParser::AddParameter(const SStateRegion& r)
{
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    const std::wstring sName = Trimmed(m_sText);
    const SSemanticTreeNode record(sName, pVar, r.m_ptStart.x + LeadingBlanks(m_sText), r.m_ptStart.y, r.m_ptEnd.x,
                                   r.m_ptEnd.y, GENERIC_NODE);
    const iterator function = m_aScopes.back().node;
    FindOrAdd(function, record, true, FindChild(function, pVar, sName), kFunctionLine);
    function->data.m_Info.m_aParams.push_back(sName);
}

CJSSemanticParser::iterator CJSSemanticParser::PrototypeOf(iterator variable, const std::wstring* pType)
{
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    iterator prototype = FindChild(variable, pVar, L"prototype");
    if (!prototype)
    {
        const SSemanticTreeNode& v = variable->data;
        prototype = AddNew(variable, SSemanticTreeNode(L"prototype", pVar, v.m_ptStart.x, v.m_ptStart.y, v.m_ptEnd.x,
                                                       v.m_ptEnd.y, GENERIC_NODE));
    }
    if (pType)
        prototype->data.m_Info.m_sType = *pType;
    return prototype;
}

// ---- the states

bool CJSSemanticParser::Handle(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const SJsFunctionSet& function = *m_js.m_pFunction;
    const ISynRegion* R = r.m_pRegion;
    switch (m_nState)
    {
    case Statement:
        return HandleStatement(r);
    case AfterFunctionKeyword:
        if (R == function.m_pName)
        {
            DeclareFunction(r);
            m_nState = ExpectParams;
            return false;
        }
        return IsSkippable(r) ? false : HandleStatement(r);
    case FunctionValue:
        if (R == base.m_a[2] && m_itVariable)
        {
            m_itVariable->data.m_Info.m_aParams.clear();
            Push(m_itVariable, Statement, 0, m_nParenDepth - 1);
            m_nState = Params;
            return false;
        }
        if (R == function.m_pName)
        {
            DeclareFunction(r);
            m_nState = ExpectParams;
            return false;
        }
        return IsSkippable(r) ? false : HandleStatement(r);
    case ExpectParams:
        if (R == function.m_pOpenBracket)
        {
            m_aScopes.back().nParenLevel = m_nParenDepth - 1;
            m_nState = Params;
            return false;
        }
        if (IsSkippable(r))
            return false;
        Pop();
        return Return(true);
    case Params:
        if (m_nParenDepth == m_aScopes.back().nParenLevel)
            m_nState = ExpectBody;
        else if (R == m_js.m_pVar->m_pName)
            AddParameter(r);
        return false;
    case ExpectBody:
        if (R == base.m_a[2] && LastChar() == L'{')
        {
            m_nState = Body;
            SScope& top = m_aScopes.back();
            top.nReturn = Body;
            top.nBraceLevel = m_nBraceDepth - 1;
            top.node->data.m_Info.m_ptBody = Before(r.m_ptEnd);
            return false;
        }
        if (IsSkippable(r))
            return false;
        Pop();
        return Return(true);
    case Body:
        return HandleBody(r);
    case AfterName:
        if (R == base.m_a[9] || (R == base.m_a[15] && m_aScopes.size() >= 2))
            m_nState = Value;
        else if (R == base.m_a[11])
        {
            m_aChain.clear();
            m_nState = PathPart;
        }
        else if (!IsSkippable(r))
            return Return(true);
        return false;
    case Value:
        return HandleValue(r);
    case AfterNew:
        if (!m_itVariable)
            return Return(false);
        if (R == base.m_a[2] || R == base.m_a[8])
        {
            const std::wstring sType = Trimmed(Text(m_ptNewEnd, r.m_ptStart));
            m_itVariable->data.m_Info.m_sType = sType;
            PrototypeOf(m_itVariable, &sType);
            return Return(false);
        }
        return false;
    case AfterThis:
        if (R == base.m_a[11])
        {
            m_nState = AfterThisDot;
            return false;
        }
        return Return(false);
    case AfterThisDot:
        if (R == m_js.m_pVar->m_pName)
        {
            SetCurrentName(r, true);
            DeclareVariable();
            m_nState = AfterName;
            return false;
        }
        return Return(false);
    case SkipCall:
        if ((R == base.m_a[2] && LastChar() == L'(') || R == function.m_pOpenBracket)
            ++m_nCallSkip;
        else if (R == function.m_pCloseBracket || (R == base.m_a[3] && LastChar() == L')'))
        {
            if (--m_nCallSkip < 1)
                return Return(false);
        }
        return false;
    case PathPart:
    case AfterPathPart:
        return HandlePath(r);
    case AfterObject:
        if (R == function.m_pCall && Trimmed(m_sText) == L"create")
            m_nState = ObjectCreate;
        else if (R != base.m_a[11])
            return Return(false);
        return false;
    case ObjectCreate:
        return HandleObjectCreate(r);
    }
    return false;
}

bool CJSSemanticParser::StartDeclaration(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    if (R == m_js.m_pVar->m_pName)
    {
        SetCurrentName(r, false);
        DeclareVariable();
        m_nState = AfterName;
        return true;
    }
    if (R == m_js.m_pFunction->m_pKeyword)
    {
        m_ptScratchStart = r.m_ptStart;
        m_nState = AfterFunctionKeyword;
        return true;
    }
    return false;
}

bool CJSSemanticParser::HandleStatement(const SStateRegion& r)
{
    if (!StartDeclaration(r) && r.m_pRegion == m_js.m_pFunction->m_pCall)
    {
        m_nCallSkip = 0;
        m_nState = SkipCall;
    }
    return false;
}

bool CJSSemanticParser::HandleBody(const SStateRegion& r)
{
    SScope& top = m_aScopes.back();
    if (m_nBraceDepth == top.nBraceLevel)
    {
        top.node->data.m_ptEnd = r.m_ptEnd;
        Pop();
        return Return(false);
    }
    if (IsKeyword(r, L"this"))
        m_nState = AfterThis;
    else
        StartDeclaration(r);
    return false;
}

bool CJSSemanticParser::HandleValue(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const ISynRegion* R = r.m_pRegion;
    if (!m_itVariable)
        return Return(true);
    SSemanticTreeNode& variable = m_itVariable->data;
    if (R == m_js.m_pFunction->m_pKeyword)
    {
        ChangeRegion(m_itVariable, m_js.m_pFunction->m_pName);
        m_ptScratchStart = r.m_ptStart;
        m_nState = FunctionValue;
    }
    else if (R == base.m_a[2] && LastChar() == L'{')
    {
        // An object initialiser: its members are the variable's children.
        Push(m_itVariable, Body, m_nBraceDepth - 1);
        m_nState = Body;
        variable.m_Info.m_ptBody = Before(r.m_ptEnd);
    }
    else if (IsSkippable(r))
        return false;
    else if (R == base.m_a[10])
    {
        m_ptNewEnd = r.m_ptEnd;
        m_nState = AfterNew;
    }
    else if (R == base.m_a[4])
    {
        variable.m_Info.m_sType = L"String";
        return Return(false);
    }
    else if (R == base.m_a[2] && LastChar() == L'[')
    {
        variable.m_Info.m_sType = L"Array";
        return Return(false);
    }
    else if (IsKeyword(r, L"this"))
    {
        for (auto it = m_aScopes.rbegin(); it != m_aScopes.rend(); ++it)
            if (it->node->data.m_pRegion == m_js.m_pFunction->m_pName)
            {
                variable.m_Info.m_sType = it->node->data.m_sName;
                break;
            }
    }
    else if (IsKeyword(r, L"Object") || (R == m_js.m_pVar->m_pName && Trimmed(m_sText) == L"Object"))
    {
        // The JavaScript lexer reads "Object" as a name, not as a keyword.
        m_nState = AfterObject;
    }
    else if (R != base.m_a[1])
        return Return(true);
    return false;
}

bool CJSSemanticParser::HandlePath(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const ISynRegion* R = r.m_pRegion;
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    if (m_nState == PathPart)
    {
        if (R != pVar && R != base.m_a[1])
            return Return(true);
        std::wstring sName = Trimmed(m_sText);
        if (sName.empty())
            return Return(true);
        m_aChain.push_back({std::move(sName), r.m_ptStart, r.m_ptEnd});
        m_nState = AfterPathPart;
        return false;
    }
    if (R == base.m_a[11])
    {
        m_nState = PathPart;
        return false;
    }
    if (R != base.m_a[9])
        return Return(true);
    if (m_itVariable)
        for (const SChainPart& part : m_aChain)
        {
            const iterator found = FindChild(m_itVariable, pVar, part.sName);
            m_itVariable = found ? found
                                 : AddNew(m_itVariable, SSemanticTreeNode(part.sName, pVar, part.start.x, part.start.y,
                                                                          part.end.x, part.end.y, GENERIC_NODE));
        }
    m_nState = Value;
    return false;
}

bool CJSSemanticParser::HandleObjectCreate(const SStateRegion& r)
{
    const SJsBaseSet& base = *m_js.m_pBase;
    const ISynRegion* R = r.m_pRegion;
    if (R == base.m_a[2] && LastChar() == L'{' && m_itVariable)
    {
        const iterator prototype = PrototypeOf(m_itVariable, nullptr);
        Push(prototype, Body, m_nBraceDepth - 1);
        m_nState = Body;
        prototype->data.m_Info.m_ptBody = Before(r.m_ptEnd);
    }
    else if (R == m_js.m_pVar->m_pName && m_itVariable)
    {
        const std::wstring sType = Trimmed(m_sText);
        PrototypeOf(m_itVariable, &sType);
    }
    else if (!IsSkippable(r) && R != base.m_a[2])
        return Return(false);
    return false;
}

} // namespace QM::SyntaxParser
