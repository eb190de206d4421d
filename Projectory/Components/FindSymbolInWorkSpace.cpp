#include "Projectory/Components/FindSymbolInWorkSpace.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/navigator/SymbolSelector.h"
#include "Polyglot/Polyglot.h"
#include "Projectory/Components/Projectory.h"

#include <algorithm>
#include <mutex>

namespace QM::Projectory
{

namespace
{

using QM::SyntaxParser::CPhpMember;
using CPhpTree = QM::SyntaxParser::CCodeStructureTree<CPhpMember>;
using CPhpNode = CPhpTree::node;

// A node and the qualified name of its parent ("" below the root).
struct SPending
{
    const CPhpNode* pNode;
    std::wstring sPrefix;
};

} // namespace

// CFindSymbolInWorkSpace ----------------------------------------------------------------------

CFindSymbolInWorkSpace::CFindSymbolInWorkSpace(QM::SDK::IApplication* pApp)
    : QM::SDK::CEmptyCmd(L"Find Symbols..."), m_pApp(pApp)
{
}

std::vector<QM::SDK::SHotKey> CFindSymbolInWorkSpace::GetDefaultHotKeys()
{
    return {{'S', QM::SDK::kHotKeyShift | QM::SDK::kHotKeyAlt}, {'G', QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
}

void CFindSymbolInWorkSpace::Execute(int)
{
    QM_CHECK_ALIVE(m_pApp);
    // A missing parser component raises the storage's error: the dialog is not shown.
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        m_pApp->GetComponent(L"IParserComponent"));
    QM::SyntaxParser::ICodeStructure* pStructure = pParser ? pParser->GetCodeStructure() : nullptr;
    CPhpTree* pTree = pStructure ? pStructure->GetPhpTree() : nullptr;
    if (!pTree)
        return;
    CFindSimbolVector source(pParser->GetDefRegions());
    source.Fill(*pTree);
    RunQuickList(source, std::make_unique<CFindSimbolsInWorkSpaceCtrl>(CProjectory::MainWindowOf(m_pApp), m_pApp, pTree));
}

// CFindSimbolVector ---------------------------------------------------------------------------

void CFindSimbolVector::Fill(CPhpTree& tree)
{
    m_aItems.clear();
    const QM::SyntaxParser::ISynRegion* pPhpFunction =
        m_pRegions && m_pRegions->m_pPhp ? m_pRegions->m_pPhp->m_pFunction->m_pName : nullptr;
    const QM::SyntaxParser::ISynRegion* pJsFunction =
        m_pRegions && m_pRegions->m_pJs ? m_pRegions->m_pJs->m_pFunction->m_pName : nullptr;
    std::lock_guard lock(tree.m_cs);
    const CPhpNode* pRoot = tree.GetRoot();
    if (!pRoot)
        return;
    // Depth first in the tree's order, without recursion: a stack of the nodes still to visit,
    // each level pushed in reverse so that the first child comes off first.
    std::vector<SPending> aStack;
    const auto pushChildren = [&aStack](const CPhpNode* pParent, const std::wstring& sPrefix)
    {
        const std::size_t nFrom = aStack.size();
        for (const CPhpNode* c = pParent->first_child; c; c = c->next_sibling)
            aStack.push_back(SPending{c, sPrefix});
        std::reverse(aStack.begin() + std::ptrdiff_t(nFrom), aStack.end());
    };
    for (const CPhpNode* c = pRoot->first_child; c; c = c->next_sibling)
    {
        if (c->data.m_sName == L"__GLOBAL__")
            continue;
        // The library folders' and preparsed libraries' containers are no symbols: what they
        // hold is listed under its own name.
        if (c->data.m_sName == L"__LIBRARY__" || c->data.m_sName == L"__PREPARSED__")
            pushChildren(c, std::wstring());
        else
            aStack.push_back(SPending{c, std::wstring()});
        while (!aStack.empty())
        {
            const SPending pending = std::move(aStack.back());
            aStack.pop_back();
            const CPhpMember& member = pending.pNode->data;
            const std::wstring sName = pending.sPrefix + member.m_sName;
            for (const QM::SyntaxParser::SMemberLocation& location : member.m_aLocations)
                if (!location.file.str().empty()) // a place without a file cannot be gone to
                    m_aItems.push_back(Item{sName, location.file.str(), 0,
                                            reinterpret_cast<std::intptr_t>(&pending.pNode->data)});
            if (member.m_pRegion != pPhpFunction || !pPhpFunction)
                if (member.m_pRegion != pJsFunction || !pJsFunction)
                    pushChildren(pending.pNode, sName + L"::");
        }
    }
    SortByName();
}

// CFindSimbolsInWorkSpaceCtrl -----------------------------------------------------------------

void CFindSimbolsInWorkSpaceCtrl::SetTitle()
{
    SetWindowText(QM::Polyglot::CPolyglot::LoadStr(std::string("Find Symbols")));
}

void CFindSimbolsInWorkSpaceCtrl::InsertColumns()
{
    GetSpeedList()->InsertColumn(0, QM::Polyglot::CPolyglot::LoadStr(std::string("Symbol")));
    GetSpeedList()->InsertColumn(1, QM::Polyglot::CPolyglot::LoadStr(std::string("File Path")));
}

Win::HICON CFindSimbolsInWorkSpaceCtrl::GetItemIcon(Item item)
{
    const auto* pMember = reinterpret_cast<const CPhpMember*>(item.data);
    auto* pRegion = pMember ? const_cast<QM::SyntaxParser::ISynRegion*>(pMember->m_pRegion) : nullptr;
    return pRegion ? pRegion->GetIcon() : nullptr;
}

void CFindSimbolsInWorkSpaceCtrl::OnOK()
{
    if (const Item* pItem = GetSelectedItem())
    {
        QM::SyntaxParser::SSymbolRef ref;
        ref.name = pItem->name;
        ref.qualifiedName = pItem->name;
        if (m_pTree)
        {
            std::lock_guard lock(m_pTree->m_cs);
            const CPhpMember* pMember = nullptr;
            for (CPhpNode* n = m_pTree->GetRoot(); n && !pMember; n = m_pTree->next(n))
                if (reinterpret_cast<std::intptr_t>(&n->data) == pItem->data)
                    pMember = &n->data;
            if (pMember)
            {
                for (const QM::SyntaxParser::SMemberLocation& location : pMember->m_aLocations)
                    if (location.file.str() == pItem->path)
                    {
                        ref.file = location.file.str();
                        ref.aPosition[0] = location.x1;
                        ref.aPosition[1] = location.y1;
                        ref.aPosition[2] = location.x2;
                        ref.aPosition[3] = location.y2;
                        break;
                    }
                ref.pKind = const_cast<QM::SyntaxParser::ISynRegion*>(pMember->m_pRegion);
                // The row reads "Class::method"; the selection at the place covers the name alone.
                ref.name = pMember->m_sName;
            }
        }
        QM::SyntaxParser::SelectSymbol(m_pApp, ref);
    }
    EndDialog(Win::IDOK);
}

} // namespace QM::Projectory
