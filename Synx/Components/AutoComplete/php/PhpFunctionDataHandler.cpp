#include "Synx/Components/AutoComplete/php/PhpFunctionDataHandler.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/PhpMember.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/helpers/HtmlText.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Synx/Components/AutoComplete/ACBackParser.h"
#include "Synx/Components/AutoComplete/php/PhpSemanticACHandler.h"
#include "Synx/Components/MemberLoaders/PhpClassLoader.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <set>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

constexpr const wchar_t* kPhpCallLanguage = L"PHP";

// The names before the end of the reader's text joined by the separator, nearest first.
std::vector<std::wstring> OwnerNameChain(const std::shared_ptr<CBackSimpleReader>& pReader, const wchar_t* szSeparator)
{
    pReader->Reset();
    std::vector<std::wstring> aNames;
    CPhpACBackParser parser;
    parser.ReadNameChain(aNames, *pReader, szSeparator, L"$", L"");
    return aNames;
}

bool IsNameChar(wchar_t ch, bool bFirst)
{
    return ch == L'_' || ch > 0x7f || std::iswalpha(static_cast<wint_t>(ch)) ||
           (!bFirst && std::iswdigit(static_cast<wint_t>(ch)));
}

} // namespace

CPhpFunctionDataHandler::CPhpFunctionDataHandler(QM::SDK::IApplication* pApplication, CDefRegions* pRegions,
                                                 ICodeStructure* pCodeStructure, ISynxDocument* pDocument)
    : m_pApplication(pApplication), m_pRegions(pRegions), m_pCodeStructure(pCodeStructure), m_pDocument(pDocument),
      m_pReader(std::make_shared<CBackSimpleReader>())
{
}

CPhpFunctionDataHandler::~CPhpFunctionDataHandler()
{
    m_nValid = 100;
}

CPhpClassLoader& CPhpFunctionDataHandler::Classes()
{
    if (!m_pClasses)
    {
        // The loader makes no entries here; it asks for the component's factory all the same.
        auto pComponent =
            std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
        m_pClasses = std::make_unique<CPhpClassLoader>(m_pCodeStructure->GetPhpTree(), m_pRegions,
                                                       pComponent ? pComponent->GetACItemFactory() : nullptr, nullptr);
    }
    return *m_pClasses;
}

QM::Editor::IDocBuffer* CPhpFunctionDataHandler::BufferOf(ISynxDocument* pDocument)
{
    if (QM::SDK::IDocument* pHost = pDocument ? pDocument->GetDocument() : nullptr)
        if (auto* pView = pHost->GetActiveView())
            if (QM::Editor::IViewEdit* pEdit = pView->GetViewEdit())
                return pEdit->GetDocBuffer();
    return nullptr;
}

QM::Editor::IDocBuffer* CPhpFunctionDataHandler::Buffer() const
{
    return BufferOf(m_pDocument);
}

QM::Editor::CTextIterator CPhpFunctionDataHandler::GetCallStart()
{
    if (m_callStart)
        return *m_callStart;
    if (QM::Editor::IDocBuffer* pBuffer = Buffer())
        return pBuffer->Begin();
    throw QM::Base::CCriticalError(L"No call", __LINE__, __FILE__);
}

int CPhpFunctionDataHandler::ArgumentIndex(const SFunctionCall& call, const CTextPoint& pt)
{
    if (pt < call.m_ptOpen || call.m_ptClose < pt)
        return -1;
    const auto it = std::find_if(call.m_aArgs.begin(), call.m_aArgs.end(), [&](const SArgRange& arg)
                                 { return arg.m_ptStart <= pt && pt <= arg.m_ptEnd; });
    return static_cast<int>(it - call.m_aArgs.begin());
}

std::wstring CPhpFunctionDataHandler::NamedArgument(std::wstring_view sTyped)
{
    std::size_t i = sTyped.find_first_not_of(L" \t\r\n");
    if (i == std::wstring_view::npos)
        return {};
    const std::size_t nStart = i;
    while (i < sTyped.size() && IsNameChar(sTyped[i], i == nStart))
        ++i;
    const std::size_t nEnd = i;
    i = sTyped.find_first_not_of(L" \t\r\n", i);
    if (nEnd == nStart || i == std::wstring_view::npos || sTyped[i] != L':' ||
        (i + 1 < sTyped.size() && sTyped[i + 1] == L':'))
        return {};
    return std::wstring(sTyped.substr(nStart, nEnd - nStart));
}

int CPhpFunctionDataHandler::ParameterIndex(const std::vector<std::wstring>& aParams, std::wstring_view sName)
{
    for (std::size_t i = 0; i < aParams.size(); ++i)
    {
        std::wstring_view sParam = aParams[i];
        if (const std::size_t nSpace = sParam.find_last_of(L" \t"); nSpace != std::wstring_view::npos)
            sParam.remove_prefix(nSpace + 1);
        while (!sParam.empty() && (sParam.front() == L'&' || sParam.front() == L'.' || sParam.front() == L'$'))
            sParam.remove_prefix(1);
        if (sParam == sName)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<QM::Editor::CTextIterator> CPhpFunctionDataHandler::AnchorOf(ISynxDocument* pDocument,
                                                                         const SFunctionCall& call, bool bByParens)
{
    try
    {
        QM::Editor::IDocBuffer* pBuffer = BufferOf(pDocument);
        if (!pBuffer)
            return std::nullopt;
        QM::Editor::CTextIterator start = pBuffer->Begin();
        start.SetPos(bByParens ? call.m_ptOpen : call.m_ptStart);
        return start;
    }
    catch (...)
    {
        return std::nullopt;
    }
}

bool CPhpFunctionDataHandler::FindCallAt(ISynxStructuresKeeper& keeper, const std::wstring& sLanguage,
                                         const CTextPoint& pt, bool bStrict, SFunctionCall& call, bool& bByParens)
{
    // The arguments start right after the "(", where the caret stands once it is typed: the
    // keeper counts a call's arguments from the character after that, so the call whose
    // arguments start at the position is the innermost call there by its extent.
    SFunctionCall byName = keeper.GetFunctionCallAt(sLanguage, pt, false);
    bByParens = true;
    if (!byName.m_sName.empty() && byName.m_ptOpen == pt)
        call = std::move(byName);
    else
        call = keeper.GetFunctionCallAt(sLanguage, pt, true);
    if (!call.m_sName.empty())
        return true;
    if (bStrict || byName.m_sName.empty())
        return false;
    call = std::move(byName);
    bByParens = false;
    return true;
}

bool CPhpFunctionDataHandler::IsInCall(int x, int y, bool bStrict)
{
    m_sToolTip.clear();
    m_callStart.reset();
    if (!m_pDocument)
        return false;
    const CTextPoint pt(x, y);
    bool bByParens = true;
    if (!FindCallAt(*m_pDocument->GetStructuresKeeper(), kPhpCallLanguage, pt, bStrict, m_call, bByParens))
        return false;
    m_callStart = AnchorOf(m_pDocument, m_call, bByParens);
    if (!m_callStart)
        return false;
    m_sToolTip = BuildToolTip(pt);
    return true;
}

std::wstring CPhpFunctionDataHandler::ClassAt(const CTextPoint& pt) const
{
    ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    const std::vector<SSemanticTreeNode> aPath = pKeeper->GetSemanticPath(pKeeper->GetLanguageAt(pt.x, pt.y), pt);
    const ISynRegion* pClass = m_pRegions->m_pPhp->m_pClass->m_pName;
    const auto it =
        std::find_if(aPath.rbegin(), aPath.rend(), [&](const SSemanticTreeNode& n) { return n.m_pRegion == pClass; });
    return it == aPath.rend() ? std::wstring() : it->m_sName;
}

std::wstring CPhpFunctionDataHandler::ObjectType(int x, int y) const
{
    // The document's completion reads the object before "->" as its member list does.
    auto pManager = std::dynamic_pointer_cast<IACManager>(m_pDocument->GetComponent(L"IACManager"));
    if (!pManager)
        return {};
    for (const std::shared_ptr<IACHandler>& pHandler : pManager->GetHandlers())
        if (auto* pPhp = dynamic_cast<CPhpSemanticACHandler*>(pHandler.get()))
            return pPhp->ObjectTypeAt(x, y);
    return {};
}

std::wstring CPhpFunctionDataHandler::GetOwnerClass(int x, int y)
{
    return OwnerClass(x, y, false);
}

std::wstring CPhpFunctionDataHandler::OwnerClass(int x, int y, bool bChains)
{
    try
    {
        // The position's line and the two above it.
        QM::Editor::IDocBuffer* pBuffer = Buffer();
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(0, std::max(0, y - 2));
        QM::Editor::CTextIterator to = pBuffer->Begin();
        to.SetPos(x, y);
        m_pReader->SetText(pBuffer->GetText(from, to, L"\n"));

        const std::vector<std::wstring> aClass = OwnerNameChain(m_pReader, L"::");
        if (aClass.size() == 1)
        {
            const std::wstring& sName = aClass.front();
            if (sName == L"self" || sName == L"static")
                return ClassAt(CTextPoint(x, y));
            if (sName == L"parent")
                return {};
            std::lock_guard lock(m_pCodeStructure->GetPhpTree()->m_cs);
            return Classes().FindClasses(sName).empty() ? std::wstring() : sName;
        }
        if (!aClass.empty())
            return {};
        // The help follows whole chains ("$a->b()->c(", "Foo::make()->m(", "$this->"); the
        // owner query answers a variable's type alone.
        if (bChains)
            return ObjectType(x, y);
        const std::vector<std::wstring> aObject = OwnerNameChain(m_pReader, L"->");
        if (aObject.size() == 1 && aObject.front() != L"this")
            return ObjectType(x, y);
    }
    catch (...)
    {
    }
    return {};
}

std::vector<const CPhpFunctionDataHandler::CMemberNode*>
CPhpFunctionDataHandler::FindSignatures(const std::wstring& sClass)
{
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    const std::wstring& sName = m_call.m_sName;
    const auto IsFunction = [&](const CMemberNode* n)
    { return n->data.m_pRegion == php.m_pFunction->m_pName || n->data.m_pRegion == php.m_pGlobal->m_pFuncName; };
    CCodeStructureTree<CPhpMember>& tree = *m_pCodeStructure->GetPhpTree();
    CPhpClassLoader& classes = Classes();
    std::vector<const CMemberNode*> aFound;
    // The class's own methods of the name; else those its parents, the traits it uses and the
    // interfaces it implements declare, nearest first: the method PHP calls through the object.
    // A class met again (a hierarchy that names itself) is not searched twice. An owner typed by
    // a union ("WP_Post|array|null", what get_post() returns) is each class in it.
    std::set<const CMemberNode*> visited;
    std::vector<std::wstring> aLevel = ClassTypesOf(sClass);
    while (aFound.empty() && !aLevel.empty())
    {
        std::vector<std::wstring> aNext;
        for (const std::wstring& sOwner : aLevel)
            for (const CMemberNode* pClass : classes.FindClasses(sOwner))
            {
                if (!visited.insert(pClass).second)
                    continue;
                for (const CMemberNode* c = pClass->first_child; c; c = c->next_sibling)
                    if (c->data.m_sName == sName && IsFunction(c))
                        aFound.push_back(c);
                const std::vector<std::wstring> aBases = pClass->data.m_Info.Bases();
                aNext.insert(aNext.end(), aBases.begin(), aBases.end());
            }
        aLevel = std::move(aNext);
    }
    if (!aFound.empty())
        return aFound;
    // The functions of the name, where the code model keeps them: the project's top level and
    // the containers of the built-ins, the libraries and each preparsed library.
    const auto TakeFunctions = [&](const CMemberNode* pFirst)
    {
        for (const CMemberNode* n = pFirst; n; n = n->next_sibling)
            if (n->data.m_sName == sName && IsFunction(n))
                aFound.push_back(n);
    };
    for (const CMemberNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
    {
        const std::wstring& sChild = c->data.m_sName;
        if (c->data.m_pRegion == php.m_pGlobal->m_pBlock && (sChild == L"__GLOBAL__" || sChild == L"__LIBRARY__"))
            TakeFunctions(c->first_child);
        else if (c->data.m_pRegion == php.m_pGlobal->m_pBlock && sChild == L"__PREPARSED__")
            for (const CMemberNode* pLibrary = c->first_child; pLibrary; pLibrary = pLibrary->next_sibling)
                TakeFunctions(pLibrary->first_child);
        else if (sChild == sName && IsFunction(c))
            aFound.push_back(c);
    }
    // A constructor call: the class's constructor.
    for (const CMemberNode* pClass : classes.FindClasses(sName))
        for (const CMemberNode* c = pClass->first_child; c; c = c->next_sibling)
            if ((c->data.m_sName == sName || c->data.m_sName == L"__construct") && IsFunction(c))
                aFound.push_back(c);
    return aFound;
}

std::wstring CPhpFunctionDataHandler::SignatureLine(const CPhpMember& member, const std::wstring& sCall,
                                                    int nArgument)
{
    return FunctionHelpLine(member, sCall, nArgument);
}

std::wstring CPhpFunctionDataHandler::NamedArgumentAt(int nArgument, const CTextPoint& pt)
{
    if (nArgument < 0 || static_cast<std::size_t>(nArgument) >= m_call.m_aArgs.size())
        return {};
    std::wstring sText;
    try
    {
        QM::Editor::IDocBuffer* pBuffer = Buffer();
        if (!pBuffer)
            return {};
        QM::Editor::CTextIterator from = pBuffer->Begin();
        from.SetPos(m_call.m_aArgs[std::size_t(nArgument)].m_ptStart);
        QM::Editor::CTextIterator to = pBuffer->Begin();
        to.SetPos(pt);
        sText = pBuffer->GetText(from, to, L"\n");
    }
    catch (...)
    {
        return {};
    }
    return NamedArgument(sText);
}

std::wstring CPhpFunctionDataHandler::BuildToolTip(const CTextPoint& pt)
{
    const int nArgument = ArgumentIndex(m_call, pt);
    // PHP 8's named arguments ("shop_total(nRate: 2, ...)") go to the parameter of their name,
    // wherever it stands in each signature.
    const std::wstring sNamed = NamedArgumentAt(nArgument, pt);
    const std::wstring sClass = OwnerClass(m_call.m_ptStart.x, m_call.m_ptStart.y, true);
    CCodeStructureTree<CPhpMember>& tree = *m_pCodeStructure->GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    // Every signature of the name, one a line.
    std::wstring sText;
    for (const CMemberNode* pMember : FindSignatures(sClass))
    {
        if (!sText.empty())
            sText += L"<br>";
        const int nBold = sNamed.empty() ? nArgument : ParameterIndex(pMember->data.m_Info.Params(), sNamed);
        sText += SignatureLine(pMember->data, m_call.m_sName, nBold);
    }
    return sText;
}

} // namespace QM::SyntaxParser
