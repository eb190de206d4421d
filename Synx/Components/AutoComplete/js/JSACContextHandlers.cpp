#include "Synx/Components/AutoComplete/js/JSACContextHandlers.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/AutoComplete/SemanticACHandler.h"
#include "Synx/Components/MemberLoaders/MemberLoaders.h"
#include "Synx/Components/MembersGetter/PhpMembersGetter.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/Semantic/JSSemanticParser.h"

#include <algorithm>
#include <mutex>

namespace QM::SyntaxParser
{

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

// The last child of the member named "prototype" (several may stand there).
const CNode* LastPrototype(const CNode* pMember)
{
    const CNode* pPrototype = nullptr;
    for (const CNode* c = pMember->first_child; c; c = c->next_sibling)
        if (c->data.m_sName == L"prototype")
            pPrototype = c;
    return pPrototype;
}

} // namespace

// ---- the base --------------------------------------------------------------------------------

CJSACHandlerImpl::CJSACHandlerImpl(QM::SDK::IApplication* pApplication, std::shared_ptr<IReader> pReader,
                                   CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions)
    : CPhpACHandlerImpl(pApplication), m_pReader(std::move(pReader)), m_pCodeStructure(pCodeStructure),
      m_pRegions(pRegions), m_pBackReader(std::make_shared<CBackSimpleReader>())
{
    QM::Base::CheckAlive(m_pRegions && m_pRegions->m_nValid == QM::Base::kValidAlive, __LINE__, __FILE__);
    QM::Base::CheckAlive(m_pReader != nullptr, __LINE__, __FILE__);
}

CJSACHandlerImpl::~CJSACHandlerImpl() = default;

void CJSACHandlerImpl::LoadWindow(int x, int y, bool bJoinLines)
{
    std::wstring sText = CaretWindowText(*m_pReader, x, y);
    if (bJoinLines)
        std::replace(sText.begin(), sText.end(), L'\n', L' ');
    m_pBackReader->SetText(sText);
}

CPhpMembersGetter& CJSACHandlerImpl::Getter()
{
    QM::Base::CheckAlive(m_pCodeStructure != nullptr, __LINE__, __FILE__);
    return *m_pCodeStructure->GetCheckedMembersGetter();
}

CCodeStructureTree<CPhpMember>* CJSACHandlerImpl::JsTree()
{
    return m_pCodeStructure ? m_pCodeStructure->GetJsTree() : nullptr;
}

const ISynRegion* CJSACHandlerImpl::MethodKind() const
{
    return m_pRegions->m_pJs->m_pFunction->m_pName;
}

const ISynRegion* CJSACHandlerImpl::ClassKind() const
{
    return m_pRegions->m_pJs->m_pFunction->m_pName2;
}

const ISynRegion* CJSACHandlerImpl::VariableKind() const
{
    return m_pRegions->m_pJs->m_pVar->m_pName;
}

const SSemanticTreeNode* CJSACHandlerImpl::InnermostClass(const CScopePath& aPath) const
{
    const auto it = std::find_if(aPath.rbegin(), aPath.rend(),
                                 [&](const SSemanticTreeNode& n) { return n.m_pRegion == ClassKind(); });
    return it == aPath.rend() ? nullptr : &*it;
}

// ---- "this." -----------------------------------------------------------------------------------

CJSACAfterThisVarHandler::CJSACAfterThisVarHandler(QM::SDK::IApplication* pApplication,
                                                   std::shared_ptr<IReader> pReader,
                                                   CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                                   IACItemFactory* pFactory)
    : CJSACHandlerImpl(pApplication, std::move(pReader), pCodeStructure, pRegions), m_pFactory(pFactory)
{
}

bool CJSACAfterThisVarHandler::IsInContext(const CScopePath&, int x, int y)
{
    LoadWindow(x, y, false);
    CChainNames aNames;
    m_parser.ReadNameChain(aNames, *m_pBackReader, L".", L"$", L"");
    return aNames.size() == 1 && aNames.front() == L"this";
}

void CJSACAfterThisVarHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    // The keeper's path leaves out the root: one element is the constructor itself. Outside
    // every function "this" is the global object, of no class.
    if (const SSemanticTreeNode* pClass = InnermostClass(aPath))
        Getter().CollectJSTypeMembers(aItems, pClass->m_sName);
    else
        CollectConstructorMembers(aItems, aPath);
}

void CJSACAfterThisVarHandler::CollectConstructorMembers(CACItemList& aItems, const CScopePath& aPath)
{
    // The semantic parser keeps a constructor whose members are set after it as a function: its
    // node in the code model holds them all the same.
    const auto itFunction = std::find_if(aPath.rbegin(), aPath.rend(),
                                         [&](const SSemanticTreeNode& n) { return n.m_pRegion == MethodKind(); });
    CTree* pTree = JsTree();
    if (itFunction == aPath.rend() || !pTree || !m_pFactory)
        return;
    const CScopePath aOuter(aPath.begin(), aPath.begin() + (aPath.rend() - itFunction - 1));
    std::lock_guard lock(pTree->m_cs);
    const CNode* pFunction = nullptr;
    for (const CNode* n = aOuter.empty() ? (pTree->GetRoot() ? pTree->GetRoot()->first_child : nullptr)
                                         : pTree->FindPath(aOuter);
         n && !pFunction; n = n->next_sibling)
        if (n->data.m_pRegion == MethodKind() && n->data.m_sName == itFunction->m_sName)
            pFunction = n;
    if (!pFunction)
        return;
    const std::vector<std::wstring> aParams = pFunction->data.m_Info.Params();
    const auto Add = [&](const CNode* pParent, bool bSkipParams) {
        for (const CNode* c = pParent->first_child; c; c = c->next_sibling)
            if (c->data.m_sName != L"prototype" &&
                (!bSkipParams || std::find(aParams.begin(), aParams.end(), c->data.m_sName) == aParams.end()))
                aItems.push_back(m_pFactory->CreateJSItem(const_cast<ISynRegion*>(c->data.m_pRegion), c->data.m_sName));
    };
    Add(pFunction, true);
    if (const CNode* pPrototype = LastPrototype(pFunction))
        Add(pPrototype, false);
}

// ---- built-in objects --------------------------------------------------------------------------

CJSACSimpleObjectHandler::CJSACSimpleObjectHandler(QM::SDK::IApplication* pApplication,
                                                   std::shared_ptr<IReader> pReader,
                                                   CPhpCodeStructure* pCodeStructure, IACItemFactory* pFactory,
                                                   std::shared_ptr<CJSObjectItemsKeeper> pObjectItems,
                                                   CDefRegions* pRegions)
    : CJSACHandlerImpl(pApplication, std::move(pReader), pCodeStructure, pRegions), m_pFactory(pFactory),
      m_pObjectItems(std::move(pObjectItems))
{
}

bool CJSACSimpleObjectHandler::IsInContext(const CScopePath&, int x, int y)
{
    m_aChain.clear();
    if ((x == 0 && y == 0) || IsInJSString(x, y))
        return false;
    LoadWindow(x, y, false);
    CPhpACBackParser::ReadCallChain(m_aChain, *m_pBackReader, L".", L"$", L"");
    return !m_aChain.empty();
}

void CJSACSimpleObjectHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    if (m_aChain.empty())
        return;
    bool bStyle = false;
    const SChainLink* pObject = &m_aChain.front();
    if (m_aChain.size() >= 2 && m_aChain.front().name == L"style")
    {
        pObject = &m_aChain[1];
        bStyle = true;
    }
    if (pObject->kind != SChainLink::kPlain)
    {
        Getter().CollectJSReturnedObjectMembers(aItems, pObject->name, bStyle);
        return;
    }
    Getter().CollectJSObjectMembers(aItems, pObject->name, bStyle);
    if (!m_pObjectItems || !m_pFactory)
        return;
    try
    {
        for (const auto& [sMember, pRegion] : m_pObjectItems->GetItems(pObject->name))
            aItems.push_back(m_pFactory->CreateJSItem(const_cast<ISynRegion*>(pRegion), sMember));
    }
    catch (const QM::Base::CCriticalError&)
    {
        // What was added so far stays.
    }
}

// ---- typed chains ------------------------------------------------------------------------------

CJSACObjectHandler::CJSACObjectHandler(QM::SDK::IApplication* pApplication, std::shared_ptr<IReader> pReader,
                                       CPhpCodeStructure* pCodeStructure, IACItemFactory* pFactory,
                                       CDefRegions* pRegions)
    : CJSACHandlerImpl(pApplication, std::move(pReader), pCodeStructure, pRegions), m_pFactory(pFactory)
{
}

bool CJSACObjectHandler::IsInContext(const CScopePath&, int x, int y)
{
    LoadWindow(x, y, true);
    CPhpACBackParser::ReadMemberChain(m_aChain, *m_pBackReader, L".");
    return !m_aChain.empty();
}

const CNode* CJSACObjectHandler::FindClass(const std::wstring& sName) const
{
    CTree& tree = *m_pCodeStructure->GetJsTree();
    const SSemanticTreeNode probe = MakeMemberProbe(sName, ClassKind());
    // The indexed lookup first: the walk of the whole tree only for a name spelt otherwise.
    if (const CNode* pClass = tree.FindMember(probe))
        return pClass;
    return FindMemberNoCase(tree, probe);
}

const CNode* CJSACObjectHandler::ScopeMember(const CScopePath& aPath, const std::wstring& sName, bool bVariables,
                                             bool bMethods) const
{
    CTree& tree = *m_pCodeStructure->GetJsTree();
    for (const CNode* n = tree.FindPath(aPath); n; n = n->next_sibling)
        if (n->data.m_sName == sName && ((bVariables && n->data.m_pRegion == VariableKind()) ||
                                         (bMethods && n->data.m_pRegion == MethodKind())))
            return n;
    return nullptr;
}

std::wstring CJSACObjectHandler::TypeOf(const CNode* pMember) const
{
    if (std::wstring sType = pMember->data.m_Info.Type(); !sType.empty())
        return sType;
    for (const CNode* c = pMember->first_child; c; c = c->next_sibling)
        if (c->data.m_sName == L"prototype")
            return c->data.m_Info.Type();
    const std::wstring& sName = pMember->data.m_sName;
    if (sName == L"console" || sName == L"process" || sName == L"module")
        return sName;
    return {};
}

std::wstring CJSACObjectHandler::MemberType(const std::wstring& sType, const std::wstring& sName, bool bCall,
                                            bool bIndex)
{
    if (!m_visited.insert(sType).second)
        return {};
    const CNode* pClass = FindClass(sType);
    if (!pClass)
        return {};
    if (bIndex)
        return pClass->data.m_Info.Type();
    const ISynRegion* pKind = bCall ? MethodKind() : VariableKind();
    for (const CNode* c = pClass->first_child; c; c = c->next_sibling)
        if (c->data.m_pRegion == pKind && c->data.m_sName == sName)
            return bCall ? c->data.m_Info.ReturnType() : c->data.m_Info.Type();
    for (const std::wstring& sParent : pClass->data.m_Info.Bases())
        if (std::wstring s = MemberType(sParent, sName, bCall, false); !s.empty())
            return s;
    return {};
}

const CNode* CJSACObjectHandler::FindInPrototype(const CNode* pNode, const std::wstring& sName, bool bCall)
{
    const ISynRegion* pKind = bCall ? MethodKind() : VariableKind();
    for (const CNode* c = pNode->first_child; c; c = c->next_sibling)
        if (c->data.m_pRegion == pKind && c->data.m_sName == sName)
            return c;
    const std::wstring sType = pNode->data.m_Info.Type();
    if (sType.empty() || !m_visited.insert(sType).second)
        return nullptr;
    CTree& tree = *m_pCodeStructure->GetJsTree();
    const CNode* pNext = tree.FindMember(MakeMemberProbe(sType, VariableKind()));
    if (!pNext)
        pNext = tree.FindMember(MakeMemberProbe(sType, MethodKind()));
    return pNext ? FindInPrototype(pNext, sName, bCall) : nullptr;
}

CJSACObjectHandler::SResult CJSACObjectHandler::Step(const CNode* pNode, const std::wstring& sType,
                                                     const SChainLink& link)
{
    const bool bCall = link.kind == SChainLink::kCall;
    const bool bIndex = link.kind == SChainLink::kIndex;
    CTree& tree = *m_pCodeStructure->GetJsTree();
    if (!sType.empty())
    {
        if (FindClass(sType))
        {
            m_visited.clear();
            return {nullptr, MemberType(sType, link.name, bCall, bIndex)};
        }
        const CNode* pFound = tree.FindMember(MakeMemberProbe(sType, MethodKind()));
        if (!pFound)
            pFound = tree.FindMember(MakeMemberProbe(sType, VariableKind()));
        if (pFound)
        {
            m_visited.clear();
            return Step(pFound, {}, link);
        }
        if (link.name == L"getContext" && sType == L"DOMElement")
            return {nullptr, L"CanvasRenderingContext2D"};
        return {};
    }
    if (!pNode)
        return {};
    const ISynRegion* pKind = bCall ? MethodKind() : VariableKind();
    const CNode* pMember = nullptr;
    const CNode* pPrototype = nullptr;
    for (const CNode* c = pNode->first_child; c; c = c->next_sibling)
    {
        if (c->data.m_pRegion == VariableKind() && c->data.m_sName == L"prototype")
            pPrototype = c;
        if (c->data.m_pRegion == pKind && c->data.m_sName == link.name)
        {
            pMember = c;
            break;
        }
    }
    if (!pMember && pPrototype)
    {
        m_visited.clear();
        pMember = FindInPrototype(pPrototype, link.name, bCall);
    }
    if (bCall)
        return {nullptr, pMember && pMember->data.m_pRegion == MethodKind() ? pMember->data.m_Info.ReturnType()
                                                                             : std::wstring()};
    return {pMember, {}};
}

CJSACObjectHandler::SResult CJSACObjectHandler::Evaluate(const CScopePath& aPath)
{
    SResult result;
    if (m_aChain.empty() || !m_pCodeStructure || !m_pCodeStructure->GetJsTree())
        return result;
    CTree& tree = *m_pCodeStructure->GetJsTree();
    // The links from the root towards the caret.
    const CChainLinks aLinks(m_aChain.rbegin(), m_aChain.rend());
    std::size_t nRoot = 0;
    const SChainLink& root = aLinks.front();
    std::wstring sType;
    if (root.kind == SChainLink::kCall)
    {
        if (const CNode* pFunction = tree.FindMember(MakeMemberProbe(root.name, MethodKind())))
            sType = pFunction->data.m_Info.ReturnType();
    }
    else if (root.name == L"this")
    {
        if (const SSemanticTreeNode* pClass = InnermostClass(aPath))
            sType = pClass->m_sName;
    }
    else if (root.name == L"document")
        sType = L"DOMDocument";
    else
    {
        // A name the scope does not declare may be one of the built-in globals (console,
        // window, process...), which the tables keep below "__GLOBAL__".
        const CNode* pVariable = ScopeMember(aPath, root.name, true, false);
        if (!pVariable)
            for (const CNode* c = tree.GetRoot() ? tree.GetRoot()->first_child : nullptr; c && !pVariable;
                 c = c->next_sibling)
                if (c->data.m_sName == L"__GLOBAL__")
                    pVariable = tree.FindChild(c, VariableKind(), root.name);
        if (pVariable)
            sType = TypeOf(pVariable);
    }
    if (sType.empty())
        for (std::size_t i = 0; i < aLinks.size(); ++i)
            if (aLinks[i].kind == SChainLink::kCall)
            {
                const std::wstring& sName = aLinks[i].name;
                if (sName == L"getElementById")
                    sType = L"DOMElement";
                else if (sName == L"getElementsByName" || sName == L"getElementsByTagName")
                    sType = L"DOMElementsCollection";
                if (!sType.empty())
                {
                    nRoot = i;
                    break;
                }
            }
    const CNode* pNode = sType.empty() ? ScopeMember(aPath, aLinks[nRoot].name, true, true) : nullptr;
    for (std::size_t i = nRoot + 1; i < aLinks.size(); ++i)
    {
        const SResult step = Step(pNode, sType, aLinks[i]);
        pNode = step.pNode;
        sType = step.sType;
    }
    result.pNode = pNode;
    result.sType = sType;
    return result;
}

void CJSACObjectHandler::CollectNodeMembers(CACItemList& aItems, const CNode* pNode)
{
    const auto AddChildren = [&](const CNode* pParent) {
        for (const CNode* c = pParent->first_child; c; c = c->next_sibling)
            if (c->data.m_sName != L"prototype")
                aItems.push_back(m_pFactory->CreateJSItem(const_cast<ISynRegion*>(c->data.m_pRegion), c->data.m_sName));
    };
    AddChildren(pNode);
    const CNode* pPrototype = LastPrototype(pNode);
    if (!pPrototype)
        return;
    AddChildren(pPrototype);
    const std::wstring sType = pPrototype->data.m_Info.Type();
    if (sType.empty() || m_visited.count(sType))
        return;
    CTree& tree = *m_pCodeStructure->GetJsTree();
    const CNode* pNext = tree.FindMember(MakeMemberProbe(sType, VariableKind()));
    if (!pNext)
        pNext = tree.FindMember(MakeMemberProbe(sType, MethodKind()));
    if (!pNext)
        return;
    m_visited.insert(sType);
    CollectNodeMembers(aItems, pNext);
}

void CJSACObjectHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_aChain.empty() || !m_pCodeStructure || !m_pCodeStructure->GetJsTree())
        return;
    std::wstring sType;
    {
        // The code model changes on this thread only; the lock keeps the workers' reads apart.
        std::lock_guard lock(m_pCodeStructure->GetJsTree()->m_cs);
        const SResult result = Evaluate(aPath);
        if (result.sType.empty())
        {
            if (result.pNode && m_pFactory)
            {
                m_visited.clear();
                CollectNodeMembers(aItems, result.pNode);
            }
            return;
        }
        sType = result.sType;
    }
    Getter().CollectJSTypeMembers(aItems, sType);
}

// ---- plain code --------------------------------------------------------------------------------

CJSACCodePartBaseHandler::CJSACCodePartBaseHandler(QM::SDK::IApplication* pApplication,
                                                   std::shared_ptr<IReader> pReader,
                                                   CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions)
    : CJSACHandlerImpl(pApplication, std::move(pReader), pCodeStructure, pRegions)
{
}

bool CJSACCodePartBaseHandler::IsInContext(const CScopePath&, int x, int y)
{
    return !IsInJSString(x, y);
}

void CJSACCodePartBaseHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    CPhpMembersGetter& getter = Getter();
    getter.CollectJSItems(aItems, {});
    if (!aPath.empty())
        getter.CollectJSItems(aItems, aPath);
    getter.CollectJSGlobals(aItems);
    getter.CollectJSKeywords(aItems);
}

} // namespace QM::SyntaxParser
