#include "Synx/Components/Semantic/VarTypeParsers.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <optional>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CMember = CTree::node;

constexpr const wchar_t* kGlobal = L"__GLOBAL__";
constexpr const wchar_t* kLibrary = L"__LIBRARY__";

const SJsRegions& JsOf(CDefRegions* pRegions)
{
    if (!pRegions)
        throw QM::Base::CCriticalError(L"pRegions", __LINE__, __FILE__);
    return *pRegions->m_pJs;
}

bool SameNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// The containers of the tree's root that hold what no project file declares.
const CMember* Container(const CTree& tree, const wchar_t* szName)
{
    for (const CMember* c = tree.GetRoot() ? tree.GetRoot()->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_sName == szName)
            return c;
    return nullptr;
}

// The member of the region and name: among the project's top level, then the libraries', then
// the built-ins' (there without regard to case with bGlobalNoCase). Under the tree's lock.
const CMember* FindTopMember(const CTree& tree, const std::vector<const ISynRegion*>& aRegions,
                             const std::wstring& sName, bool bGlobalNoCase)
{
    const CMember* pRoot = tree.GetRoot();
    if (!pRoot)
        return nullptr;
    for (const CMember* pParent : {pRoot, Container(tree, kLibrary), Container(tree, kGlobal)})
    {
        if (!pParent)
            continue;
        for (const ISynRegion* pRegion : aRegions)
            if (const CMember* p = tree.FindChild(pParent, pRegion, sName))
                return p;
    }
    if (bGlobalNoCase)
        if (const CMember* pGlobal = Container(tree, kGlobal))
            for (const CMember* c = pGlobal->first_child; c; c = c->next_sibling)
                if (std::find(aRegions.begin(), aRegions.end(), c->data.m_pRegion) != aRegions.end() &&
                    SameNoCase(c->data.m_sName, sName))
                    return c;
    return nullptr;
}

// The first child of the member with one of the regions and that name ("$name" counts as name
// for variables).
template <class TNode>
const TNode* FindChildMember(const TNode* pParent, const std::vector<const ISynRegion*>& aRegions,
                             const std::wstring& sName)
{
    for (const TNode* c = pParent->first_child; c; c = c->next_sibling)
        if (std::find(aRegions.begin(), aRegions.end(), c->data.m_pRegion) != aRegions.end() &&
            (c->data.m_sName == sName || c->data.m_sName == L"$" + sName))
            return c;
    return nullptr;
}

// The type a class node (of the code model or of the document's own tree) gives its member: a
// method's return type, a property's type, a constant's (an enumeration's case); none when the
// class declares no such member.
template <class TNode, class FReturn, class FType>
std::optional<std::wstring> DeclaredMemberType(const TNode* pClass, const SPhpRegions& php, const std::wstring& sMember,
                                               bool bCall, FReturn ReturnOf, FType TypeOf)
{
    if (bCall)
    {
        const TNode* pMethod =
            FindChildMember(pClass, {php.m_pFunction->m_pName, php.m_pGlobal->m_pFuncName}, sMember);
        return pMethod ? std::optional(ReturnOf(*pMethod)) : std::nullopt;
    }
    if (const TNode* pProperty = FindChildMember(pClass, {php.m_pVar->m_pName, php.m_pGlobal->m_pVarName}, sMember))
        return TypeOf(*pProperty);
    // "Suit::Hearts": an enumeration's case is typed by its enumeration.
    if (const TNode* pConstant = FindChildMember(pClass, {php.m_pBase->m_pWord}, sMember);
        pConstant && !TypeOf(*pConstant).empty())
        return TypeOf(*pConstant);
    return std::nullopt;
}

} // namespace

// ---- the function-types keeper ---------------------------------------------------------------

CPhpFuncTypesKeeper::CPhpFuncTypesKeeper(CDefRegions* pRegions, ICodeStructure* pCodeStructure)
    : m_pRegions(pRegions), m_pCodeStructure(pCodeStructure)
{
    if (!m_pCodeStructure)
        return;
    m_aConnections.emplace_back(m_pCodeStructure->sigProjectParsed.connect([this] { RefillProject(); }));
    m_aConnections.emplace_back(m_pCodeStructure->sigLibraryMembersMerged.connect([this] { RefillLibrary(); }));
}

CPhpFuncTypesKeeper::~CPhpFuncTypesKeeper() = default;

void CPhpFuncTypesKeeper::Connect(ISynxDocumentManager* pManager)
{
    if (!pManager)
        return;
    m_aConnections.emplace_back(pManager->sigDocumentInitialized.connect(
        [this](std::shared_ptr<ISynxDocument> pDocument)
        {
            // A document without a host or a PHP parser has no functions to add.
            if (!pDocument || !pDocument->GetDocument())
                return;
            try
            {
                if (!pDocument->GetSemanticParser(L"PHP"))
                    return;
            }
            catch (...)
            {
                return;
            }
            ISynxDocument* pRaw = pDocument.get();
            // The entries of documents that went stay until their address comes again or the
            // sweep.
            QM::Helpers::SweepWhenDoubled(m_documents, m_nSweepDocumentsAt,
                                          [](const auto& entry) { return !entry.second.connected(); });
            // One connection a document: a later document at the same address replaces the
            // connection of the one that went.
            m_documents[pRaw] = pDocument->sigParsed.connect(
                [this, pRaw, pLast = std::make_shared<SRecord>()](ISynxDocument*)
                {
                    try
                    {
                        RecordDocument(*pRaw, *pLast);
                    }
                    catch (...)
                    {
                    }
                });
        }));
}

std::wstring CPhpFuncTypesKeeper::GetReturnType(const std::wstring& sName) const
{
    std::lock_guard lock(m_lock);
    for (const TTypes* pMap : {&m_project, &m_library, &m_global})
        if (const auto it = pMap->find(sName); it != pMap->end())
            return it->second;
    return {};
}

CPhpFuncTypesKeeper::TTypes CPhpFuncTypesKeeper::FunctionsBelow(const std::wstring& sContainer,
                                                               const ISynRegion* pFunction) const
{
    TTypes types;
    if (!m_pCodeStructure || !m_pCodeStructure->GetPhpTree())
        return types;
    const CTree& tree = *m_pCodeStructure->GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    const CMember* pParent = sContainer.empty() ? tree.GetRoot() : Container(tree, sContainer.c_str());
    for (const CMember* c = pParent ? pParent->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_pRegion == pFunction)
            types[c->data.m_sName] = c->data.m_Info.ReturnType();
    return types;
}

void CPhpFuncTypesKeeper::RefillLibrary()
{
    TTypes types = FunctionsBelow(kLibrary, m_pRegions->m_pPhp->m_pFunction->m_pName);
    std::lock_guard lock(m_lock);
    m_library = std::move(types);
}

void CPhpFuncTypesKeeper::RefillProject()
{
    TTypes types = FunctionsBelow(L"", m_pRegions->m_pPhp->m_pFunction->m_pName);
    std::lock_guard lock(m_lock);
    m_project = std::move(types);
    ++m_nProjectWrites;
}

void CPhpFuncTypesKeeper::RecordGlobalFunctions(const CCodeStructureTree<CPhpMember>& tree)
{
    const ISynRegion* pFunction = m_pRegions->m_pPhp->m_pGlobal->m_pFuncName;
    TTypes types;
    {
        std::lock_guard lock(tree.m_cs);
        const CMember* pGlobal = Container(tree, kGlobal);
        for (const CMember* c = pGlobal ? pGlobal->first_child : nullptr; c; c = c->next_sibling)
            if (c->data.m_pRegion == pFunction)
                types[c->data.m_sName] = c->data.m_Info.ReturnType();
    }
    std::lock_guard lock(m_lock);
    m_global = std::move(types);
}

void CPhpFuncTypesKeeper::RecordDocument(ISynxDocument& document)
{
    SRecord none;
    RecordDocument(document, none);
}

void CPhpFuncTypesKeeper::RecordDocument(ISynxDocument& document, SRecord& last)
{
    const ISynRegion* pFunction = m_pRegions->m_pPhp->m_pFunction->m_pName;
    // The walk compares with the last record in place and copies only from the first function
    // that differs: an unchanged file allocates nothing.
    std::size_t nSame = 0;
    bool bSame = true;
    std::vector<std::pair<std::wstring, std::wstring>> aFresh;
    {
        // Only the top level is read: in place, under the keeper's lock, not a copy of a large
        // file's whole tree after every parse. The keeper's lock is taken alone (never with ours).
        // Names and types only, no positions: the lines the edits since moved stay owed.
        ISynxStructuresKeeper& keeper = *document.GetStructuresKeeper();
        CStructuresLock lock(keeper);
        const CSemanticTree* pTree = keeper.GetSemanticTreeShapeUnlocked(L"PHP");
        // A keystroke's result mostly goes below the function or class it was typed in: the top
        // two levels, and so the functions, are as they were when the record was taken.
        const bool bUnchanged = pTree && last.pTree == pTree && last.nTopStamp == pTree->top_stamp();
        last.pTree = pTree;
        last.nTopStamp = pTree ? pTree->top_stamp() : 0;
        if (bUnchanged)
            nSame = last.aFunctions.size();
        else if (pTree)
            for (const CSemanticTree::node* pRoot = pTree->begin(); pRoot; pRoot = pRoot->next_sibling)
                for (const CSemanticTree::node* c = pRoot->first_child; c; c = c->next_sibling)
                {
                    if (c->data.m_pRegion != pFunction)
                        continue;
                    const std::wstring& sName = c->data.m_sName;
                    const std::wstring& sType = c->data.m_Info->m_sReturnType;
                    if (bSame)
                    {
                        if (nSame < last.aFunctions.size() && last.aFunctions[nSame].first == sName &&
                            last.aFunctions[nSame].second == sType)
                        {
                            ++nSame;
                            continue;
                        }
                        bSame = false;
                        aFresh.assign(last.aFunctions.begin(), last.aFunctions.begin() + nSame);
                    }
                    aFresh.emplace_back(sName, sType);
                }
    }
    if (bSame && nSame != last.aFunctions.size())
    {
        bSame = false;
        aFresh.assign(last.aFunctions.begin(), last.aFunctions.begin() + nSame);
    }
    if (!bSame)
        last.aFunctions = std::move(aFresh);
    if (last.aFunctions.empty())
        return;
    std::lock_guard lock(m_lock);
    // The project's map holds this record on top already: writing it again would change nothing.
    if (bSame && last.nWrite == m_nProjectWrites)
        return;
    // In tree order: of two functions of one name the later one's type stays, as before.
    for (const auto& [sName, sType] : last.aFunctions)
        m_project[sName] = sType;
    last.nWrite = ++m_nProjectWrites;
}

// ---- the lookups of a pass -------------------------------------------------------------------

namespace
{
// Below this many children a walk costs less than an index.
constexpr std::size_t kWalkedBelow = 16;
// Children overlapping each other more deeply than this are walked.
constexpr std::size_t kMostLayers = 8;
} // namespace

void CScopeLookup::ReadChildren(SLevel& level)
{
    level.bChildrenRead = true;
    std::size_t nChildren = 0;
    for (CNode* c = level.pNode->first_child; c && nChildren < kWalkedBelow; c = c->next_sibling)
        ++nChildren;
    if (nChildren < kWalkedBelow)
    {
        level.bWalkChildren = true;
        return;
    }
    std::vector<SChild> aRanged;
    std::size_t nOrder = 0;
    for (CNode* c = level.pNode->first_child; c; c = c->next_sibling, ++nOrder)
        if (c->data.m_ptStart < c->data.m_ptEnd)
            aRanged.push_back({c, nOrder});
    std::sort(aRanged.begin(), aRanged.end(), [](const SChild& a, const SChild& b) {
        return a.pNode->data.m_ptStart < b.pNode->data.m_ptStart ||
               (a.pNode->data.m_ptStart == b.pNode->data.m_ptStart && a.nOrder < b.nOrder);
    });
    // Layers of children apart from each other, where at most one of a layer holds a position: a
    // child goes into the first layer it does not overlap. Children overlap where a function
    // defines a constant (a top-level node within its class's range); of several holding a
    // position the walk takes the first among the siblings.
    for (const SChild& c : aRanged)
    {
        const auto layer = std::find_if(level.aLayers.begin(), level.aLayers.end(), [&](const std::vector<SChild>& a) {
            return !(c.pNode->data.m_ptStart < a.back().pNode->data.m_ptEnd);
        });
        if (layer != level.aLayers.end())
            layer->push_back(c);
        else if (level.aLayers.size() < kMostLayers)
            level.aLayers.emplace_back().push_back(c);
        else
        {
            level.bWalkChildren = true;
            level.aLayers = std::vector<std::vector<SChild>>();
            return;
        }
    }
}

CScopeLookup::CNode* CScopeLookup::ChildHolding(SLevel& level, const CTextPoint& pt)
{
    if (!level.bChildrenRead)
        ReadChildren(level);
    if (level.bWalkChildren)
    {
        for (CNode* c = level.pNode->first_child; c; c = c->next_sibling)
            if (c->data.m_ptStart < pt && pt < c->data.m_ptEnd)
                return c;
        return nullptr;
    }
    const SChild* pFirst = nullptr;
    for (const std::vector<SChild>& aLayer : level.aLayers)
    {
        // The last child of the layer starting before the position is the only one that may hold it.
        const auto it = std::partition_point(aLayer.begin(), aLayer.end(),
                                             [&](const SChild& c) { return c.pNode->data.m_ptStart < pt; });
        if (it == aLayer.begin() || !(pt < (it - 1)->pNode->data.m_ptEnd))
            continue;
        if (!pFirst || (it - 1)->nOrder < pFirst->nOrder)
            pFirst = &*(it - 1);
    }
    return pFirst ? pFirst->pNode : nullptr;
}

CScopeLookup::CNode* CScopeLookup::Scope(tree<SSemanticTreeNode>& tree, const CTextPoint& pt)
{
    CNode* pRoot = tree.begin();
    if (!pRoot)
    {
        m_aPath.clear();
        return nullptr;
    }
    if (m_aPath.empty() || m_aPath.front().pNode != pRoot)
    {
        m_aPath.clear();
        m_aPath.emplace_back().pNode = pRoot;
    }
    for (std::size_t i = 0;; ++i)
    {
        CNode* c = ChildHolding(m_aPath[i], pt);
        if (c && i + 1 < m_aPath.size() && m_aPath[i + 1].pNode == c)
            continue;
        // The scopes below that the position left go with their indexes.
        m_aPath.resize(i + 1);
        if (!c)
            return m_aPath[i].pNode;
        m_aPath.emplace_back().pNode = c;
    }
}

CScopeLookup::CNode* CScopeLookup::FindVariable(CNode* pScope, const ISynRegion* pRegion, const std::wstring& sName)
{
    // The scope the last Scope answered, as the pass asks; any other is walked.
    const auto it = std::find_if(m_aPath.rbegin(), m_aPath.rend(), [&](const SLevel& l) { return l.pNode == pScope; });
    if (!pScope || it == m_aPath.rend())
        return CVarTypeParserBase::FindVariable(pScope, pRegion, sName);
    SLevel& level = *it;
    if (level.pNamesRegion != pRegion)
    {
        level.pNamesRegion = pRegion;
        level.names.clear();
        std::size_t nChildren = 0;
        for (CNode* c = pScope->first_child; c && nChildren < kWalkedBelow; c = c->next_sibling)
            ++nChildren;
        level.bWalkNames = nChildren < kWalkedBelow;
        if (!level.bWalkNames)
            for (CNode* c = pScope->first_child; c; c = c->next_sibling)
                if (c->data.m_pRegion == pRegion)
                    // The first of a name stays, as the walk finds it.
                    level.names.emplace(c->data.m_sName, c);
    }
    if (level.bWalkNames)
        return CVarTypeParserBase::FindVariable(pScope, pRegion, sName);
    const auto found = level.names.find(std::wstring_view(sName));
    return found == level.names.end() ? nullptr : found->second;
}

// ---- what both type parsers share -------------------------------------------------------------

CVarTypeParserBase::CVarTypeParserBase(std::wstring sName, std::wstring sLanguage,
                                       ICodeStructureTrees* pCodeStructure)
    : m_pCodeStructure(pCodeStructure), m_sName(std::move(sName)), m_sLanguage(std::move(sLanguage))
{
}

CVarTypeParserBase::~CVarTypeParserBase()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveBackgroundConsumer(this);
    m_nValid = 100;
}

void CVarTypeParserBase::InitComponent(ISynxDocument* pDocument)
{
    if (auto pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(L"IReader")))
        SetReader(pReader);
    if (!m_pSemantic)
        for (const auto& pSemantic : pDocument->GetSemanticParsers())
            if (pSemantic && pSemantic->GetLanguage() == m_sLanguage)
            {
                m_pSemantic = pSemantic;
                break;
            }
    if (auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser")))
    {
        pParser->AddBackgroundConsumer(this);
        m_pParser = pParser;
    }
}

bool CVarTypeParserBase::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    // What a pass cut short by an error left (it heard no end) goes here at the latest.
    m_lookup.Clear();
    m_bInPass = false;
    m_ptFrom = CTextPoint(-1, -1);
    m_ptTo = CTextPoint(INT_MAX, INT_MAX);
    if (!m_pSemantic)
        return false;
    CTextPoint from(-1, -1), to(INT_MAX, INT_MAX);
    if (change.m_nMode != SChangedRange::Full && !ReadsPass(change, from, to))
        return false;
    m_ptFrom = from;
    m_ptTo = to;
    m_pReader = std::move(pReader);
    m_bInPass = true;
    StartPass();
    return true;
}

bool CVarTypeParserBase::ReadsPass(const SChangedRange& change, CTextPoint&, CTextPoint&)
{
    return change.m_nMode == SChangedRange::Full;
}

std::wstring CVarTypeParserBase::Trimmed(const SStateRegion& r) const
{
    if (!m_pReader)
        return {};
    return QM::SyntaxParser::Trimmed(m_pReader->GetTextRange(r.m_ptStart.x, r.m_ptStart.y, r.m_ptEnd.x, r.m_ptEnd.y));
}

wchar_t CVarTypeParserBase::LastChar(const SStateRegion& r) const
{
    if (!m_pReader || r.m_ptEnd.x < 1)
        return L'\0';
    const std::wstring s = m_pReader->GetTextRange(r.m_ptEnd.x - 1, r.m_ptEnd.y, r.m_ptEnd.x, r.m_ptEnd.y);
    return s.empty() ? L'\0' : s.back();
}

tree<SSemanticTreeNode>* CVarTypeParserBase::SemanticTree() const
{
    return m_pSemantic ? m_pSemantic->GetSemanticTree() : nullptr;
}

CVarTypeParserBase::CNode* CVarTypeParserBase::ScopeNode(tree<SSemanticTreeNode>& tree, const CTextPoint& pt)
{
    CNode* pScope = tree.begin();
    for (CNode* c = pScope ? pScope->first_child : nullptr; c;)
    {
        if (c->data.m_ptStart < pt && pt < c->data.m_ptEnd)
        {
            pScope = c;
            c = c->first_child;
        }
        else
            c = c->next_sibling;
    }
    return pScope;
}

CVarTypeParserBase::CNode* CVarTypeParserBase::FindVariable(CNode* pScope, const ISynRegion* pRegion,
                                                            const std::wstring& sName)
{
    for (CNode* c = pScope ? pScope->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_pRegion == pRegion && c->data.m_sName == sName)
            return c;
    return nullptr;
}

void CVarTypeParserBase::OnParseEnd()
{
    // The indexes point into the semantic parser's tree, which goes on without the pass.
    m_lookup.Clear();
    m_bInPass = false;
}

void CVarTypeParserBase::OnParseDone()
{
    m_lookup.Clear();
    m_bInPass = false;
    m_pReader = m_pOwnReader;
}

CVarTypeParserBase::CNode* CVarTypeParserBase::Scope(tree<SSemanticTreeNode>& tree, const CTextPoint& pt) const
{
    return m_bInPass && m_bScopeIndexes ? m_lookup.Scope(tree, pt) : ScopeNode(tree, pt);
}

CVarTypeParserBase::CNode* CVarTypeParserBase::Variable(CNode* pScope, const ISynRegion* pRegion,
                                                        const std::wstring& sName) const
{
    return m_bInPass && m_bScopeIndexes ? m_lookup.FindVariable(pScope, pRegion, sName)
                                        : FindVariable(pScope, pRegion, sName);
}

void CVarTypeParserBase::RecordType(const ISynRegion* pVarName, const std::wstring& sName, const CTextPoint& ptAssign,
                                    const std::wstring& sType)
{
    tree<SSemanticTreeNode>* pTree = SemanticTree();
    if (!pTree || sType.empty())
        return;
    CNode* pVariable = Variable(Scope(*pTree, ptAssign), pVarName, sName);
    if (pVariable && pVariable->data.m_Info->m_sType.empty())
        pVariable->data.m_Info.Set(&SPhpMemberInfo::m_sType, sType);
}

std::wstring CVarTypeParserBase::VariableType(const ISynRegion* pVarName, const std::wstring& sName,
                                              const CTextPoint& pt) const
{
    tree<SSemanticTreeNode>* pTree = SemanticTree();
    if (!pTree)
        return {};
    const CNode* pVariable = Variable(Scope(*pTree, pt), pVarName, sName);
    return pVariable ? pVariable->data.m_Info->m_sType : std::wstring();
}

// ---- PHP ---------------------------------------------------------------------------------------

CPhpVarTypeParser::CPhpVarTypeParser(CDefRegions* pRegions, ICodeStructureTrees* pCodeStructure,
                                     CPhpFuncTypesKeeper* pFuncTypes)
    : CVarTypeParserBase(L"CPhpVarTypeParser", L"PHP", pCodeStructure), m_php(PhpRegionsOf(pRegions)),
      m_pFuncTypes(pFuncTypes)
{
}

void CPhpVarTypeParser::StartPass()
{
    m_nState = WaitVariable;
    m_aChain.clear();
    m_bInMatch = false;
    m_bInForeach = false;
    m_bOwnFunctionsRead = false;
    m_ownFunctions.clear();
}

bool CPhpVarTypeParser::ReadsPass(const SChangedRange&, CTextPoint& from, CTextPoint& to)
{
    // The semantic parser had its turn at this pass already (it comes first): what it made
    // again is what may be typed again.
    const auto* pPhp = dynamic_cast<const CPhpSemanticParser*>(m_pSemantic.get());
    if (!pPhp || !pPhp->InThisPass())
        return false;
    if (!pPhp->RebuiltInThisPass())
    {
        from = pPhp->ResumedAt();
        to = pPhp->StoppedAt();
    }
    return true;
}

bool CPhpVarTypeParser::OnRegion(const SStateRegion& region)
{
    // Past the stretch the pass needs nothing more of the text.
    if (!InStretch(region))
        return PastStretch(region);
    // A state that hands the region on answers true; two hand-overs are the most one takes.
    for (int nGuard = 0; Handle(region) && nGuard < 3; ++nGuard)
    {
    }
    return false;
}

bool CPhpVarTypeParser::Handle(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SPhpBaseSet& base = *m_php.m_pBase;
    const ISynRegion* pCall = m_php.m_pFunction->m_pCall;
    const auto StartCall = [&](SVarChainElement element) {
        m_aChain.push_back(std::move(element));
        m_nNesting = 0;
        m_nCallDots = 0;
        m_nState = InCallArgs;
    };
    switch (m_nState)
    {
    case WaitVariable:
        if (R == m_php.m_pVar->m_pName)
        {
            m_sVariable = Trimmed(r);
            m_nState = AfterVariable;
        }
        else if (R == base.m_pKeyword)
        {
            const std::wstring sKeyword = Trimmed(r);
            if (sKeyword == L"foreach")
                m_nState = ForeachOpen;
            else if (sKeyword == L"global")
            {
                // Past the keyword, before the names: a name's own node holds its position.
                m_ptAssign = r.m_ptEnd;
                m_nState = GlobalNames;
            }
        }
        return false;
    case GlobalNames:
        if (R == m_php.m_pVar->m_pName)
        {
            const std::wstring sName = Trimmed(r);
            RecordType(m_php.m_pVar->m_pName, sName, m_ptAssign, GlobalType(sName));
        }
        else if (R != base.m_pComma && R != base.m_pBase && R != m_php.m_pVar->m_pDollar)
            m_nState = WaitVariable;
        return false;
    case ForeachOpen:
        if (R == base.m_pOpenBracket && LastChar(r) == L'(')
        {
            m_aChain.clear();
            m_bInMatch = false;
            m_bInForeach = true;
            m_ptAssign = r.m_ptEnd;
            m_nState = ChainStart;
            return false;
        }
        m_nState = WaitVariable;
        return true;
    case ForeachVariable:
        if (R == m_php.m_pVar->m_pName)
        {
            m_sVariable = Trimmed(r);
            m_nState = ForeachAfterVariable;
        }
        // "as &$post": by reference.
        else if (R != base.m_pBase && R != m_php.m_pVar->m_pDollar)
            return EndChain();
        return false;
    case ForeachAfterVariable:
        if (R == base.m_pEqualMore)
        {
            m_nState = ForeachVariable;
            return false;
        }
        if (R == base.m_pCloseBracket && LastChar(r) == L')')
            RecordType(m_php.m_pVar->m_pName, m_sVariable, m_ptAssign, m_sElementType);
        return EndChain();
    case AfterVariable:
        if (R == base.m_pAssign)
        {
            m_aChain.clear();
            m_bInMatch = false;
            m_ptAssign = r.m_ptEnd;
            m_nState = ChainStart;
            return false;
        }
        m_nState = WaitVariable;
        return true;
    case ChainStart:
        if (R == m_php.m_pVar->m_pName)
        {
            m_aChain.push_back({Trimmed(r)});
            m_nState = AfterElement;
        }
        else if (R == pCall)
            StartCall({Trimmed(r), true});
        else if (R == base.m_pWord)
        {
            m_sClassWord = Trimmed(r);
            m_nState = AfterClassWord;
        }
        else if (R == base.m_pNew)
        {
            m_sNewClass.clear();
            m_nState = AfterNew;
        }
        else if (R == base.m_pKeyword)
        {
            // "clone $x" goes on to its chain; a match's arms are read in turn; an arm that
            // throws gives nothing.
            const std::wstring sKeyword = Trimmed(r);
            if (sKeyword == L"match" && !m_bInMatch)
            {
                m_bInMatch = true;
                m_nMatchNesting = 0;
                m_nState = MatchSubject;
            }
            else if (sKeyword == L"throw")
                return EndChain();
        }
        // A value no chain starts with ends the assignment: "$rank = 0," in a parameter list
        // must not take the next statement's "$s" for its chain.
        else if (R == base.m_pNumber || R == base.m_pStringBegin || R == base.m_pString || R == base.m_pComma ||
                 R == base.m_pSemicolon || R == base.m_pOpenBracket || R == base.m_pCloseBracket)
            return EndChain();
        return false;
    case AfterClassWord:
        if (R == base.m_pBase && Trimmed(r) == L"::")
        {
            SVarChainElement element{m_sClassWord};
            element.bClass = true;
            m_aChain.push_back(std::move(element));
            m_nState = AfterMemberSep;
            return false;
        }
        return EndChain();
    case AfterNew:
        // "new Foo", "new \NS\Foo(...)": the class is the name's last word.
        if (R == base.m_pWord)
            m_sNewClass = Trimmed(r);
        else if (R == pCall)
        {
            SVarChainElement element{Trimmed(r)};
            element.bClass = true;
            StartCall(std::move(element));
        }
        else if (R == base.m_pBase && Trimmed(r) == L"\\")
            return false;
        else if (m_sNewClass.empty())
            return EndChain();
        else
        {
            SVarChainElement element{m_sNewClass};
            element.bClass = true;
            m_aChain.push_back(std::move(element));
            m_nState = AfterElement;
            return true;
        }
        return false;
    case InCallArgs:
        if (R == base.m_pOpenBracket && LastChar(r) == L'(')
            ++m_nNesting;
        else if (R == base.m_pCloseBracket && LastChar(r) == L')')
        {
            if (m_nNesting-- == 1)
            {
                m_aChain.back().bCallable = m_nCallDots == 3;
                m_nState = AfterElement;
            }
        }
        else if (R == base.m_pDot && m_nCallDots >= 0)
            ++m_nCallDots;
        else if (m_nCallDots >= 0 && (R != base.m_pBase || !Trimmed(r).empty()))
            m_nCallDots = -1;
        return false;
    case AfterElement:
        if (R == base.m_pArrow)
        {
            m_nState = AfterMemberSep;
            return false;
        }
        if (m_bInForeach)
        {
            if (R != base.m_pKeyword || Trimmed(r) != L"as")
                return EndChain();
            m_sElementType = ElementTypeOf(GetChainType(m_aChain, m_ptAssign));
            if (m_sElementType.empty())
                return EndChain();
            m_nState = ForeachVariable;
            return false;
        }
        if (!m_bInMatch)
        {
            Record();
            m_nState = WaitVariable;
            return false;
        }
        // A match's arm: the first that gives a type types the variable.
        if (const std::wstring sType = GetChainType(m_aChain, m_ptAssign); !sType.empty())
        {
            RecordType(m_php.m_pVar->m_pName, m_sVariable, m_ptAssign, sType);
            m_bInMatch = false;
            m_nState = WaitVariable;
            return false;
        }
        return EndChain();
    case AfterMemberSep:
        if (R == base.m_pWord)
        {
            m_aChain.push_back({Trimmed(r)});
            m_nState = AfterElement;
            return false;
        }
        if (R == pCall)
        {
            StartCall({Trimmed(r), true});
            return false;
        }
        return EndChain();
    case MatchSubject:
        // "match ($x) {": the subject's brackets, then the body's.
        if (R == base.m_pOpenBracket && LastChar(r) == L'(')
            ++m_nMatchNesting;
        else if (R == base.m_pCloseBracket && LastChar(r) == L')')
            --m_nMatchNesting;
        else if (R == base.m_pOpenBracket && LastChar(r) == L'{' && m_nMatchNesting == 0)
            m_nState = MatchArms;
        else if (R == base.m_pSemicolon)
            return EndChain();
        return false;
    case MatchArms:
        if (R == base.m_pOpenBracket)
            ++m_nMatchNesting;
        else if (R == base.m_pCloseBracket && m_nMatchNesting-- == 0)
        {
            // The match's "}": no arm gave a type.
            m_bInMatch = false;
            m_nState = WaitVariable;
        }
        else if (R == base.m_pEqualMore && m_nMatchNesting == 0)
        {
            m_aChain.clear();
            m_nState = ChainStart;
        }
        else if (R == base.m_pSemicolon && m_nMatchNesting == 0)
            return EndChain();
        return false;
    }
    return false;
}

bool CPhpVarTypeParser::EndChain()
{
    if (m_bInMatch && m_nState != MatchArms && m_nState != MatchSubject)
    {
        m_nState = MatchArms;
        return true;
    }
    m_bInMatch = false;
    m_bInForeach = false;
    m_nState = WaitVariable;
    return false;
}

void CPhpVarTypeParser::Record()
{
    if (!SemanticTree())
        return;
    RecordType(m_php.m_pVar->m_pName, m_sVariable, m_ptAssign, GetChainType(m_aChain, m_ptAssign));
}

std::wstring CPhpVarTypeParser::GetChainType(const std::vector<SVarChainElement>& aChain, const CTextPoint& ptAssign)
{
    if (aChain.empty())
        return {};
    const SVarChainElement& first = aChain.front();
    std::wstring sType;
    if (first.bCallable)
        sType = L"Closure";
    else if (first.bClass)
        sType = first.sName;
    else if (first.bCall)
        sType = FunctionReturnType(first.sName);
    else if (first.sName == L"this")
    {
        // The class whose method the assignment stands in ("$items = $this->items;").
        if (tree<SSemanticTreeNode>* pTree = SemanticTree())
            for (const CNode* n = Scope(*pTree, ptAssign); n && sType.empty(); n = n->parent)
                if (n->data.m_pRegion == m_php.m_pClass->m_pName)
                    sType = n->data.m_sName;
    }
    else
        sType = VariableType(m_php.m_pVar->m_pName, first.sName, ptAssign);
    // A union ("WP_Post|array|null") is kept as it is written; its members are those of each
    // class in it (ClassTypesOf), which completion offers too.
    for (std::size_t i = 1; i < aChain.size() && !sType.empty(); ++i)
        sType = aChain[i].bCallable ? L"Closure" : UnionMemberType(sType, aChain[i].sName, aChain[i].bCall);
    return sType;
}

std::wstring CPhpVarTypeParser::FunctionReturnType(const std::wstring& sName)
{
    // A function of this document counts before the keeper hears of it (after the pass), and
    // over another's of the same name, as PHP takes the one the file declares. Read once a pass:
    // a large file's top level holds thousands of functions.
    if (!m_bOwnFunctionsRead)
    {
        m_bOwnFunctionsRead = true;
        m_ownFunctions.clear();
        if (tree<SSemanticTreeNode>* pTree = SemanticTree())
            for (CNode* pRoot = pTree->begin(); pRoot; pRoot = pRoot->next_sibling)
                for (CNode* c = pRoot->first_child; c; c = c->next_sibling)
                    if (c->data.m_pRegion == m_php.m_pFunction->m_pName && !c->data.m_Info->m_sReturnType.empty())
                        m_ownFunctions.emplace(c->data.m_sName, c->data.m_Info->m_sReturnType);
    }
    if (const auto it = m_ownFunctions.find(sName); it != m_ownFunctions.end())
        return it->second;
    if (std::wstring sType = m_pFuncTypes ? m_pFuncTypes->GetReturnType(sName) : std::wstring(); !sType.empty())
        return sType;
    // The keeper hears of documents from their first parse on: one opened before it listened
    // (a file named on the command line at start) is known to the code model only.
    CTree* pTree = m_pCodeStructure ? m_pCodeStructure->GetPhpTree() : nullptr;
    if (!pTree)
        return {};
    std::lock_guard lock(pTree->m_cs);
    const CMember* pFunction =
        FindTopMember(*pTree, {m_php.m_pFunction->m_pName, m_php.m_pGlobal->m_pFuncName}, sName, false);
    return pFunction ? pFunction->data.m_Info.ReturnType() : std::wstring();
}

std::wstring CPhpVarTypeParser::GlobalType(const std::wstring& sName)
{
    if (tree<SSemanticTreeNode>* pOwn = SemanticTree())
        if (const CNode* pVariable = FindVariable(pOwn->begin(), m_php.m_pVar->m_pName, sName);
            pVariable && !pVariable->data.m_Info->m_sType.empty())
            return pVariable->data.m_Info->m_sType;
    CTree* pTree = m_pCodeStructure ? m_pCodeStructure->GetPhpTree() : nullptr;
    if (!pTree)
        return {};
    // Many files hold a top-level variable of the name, most of them untyped ("global $wpdb;"
    // outside a function): the first typed one counts.
    std::lock_guard lock(pTree->m_cs);
    const CMember* pRoot = pTree->GetRoot();
    const CMember* aTops[] = {pRoot, Container(*pTree, kLibrary), Container(*pTree, kGlobal)};
    for (const ISynRegion* pRegion : {m_php.m_pVar->m_pName, m_php.m_pGlobal->m_pVarName})
        for (const CMember* pVariable : pTree->FindMembers(pRegion, sName))
            if (pVariable->parent && std::find(std::begin(aTops), std::end(aTops), pVariable->parent) != std::end(aTops))
                if (std::wstring sType = pVariable->data.m_Info.Type(); !sType.empty())
                    return sType;
    return {};
}

std::wstring CPhpVarTypeParser::UnionMemberType(const std::wstring& sType, const std::wstring& sMember, bool bCall)
{
    for (const std::wstring& sClass : ClassTypesOf(sType))
    {
        m_visited.clear();
        if (std::wstring sFound = GetMemberType(sClass, sMember, bCall); !sFound.empty())
            return TypeThroughClass(sFound, sClass);
    }
    return {};
}

std::wstring CPhpVarTypeParser::GetMemberType(const std::wstring& sClass, const std::wstring& sMember, bool bCall)
{
    if (!m_visited.insert(sClass).second)
        return {};
    CTree* pTree = m_pCodeStructure ? m_pCodeStructure->GetPhpTree() : nullptr;
    if (!pTree)
        return {};
    std::vector<std::wstring> aBases;
    bool bFound = false;
    {
        // The pass reads the code model's members while the user-interface thread may merge.
        std::lock_guard lock(pTree->m_cs);
        if (const CMember* pClass =
                FindTopMember(*pTree, {m_php.m_pClass->m_pName, m_php.m_pInterface->m_pName}, sClass, false))
        {
            bFound = true;
            if (std::optional<std::wstring> sType = DeclaredMemberType(
                    pClass, m_php, sMember, bCall, [](const CMember& m) { return m.data.m_Info.ReturnType(); },
                    [](const CMember& m) { return m.data.m_Info.Type(); }))
                return *sType;
            aBases = pClass->data.m_Info.Bases();
        }
    }
    // A class of this document, which the code model hears of after the pass (typed just now,
    // or in a file the model has not read).
    if (tree<SSemanticTreeNode>* pOwn = bFound ? nullptr : SemanticTree())
        for (CNode* pRoot = pOwn->begin(); pRoot && !bFound; pRoot = pRoot->next_sibling)
            for (CNode* c = pRoot->first_child; c && !bFound; c = c->next_sibling)
            {
                if ((c->data.m_pRegion != m_php.m_pClass->m_pName && c->data.m_pRegion != m_php.m_pInterface->m_pName) ||
                    c->data.m_sName != sClass)
                    continue;
                bFound = true;
                if (std::optional<std::wstring> sType = DeclaredMemberType(
                        static_cast<const CNode*>(c), m_php, sMember, bCall,
                        [](const CNode& n) { return n.data.m_Info->m_sReturnType; },
                        [](const CNode& n) { return n.data.m_Info->m_sType; }))
                    return *sType;
                aBases = c->data.m_Info->m_aBases;
            }
    for (const std::wstring& sBase : aBases)
        if (std::wstring sType = GetMemberType(sBase, sMember, bCall); !sType.empty())
            return sType;
    return {};
}

// ---- JavaScript --------------------------------------------------------------------------------

CJSVarTypeParser::CJSVarTypeParser(CDefRegions* pRegions, ICodeStructureTrees* pCodeStructure)
    : CVarTypeParserBase(L"CJSVarTypeParser", L"JS", pCodeStructure), m_js(JsOf(pRegions))
{
}

void CJSVarTypeParser::StartPass()
{
    m_nState = WaitName;
    m_aChain.clear();
    m_aLeft.clear();
}

bool CJSVarTypeParser::OnRegion(const SStateRegion& region)
{
    for (int nGuard = 0; Handle(region) && nGuard < 3; ++nGuard)
    {
    }
    return false;
}

bool CJSVarTypeParser::Handle(const SStateRegion& r)
{
    const ISynRegion* R = r.m_pRegion;
    const SJsBaseSet& base = *m_js.m_pBase;
    // The lexer's "=" and "." are base regions of their own; "this" is a keyword.
    const ISynRegion* pAssign = base.m_a[9];
    const ISynRegion* pDot = base.m_a[11];
    const ISynRegion* pOpen = base.m_a[2];
    const ISynRegion* pClose = base.m_a[3];
    const ISynRegion* pVar = m_js.m_pVar->m_pName;
    const ISynRegion* pCall = m_js.m_pFunction->m_pCall;
    const auto IsThis = [&] { return R == base.m_a[1] && Trimmed(r) == L"this"; };
    switch (m_nState)
    {
    case WaitName:
        if (R == pVar)
        {
            m_sName = Trimmed(r);
            m_aLeft = {m_sName};
            m_nState = AfterName;
        }
        return false;
    case AfterName:
        if (R == pAssign)
        {
            m_aChain.clear();
            m_ptAssign = r.m_ptEnd;
            m_nState = ChainStart;
            return false;
        }
        if (R == pDot)
        {
            m_nState = AfterLeftDot;
            return false;
        }
        m_nState = WaitName;
        return true;
    case AfterLeftDot:
        if (R == pVar)
        {
            m_sName = Trimmed(r);
            m_aLeft.push_back(m_sName);
            m_nState = AfterName;
            return false;
        }
        m_nState = WaitName;
        return true;
    case ChainStart:
        if (R == pVar || IsThis())
        {
            m_aChain.push_back({Trimmed(r)});
            m_nState = AfterElement;
            return false;
        }
        if (R == pCall)
        {
            m_aChain.push_back({Trimmed(r), true});
            m_nNesting = 0;
            m_nState = InCallArgs;
            return false;
        }
        m_nState = WaitName;
        return true;
    case InCallArgs:
        if (R == pOpen && LastChar(r) == L'(')
        {
            if (m_nNesting == 0)
                m_aChain.back().ptArgsStart = r.m_ptEnd;
            ++m_nNesting;
        }
        else if (R == pClose && LastChar(r) == L')')
        {
            if (m_nNesting-- == 1)
            {
                m_aChain.back().ptArgsEnd = CTextPoint(r.m_ptEnd.x - 1, r.m_ptEnd.y);
                m_nState = AfterElement;
            }
        }
        return false;
    case AfterElement:
        if (R == pDot)
            m_nState = AfterDot;
        else if (R == pOpen && LastChar(r) == L'[')
        {
            m_nIndexNesting = 1;
            m_nState = InIndex;
        }
        else
        {
            Record();
            m_nState = WaitName;
        }
        return false;
    case AfterDot:
        if (R == pVar)
        {
            m_aChain.push_back({Trimmed(r)});
            m_nState = AfterElement;
        }
        else if (R == pCall)
        {
            m_aChain.push_back({Trimmed(r), true});
            m_nNesting = 0;
            m_nState = InCallArgs;
        }
        else
            m_nState = WaitName;
        return false;
    case InIndex:
        if (R == pOpen && LastChar(r) == L'[')
            ++m_nIndexNesting;
        else if (R == pClose && LastChar(r) == L']' && --m_nIndexNesting < 1)
        {
            SVarChainElement element;
            element.bArray = true;
            m_aChain.push_back(std::move(element));
            m_nState = AfterElement;
        }
        return false;
    }
    return false;
}

void CJSVarTypeParser::Record()
{
    // F.prototype = ...: the function's members, not a variable's type.
    if (m_sName == L"prototype" && m_aLeft.size() >= 2)
        return;
    if (!SemanticTree())
        return;
    RecordType(m_js.m_pVar->m_pName, m_sName, m_ptAssign, GetChainType(m_aChain, m_ptAssign));
}

std::wstring CJSVarTypeParser::FunctionReturnType(const std::wstring& sName)
{
    CTree* pTree = m_pCodeStructure ? m_pCodeStructure->GetJsTree() : nullptr;
    if (!pTree)
        return {};
    std::lock_guard lock(pTree->m_cs);
    const CMember* pFunction = FindTopMember(*pTree, {m_js.m_pFunction->m_pName}, sName, true);
    return pFunction ? pFunction->data.m_Info.ReturnType() : std::wstring();
}

std::wstring CJSVarTypeParser::GetChainType(const std::vector<SVarChainElement>& aChain, const CTextPoint& ptAssign)
{
    if (aChain.empty())
        return {};
    const SVarChainElement& first = aChain.front();
    std::wstring sType;
    if (first.bCall)
    {
        sType = FunctionReturnType(first.sName);
        if (sType.empty() && first.sName == L"require" && first.ptArgsStart < first.ptArgsEnd && m_pReader)
        {
            std::wstring sArgument = QM::SyntaxParser::Trimmed(m_pReader->GetTextRange(
                first.ptArgsStart.x, first.ptArgsStart.y, first.ptArgsEnd.x, first.ptArgsEnd.y));
            if (sArgument.size() >= 2 && (sArgument.front() == L'\'' || sArgument.front() == L'"'))
            {
                sType = sArgument.substr(1, sArgument.size() - 2);
                std::transform(sType.begin(), sType.end(), sType.begin(),
                               [](wchar_t ch) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch))); });
            }
        }
    }
    else if (first.sName == L"this")
    {
        // The innermost function with prototype members around the assignment.
        if (tree<SSemanticTreeNode>* pTree = SemanticTree())
            for (CNode* n = Scope(*pTree, ptAssign); n; n = n->parent)
                if (n->data.m_pRegion == m_js.m_pFunction->m_pName2)
                {
                    sType = n->data.m_sName;
                    break;
                }
    }
    else if (first.sName == L"document")
        sType = L"DOMDocument";
    else
        sType = VariableType(m_js.m_pVar->m_pName, first.sName, ptAssign);
    std::size_t nNext = 1;
    if (sType.empty())
    {
        // An untyped chain still tells its elements by the document's own lookups.
        const auto it = std::find_if(aChain.begin(), aChain.end(), [](const SVarChainElement& e) {
            return e.bCall && (e.sName == L"getElementById" || e.sName == L"getElementsByName" ||
                               e.sName == L"getElementsByTagName");
        });
        if (it == aChain.end())
            return {};
        sType = it->sName == L"getElementById" ? L"DOMElement" : L"DOMElementsCollection";
        nNext = static_cast<std::size_t>(it - aChain.begin()) + 1;
    }
    for (std::size_t i = nNext; i < aChain.size() && !sType.empty(); ++i)
    {
        m_visited.clear();
        sType = GetMemberType(sType, aChain[i]);
    }
    return sType;
}

std::wstring CJSVarTypeParser::GetMemberType(const std::wstring& sClass, const SVarChainElement& element)
{
    if (!m_visited.insert(sClass).second)
        return {};
    CTree* pTree = m_pCodeStructure ? m_pCodeStructure->GetJsTree() : nullptr;
    std::vector<std::wstring> aBases;
    bool bFound = false;
    if (pTree)
    {
        std::lock_guard lock(pTree->m_cs);
        if (const CMember* pClass = FindTopMember(*pTree, {m_js.m_pFunction->m_pName2}, sClass, true))
        {
            bFound = true;
            if (element.bArray)
                return pClass->data.m_Info.Type();
            const ISynRegion* pRegion = element.bCall ? m_js.m_pFunction->m_pName : m_js.m_pVar->m_pName;
            if (const CMember* pMember = FindChildMember(pClass, {pRegion}, element.sName))
                return element.bCall ? pMember->data.m_Info.ReturnType() : pMember->data.m_Info.Type();
            aBases = pClass->data.m_Info.Bases();
        }
    }
    if (bFound)
    {
        SVarChainElement inBase = element;
        inBase.bArray = false;
        for (const std::wstring& sBase : aBases)
            if (std::wstring sType = GetMemberType(sBase, inBase); !sType.empty())
                return sType;
    }
    if (element.sName == L"getContext" && sClass == L"DOMElement")
        return L"CanvasRenderingContext2D";
    return {};
}

} // namespace QM::SyntaxParser
