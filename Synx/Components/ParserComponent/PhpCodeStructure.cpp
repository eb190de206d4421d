#include "Synx/Components/ParserComponent/PhpCodeStructure.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/IBase.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Win/Gui/Wnd.h"
#include "Win/Liveness.h"

#include <algorithm>
#include <exception>
#include <utility>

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

bool ProjectHolds(const QM::Projectory::CProjectTree::sibling_iterator& first,
                  const QM::Projectory::CProjectTree::sibling_iterator& last, const std::wstring& sPath)
{
    for (auto it = first; it != last; ++it)
        if (it->path == sPath || ProjectHolds(it.begin(), it.end(), sPath))
            return true;
    return false;
}
} // namespace

CPhpCodeStructure::CPhpCodeStructure()
{
    // Hand-overs queued before the code model went test this, not the memory they point to.
    Win::MarkAlive(this);
}

CPhpCodeStructure::~CPhpCodeStructure()
{
    Win::MarkDead(this);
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
    m_pComponent = pComponent;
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
    CreateMembersGetter();
    CreateCompletionTableReader();
    InitParamValueKeeper();
    ConnectProjectory();
    CreateHtmlACItems();
    LoadCompletionTables();
    HandOverFunctionTypes();
    if (pApplication)
        m_aConnections.emplace_back(pApplication->sigDocumentOpened.connect(
            [this](QM::SDK::IDocument* pDocument, int bNew) { OnDocumentLoaded(pDocument, bNew); }));
}

void CPhpCodeStructure::CreateMembersGetter() {}

void CPhpCodeStructure::CreateCompletionTableReader() {}

void CPhpCodeStructure::InitParamValueKeeper() {}

void CPhpCodeStructure::CreateHtmlACItems() {}

void CPhpCodeStructure::LoadCompletionTables() {}

void CPhpCodeStructure::HandOverFunctionTypes() {}

CPhpMembersGetter* CPhpCodeStructure::GetCheckedMembersGetter()
{
    // The getter keeps its validity word first, as the system's value records do.
    QM::Base::CheckAlive(QM::Base::IsAliveValue(m_pMembersGetter), 840,
                         "Components/ParserComponent/StructureView/StructureView");
    return m_pMembersGetter;
}

void CPhpCodeStructure::ConnectProjectory()
{
    using QM::Projectory::CProjectTree;
    using QM::Projectory::IProjectory;
    IProjectory* pProject = QM::Projectory::FindProjectory(m_pApplication);
    if (!pProject)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("No project manager: the code model runs without a project"));
        return;
    }
    m_aConnections.emplace_back(pProject->sigProjectOpened.connect([this](IProjectory* p) { OnProjectOpened(p); }));
    m_aConnections.emplace_back(pProject->sigProjectClosed.connect([this](IProjectory* p) { OnProjectClosed(p); }));
    m_aConnections.emplace_back(pProject->sigItemRemoved.connect(
        [this](CProjectTree::sibling_iterator node) { OnProjectItemRemoved(node); }));
    // A project open before the code model came up is taken as opening now.
    if (pProject->IsOpened())
        OnProjectOpened(pProject);
}

void CPhpCodeStructure::OnProjectOpened(QM::Projectory::IProjectory*)
{
    {
        std::lock_guard lock(m_openedLock);
        m_opened.clear();
    }
    ++m_nRun;
    m_bProjectOpen = true;
    m_bRunActive = true;
}

void CPhpCodeStructure::OnProjectClosed(QM::Projectory::IProjectory* pProject)
{
    const bool bWasOpen = m_bProjectOpen;
    // Whatever is still on its way belongs to the project that closes.
    ++m_nRun;
    m_bProjectOpen = false;
    if (m_bRunActive)
    {
        m_bRunActive = false;
        sigProjectParseAbandoned();
        ClearProjectMembers();
        return;
    }
    for (CTree* pTree : {GetPhpTree(), GetJsTree()})
    {
        std::lock_guard lock(pTree->m_cs);
        if (CNode* pLibrary = ChildNamed(pTree->GetRoot(), kLibrary))
            pTree->EraseChildren(pLibrary);
    }
    if (bWasOpen && pProject && m_pRegions)
    {
        const std::wstring sCache = GetProjectCachePath(pProject->GetProjectFolder(), pProject->GetProjectName());
        std::wstring sText;
        {
            std::lock_guard lock(GetPhpTree()->m_cs);
            sText = MakeProjectCacheText(*GetPhpTree(), m_pRegions->m_pPhp->m_pVar->m_pName);
        }
        WriteCodeStructureCache(sCache, sText);
    }
    ClearProjectMembers();
}

void CPhpCodeStructure::OnProjectItemRemoved(QM::Projectory::CProjectTree::sibling_iterator node)
{
    // A folder's files go with it: the project manager announces only the folder.
    std::vector<std::wstring> aFiles;
    auto next = node;
    AppendProjectFiles(node, ++next, aFiles);
    for (const std::wstring& sFile : aFiles)
        for (CTree* pTree : {GetPhpTree(), GetJsTree(), GetCssTree(), GetScssTree(), GetLessTree()})
            pTree->RemoveFile(sFile);
}

void CPhpCodeStructure::OnDocumentLoaded(QM::SDK::IDocument* pDocument, int)
{
    if (!QM::Base::IsAlive(pDocument))
        return;
    std::wstring sPath = pDocument->GetPathName();
    if (sPath.empty())
        return;
    std::lock_guard lock(m_openedLock);
    m_opened.insert(std::move(sPath));
}

bool CPhpCodeStructure::IsDocumentOpened(const std::wstring& sPath) const
{
    std::lock_guard lock(m_openedLock);
    return m_opened.count(sPath) != 0;
}

bool CPhpCodeStructure::Post(EHandOver eWhat, std::unique_ptr<CLocalCSKeeper> pKeeper, unsigned nRun)
{
    // A queued call must be copyable; the keeper stays one object all the same, and dies with
    // the call.
    std::shared_ptr<CLocalCSKeeper> pShared(std::move(pKeeper));
    if (!pShared && eWhat != kRunDone)
        return false;
    return Win::PostToUIThread(
        [this, eWhat, pShared, nRun]
        {
            if (!Win::IsMarkedAlive(this))
                return;
            switch (eWhat)
            {
            case kFilesParsed:
                OnFilesParsed(*pShared, nRun);
                break;
            case kLibraryParsed:
                OnLibraryParsed(*pShared, nRun);
                break;
            case kRunDone:
                OnRunDone(nRun);
                break;
            case kRunResult:
                OnRunResult(*pShared, nRun);
                break;
            }
        });
}

void CPhpCodeStructure::OnFilesParsed(CLocalCSKeeper& keeper, unsigned nRun)
{
    if (!IsCurrent(nRun))
        return;
    std::vector<std::wstring> aOpened;
    {
        std::lock_guard lock(m_openedLock);
        aOpened.assign(m_opened.begin(), m_opened.end());
    }
    ICodeStructureTrees& source = keeper;
    for (const auto Get : {&ICodeStructureTrees::GetPhpTree, &ICodeStructureTrees::GetJsTree,
                           &ICodeStructureTrees::GetCssTree, &ICodeStructureTrees::GetScssTree,
                           &ICodeStructureTrees::GetLessTree})
    {
        CTree& from = *(source.*Get)();
        CTree& to = *(this->*Get)();
        // The documents in the editor keep what their live trees gave them.
        for (const std::wstring& sPath : aOpened)
            from.RemoveFile(sPath);
        // The members the parsed files had before give way to the new parse, so a change made
        // outside the editor neither doubles them nor keeps what it deleted.
        for (const std::wstring& sFile : keeper.m_aFiles)
            if (std::find(aOpened.begin(), aOpened.end(), sFile) == aOpened.end())
                to.RemoveFile(sFile);
        std::lock_guard lock(to.m_cs);
        to.InsertCopies(to.GetRoot(), from.GetRoot());
    }
}

void CPhpCodeStructure::OnLibraryParsed(CLocalCSKeeper& keeper, unsigned nRun)
{
    if (!IsCurrent(nRun))
        return;
    for (auto [pTo, pFrom] : {std::pair{GetPhpTree(), keeper.GetPhpTree()}, std::pair{GetJsTree(), keeper.GetJsTree()}})
    {
        std::lock_guard lock(pTo->m_cs);
        if (CNode* pLibrary = ChildNamed(pTo->GetRoot(), kLibrary))
            pTo->InsertCopies(pLibrary, pFrom->GetRoot());
    }
    sigLibraryMembersMerged();
}

void CPhpCodeStructure::OnRunResult(CLocalCSKeeper& keeper, unsigned nRun)
{
    if (!IsCurrent(nRun))
        return;
    sigProjectMembersReplaced();
    EraseProjectMembers();
    for (auto [pTo, pFrom] : {std::pair{GetPhpTree(), keeper.GetPhpTree()}, std::pair{GetJsTree(), keeper.GetJsTree()},
                              std::pair{GetCssTree(), keeper.GetCssTree()}})
    {
        std::lock_guard lock(pTo->m_cs);
        pTo->InsertCopies(pTo->GetRoot(), pFrom->GetRoot());
    }
}

void CPhpCodeStructure::OnRunDone(unsigned nRun)
{
    if (!IsCurrent(nRun))
        return;
    RefreshFromOpenDocuments();
    m_bRunActive = false;
    sigProjectParsed();
}

void CPhpCodeStructure::RefreshFromOpenDocuments()
{
    QM::SDK::IDocManager* pDocuments = m_pApplication ? m_pApplication->GetDocManager() : nullptr;
    ISynxDocumentManager* pParsers = m_pComponent ? m_pComponent->GetSynxDocManager() : nullptr;
    if (!pDocuments || !pParsers)
        return;
    for (QM::SDK::IDocument* pDocument : pDocuments->GetDocuments())
    {
        try
        {
            std::shared_ptr<ISynxDocument> pParser = pParsers->GetDocument(pDocument);
            ISynxStructuresKeeper* pKeeper = pParser ? pParser->GetStructuresKeeper() : nullptr;
            if (!pKeeper)
                continue;
            const std::wstring sFactory = pParser->GetFactoryName();
            CTree* pTree = sFactory == L"PHPSynxDocFactory" ? GetPhpTree()
                           : sFactory == L"JSSynxDocFactory" ? GetJsTree()
                                                              : nullptr;
            if (!pTree)
                continue;
            CSemanticTree copy;
            pKeeper->GetSemanticTree(pTree == GetPhpTree() ? L"PHP" : L"JS", copy);
            pTree->UpdateFile(copy, pDocument->GetPathName());
        }
        catch (const std::exception&)
        {
            // A document without a parser document keeps what the code model holds of it.
        }
    }
}

void CPhpCodeStructure::OnDocumentClosed(const std::wstring& sPath)
{
    if (sPath.empty())
        return;
    {
        // From now on the project's parses take the file as it is on disk.
        std::lock_guard lock(m_openedLock);
        m_opened.erase(sPath);
    }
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
    tree.InsertCopies(pLibrary, source.GetRoot());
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
