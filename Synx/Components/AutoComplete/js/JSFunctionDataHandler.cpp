#include "Synx/Components/AutoComplete/js/JSFunctionDataHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/AutoComplete/ACBackParser.h"
#include "Synx/Components/AutoComplete/php/PhpFunctionDataHandler.h"

#include <algorithm>
#include <mutex>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

constexpr const wchar_t* kJsCallLanguage = L"JS";

std::vector<std::wstring> NameChain(CBackSimpleReader& reader, const wchar_t* szSeparator)
{
    reader.Reset();
    std::vector<std::wstring> aNames;
    CPhpACBackParser parser;
    parser.ReadNameChain(aNames, reader, szSeparator, L"$", L"");
    return aNames;
}

} // namespace

CJSFunctionDataHandler::CJSFunctionDataHandler(QM::SDK::IApplication* pApplication, CDefRegions* pRegions,
                                               ICodeStructure* pCodeStructure, ISynxDocument* pDocument)
    : m_pApplication(pApplication), m_pRegions(pRegions), m_pCodeStructure(pCodeStructure), m_pDocument(pDocument),
      m_pReader(std::make_shared<CBackSimpleReader>())
{
}

CJSFunctionDataHandler::~CJSFunctionDataHandler()
{
    m_nValid = 100;
}

QM::Editor::IDocBuffer* CJSFunctionDataHandler::Buffer() const
{
    return CPhpFunctionDataHandler::BufferOf(m_pDocument);
}

QM::Editor::CTextIterator CJSFunctionDataHandler::GetCallStart()
{
    if (!m_callStart)
        throw QM::Base::CCriticalError(L"No call", __LINE__, __FILE__);
    return *m_callStart;
}

bool CJSFunctionDataHandler::IsInCall(int x, int y, bool bStrict)
{
    m_sToolTip.clear();
    m_callStart.reset();
    if (!m_pDocument)
        return false;
    const CTextPoint pt(x, y);
    bool bByParens = true;
    if (!CPhpFunctionDataHandler::FindCallAt(*m_pDocument->GetStructuresKeeper(), kJsCallLanguage, pt, bStrict, m_call,
                                             bByParens))
        return false;
    m_callStart = CPhpFunctionDataHandler::AnchorOf(m_pDocument, m_call, bByParens);
    if (!m_callStart)
        return false;
    m_sToolTip = BuildToolTip(pt);
    return true;
}

std::wstring CJSFunctionDataHandler::GetOwnerClass(int x, int y)
{
    try
    {
        QM::Editor::IDocBuffer* pBuffer = Buffer();
        if (!pBuffer || !m_pCodeStructure)
            return {};
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(0, std::max(0, y - 2));
        QM::Editor::CTextIterator to = pBuffer->Begin();
        to.SetPos(x, y);
        m_pReader->SetText(pBuffer->GetText(from, to, L"\n"));
        const SJsRegions& js = *m_pRegions->m_pJs;
        CTree& tree = *m_pCodeStructure->GetJsTree();

        const std::vector<std::wstring> aClass = NameChain(*m_pReader, L"::");
        if (aClass.size() == 1)
        {
            const std::wstring& sName = aClass.front();
            if (sName == L"self" || sName == L"static")
            {
                ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
                const CTextPoint pt(x, y);
                const std::vector<SSemanticTreeNode> aPath =
                    pKeeper->GetSemanticPath(pKeeper->GetLanguageAt(x, y), pt);
                const auto it = std::find_if(aPath.rbegin(), aPath.rend(), [&](const SSemanticTreeNode& n) {
                    return n.m_pRegion == js.m_pFunction->m_pName2;
                });
                return it == aPath.rend() ? std::wstring() : it->m_sName;
            }
            if (sName == L"parent")
                return tree.FindMember(MakeMemberProbe(L"parent", js.m_pFunction->m_pName2)) ? sName : std::wstring();
            return {};
        }
        if (!aClass.empty())
            return {};
        const std::vector<std::wstring> aObject = NameChain(*m_pReader, L".");
        if (aObject.size() != 1 || aObject.front() != L"this")
            return {};
        const std::vector<SSemanticTreeNode> aPath =
            m_pDocument->GetStructuresKeeper()->GetSemanticPath(kJsCallLanguage, CTextPoint(x, y));
        std::lock_guard lock(tree.m_cs);
        for (const CNode* n = tree.FindPath(aPath); n; n = n->next_sibling)
            if (n->data.m_pRegion == js.m_pVar->m_pName && n->data.m_sName == L"this")
            {
                for (const CNode* c = n->first_child; c; c = c->next_sibling)
                    if (c->data.m_sName == L"prototype")
                        return c->data.m_Info.Type();
                return {};
            }
    }
    catch (...)
    {
    }
    return {};
}

std::wstring CJSFunctionDataHandler::BuildToolTip(const CTextPoint& pt)
{
    if (!m_pCodeStructure)
        return {};
    const int nArgument = CPhpFunctionDataHandler::ArgumentIndex(m_call, pt);
    const std::wstring sOwner = GetOwnerClass(m_call.m_ptStart.x, m_call.m_ptStart.y);
    const SJsRegions& js = *m_pRegions->m_pJs;
    const std::wstring& sName = m_call.m_sName;
    CTree& tree = *m_pCodeStructure->GetJsTree();
    std::lock_guard lock(tree.m_cs);
    const CNode* pBlock = nullptr;
    if (!sOwner.empty())
        if (const CNode* pClass = tree.FindMember(MakeMemberProbe(sOwner, js.m_pFunction->m_pName2)))
            for (const CNode* c = pClass->first_child; c; c = c->next_sibling)
                if (c->data.m_sName == sName && c->data.m_pRegion == js.m_pFunction->m_pName)
                    pBlock = c;
    if (!pBlock)
        // Of every member of the name, whatever its kind, the last in the tree's order describes
        // the call.
        for (const CNode* n = tree.GetRoot(); n; n = CTree::next(const_cast<CNode*>(n)))
            if (n->data.m_sName == sName)
                pBlock = n;
    return pBlock ? CPhpFunctionDataHandler::SignatureLine(pBlock->data, sName, nArgument) : std::wstring();
}

} // namespace QM::SyntaxParser
