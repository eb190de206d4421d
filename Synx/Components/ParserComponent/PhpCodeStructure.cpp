#include "Synx/Components/ParserComponent/PhpCodeStructure.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"

namespace QM::SyntaxParser
{

namespace
{
using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

constexpr const wchar_t* kGlobal = L"__GLOBAL__";
constexpr const wchar_t* kLibrary = L"__LIBRARY__";
constexpr const wchar_t* kPreparsed = L"__PREPARSED__";
// The kind of the containers' nodes.
constexpr int kGlobalBlockKind = 34;

CNode* ChildNamed(CNode* pParent, const std::wstring& sName)
{
    for (CNode* c = pParent ? pParent->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_sName == sName)
            return c;
    return nullptr;
}

void CopyChildren(CTree& target, CNode* pTo, const CNode* pFrom)
{
    for (const CNode* c = pFrom->first_child; c; c = c->next_sibling)
    {
        CPhpMember member = c->data;
        CNode* n = target.InsertMember(pTo, std::move(member));
        CopyChildren(target, n, c);
    }
}

bool ProjectHolds(const QM::Projectory::CProjectTree::sibling_iterator& first,
                  const QM::Projectory::CProjectTree::sibling_iterator& last, const std::wstring& sPath)
{
    for (auto it = first; it != last; ++it)
        if (it->path == sPath || ProjectHolds(it.begin(), it.end(), sPath))
            return true;
    return false;
}
} // namespace

CPhpCodeStructure::CPhpCodeStructure() = default;

CPhpCodeStructure::~CPhpCodeStructure()
{
    m_nValid = 100;
}

bool CPhpCodeStructure::IsContainerName(const std::wstring& sName)
{
    return sName == kGlobal || sName == kLibrary || sName == kPreparsed;
}

void CPhpCodeStructure::Init(QM::SDK::IApplication* pApplication, IParserComponent* pComponent)
{
    if (IsInitialised())
        return;
    m_pApplication = pApplication;
    m_pRegions = pComponent->GetDefRegions();
    const ISynRegion* pBlock = m_pRegions->m_pPhp->m_pGlobal->m_pBlock;
    const auto Probe = [&](const wchar_t* szName)
    { return SSemanticTreeNode(szName, pBlock, 0, 0, 0, 0, kGlobalBlockKind); };
    for (CTree* pTree : {GetPhpTree(), GetJsTree()})
    {
        pTree->InsertRootFromNode(pTree->GetRoot(), Probe(kGlobal), L"");
        pTree->InsertRootFromNode(pTree->GetRoot(), Probe(kLibrary), L"");
    }
    GetPhpTree()->InsertRootFromNode(GetPhpTree()->GetRoot(), Probe(kPreparsed), L"");
    // The members getter, the PHP completion table, the parameter values, the HTML table and
    // the JavaScript tables join here as they come; the code model already takes the documents'
    // members without them.
}

void CPhpCodeStructure::OnDocumentClosed(const std::wstring& sPath)
{
    if (sPath.empty())
        return;
    if (QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApplication))
        if (pProject->IsOpened())
            if (const QM::Projectory::CProjectTree* pTree = pProject->GetProjectTree())
                if (ProjectHolds(pTree->begin(), pTree->end(), sPath))
                    return;
    for (CTree* pTree : {GetLessTree(), GetPhpTree(), GetJsTree(), GetCssTree(), GetScssTree()})
        pTree->RemoveFile(sPath);
}

void CPhpCodeStructure::ClearProjectMembers()
{
    sigProjectMembersDropped();
    EraseProjectMembers();
}

void CPhpCodeStructure::EraseProjectMembers()
{
    for (CTree* pTree : {GetPhpTree(), GetJsTree()})
    {
        std::lock_guard lock(pTree->m_cs);
        for (CNode* c = pTree->GetRoot()->first_child; c;)
            c = IsContainerName(c->data.m_sName) ? c->next_sibling : pTree->Erase(c);
    }
    for (CTree* pTree : {GetCssTree(), GetScssTree(), GetLessTree()})
        pTree->Clear();
}

CNode* CPhpCodeStructure::Preparsed()
{
    return ChildNamed(GetPhpTree()->GetRoot(), kPreparsed);
}

void CPhpCodeStructure::LoadPreparsed(const CCodeStructureTree<CPhpMember>& source, const std::wstring& sName)
{
    UnloadPreparsed(sName);
    CTree& tree = *GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    CNode* pPreparsed = Preparsed();
    if (!pPreparsed)
        return;
    CNode* pLibrary = tree.InsertFromNode(
        pPreparsed, SSemanticTreeNode(sName, m_pRegions->m_pPhp->m_pGlobal->m_pBlock, 0, 0, 0, 0, kGlobalBlockKind),
        L"");
    CopyChildren(tree, pLibrary, source.GetRoot());
}

void CPhpCodeStructure::UnloadPreparsed(const std::wstring& sName)
{
    CTree& tree = *GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    if (CNode* pLibrary = ChildNamed(Preparsed(), sName))
        tree.Erase(pLibrary);
}

bool CPhpCodeStructure::HasPreparsed(const std::wstring& sName)
{
    CTree& tree = *GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    return ChildNamed(Preparsed(), sName) != nullptr;
}

} // namespace QM::SyntaxParser
