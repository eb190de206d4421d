#include "Synx/Components/AutoComplete/php/PhpACContextHandlers.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/buffer/CharTypes.h"
#include "Synx/Components/AutoComplete/ACBackParser.h"
#include "Synx/Components/AutoComplete/SemanticACHandler.h"
#include "Synx/Components/AutoComplete/php/PhpFunctionDataHandler.h"
#include "Synx/Components/DefTables/PhpFunctionParamValueKeeper.h"
#include "Synx/Components/MembersGetter/PhpMembersGetter.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/Semantic/PhpUsageParsers.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

constexpr int kLinesAbove = 10;

// The first component of the document of that name; null when it has none.
template <class T> std::shared_ptr<T> FindComponent(ISynxDocument* pDocument, const std::wstring& sName)
{
    if (!pDocument)
        return nullptr;
    for (const auto& pComponent : pDocument->GetComponents(sName))
        if (auto p = std::dynamic_pointer_cast<T>(pComponent))
            return p;
    return nullptr;
}

std::wstring WithoutChars(std::wstring sText, const wchar_t* szChars)
{
    std::erase_if(sText, [&](wchar_t ch) { return std::wcschr(szChars, ch) != nullptr; });
    return sText;
}

using CPhpTree = CCodeStructureTree<CPhpMember>;

// The first child of the member that has that region and name; null when there is none. Under
// the tree's lock.
const CPhpTree::node* FindChild(const CPhpTree&, const CPhpTree::node* pParent, const ISynRegion* pRegion,
                                const std::wstring& sName)
{
    for (const auto* c = pParent->first_child; c; c = c->next_sibling)
        if (c->data.m_pRegion == pRegion && c->data.m_sName == sName)
            return c;
    return nullptr;
}

} // namespace

// ---- the base of the handlers that read the text before the caret ----------------------------

CPhpACActualStringHandlerImplBase::CPhpACActualStringHandlerImplBase(CPhpCodeStructure* pCodeStructure,
                                                                     CDefRegions* pRegions,
                                                                     std::shared_ptr<IReader> pReader)
    : m_pCodeStructure(pCodeStructure), m_pRegions(pRegions), m_pReader(std::move(pReader)),
      m_pBackReader(std::make_shared<CBackSimpleReader>()), m_pBackParser(std::make_unique<CPhpACBackParser>())
{
    QM::Base::CheckAlive(m_pRegions && m_pRegions->m_nValid == QM::Base::kValidAlive, __LINE__, __FILE__);
    QM::Base::CheckAlive(m_pReader != nullptr, __LINE__, __FILE__);
}

CPhpACActualStringHandlerImplBase::~CPhpACActualStringHandlerImplBase() = default;

std::wstring CPhpACActualStringHandlerImplBase::TextBeforeCaret(int x, int y)
{
    return CaretWindowText(*m_pReader, x, y);
}

void CPhpACActualStringHandlerImplBase::LoadBackReader(const std::wstring& sText)
{
    m_pBackReader->SetText(sText);
}

std::vector<std::wstring> CPhpACActualStringHandlerImplBase::ReadNameChain(const std::wstring& sText,
                                                                           const std::wstring& sSeparator)
{
    std::vector<std::wstring> aNames;
    LoadBackReader(sText);
    m_pBackParser->ReadNameChain(aNames, *m_pBackReader, sSeparator, L"$", L"");
    return aNames;
}

CPhpMembersGetter& CPhpACActualStringHandlerImplBase::Getter()
{
    QM::Base::CheckAlive(m_pCodeStructure != nullptr, __LINE__, __FILE__);
    return *m_pCodeStructure->GetCheckedMembersGetter();
}

CCodeStructureTree<CPhpMember>* CPhpACActualStringHandlerImplBase::PhpTree()
{
    return m_pCodeStructure ? m_pCodeStructure->GetPhpTree() : nullptr;
}

bool CPhpACActualStringHandlerImplBase::IsClassNode(const SSemanticTreeNode& node) const
{
    return node.m_pRegion == m_pRegions->m_pPhp->m_pClass->m_pName;
}

bool CPhpACActualStringHandlerImplBase::IsInMethod(const CScopePath& aPath) const
{
    return aPath.size() == 2 && IsClassNode(aPath[0]) && aPath[1].m_pRegion == m_pRegions->m_pPhp->m_pFunction->m_pName;
}

const SSemanticTreeNode* CPhpACActualStringHandlerImplBase::InnermostClass(const CScopePath& aPath) const
{
    for (auto it = aPath.rbegin(); it != aPath.rend(); ++it)
        if (IsClassNode(*it))
            return &*it;
    return nullptr;
}

std::wstring CPhpACActualStringHandlerImplBase::VariableType(const CScopePath& aPath, const std::wstring& sName)
{
    const ISynRegion* pVarName = m_pRegions->m_pPhp->m_pVar->m_pName;
    if (ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr)
    {
        const QM::Base::CTextPoint pt = aPath.empty() ? QM::Base::CTextPoint(0, 0) : aPath.back().m_ptStart;
        for (const SSemanticTreeNode& variable : ScopeVariableNodes(*pKeeper, L"PHP", aPath, pt, pVarName))
            if (variable.m_sName == sName && !variable.m_Info->m_sType.empty())
                return variable.m_Info->m_sType;
    }
    CCodeStructureTree<CPhpMember>* pTree = PhpTree();
    if (!pTree)
        return {};
    std::lock_guard lock(pTree->m_cs);
    const auto* pFirst = pTree->FindPath(aPath);
    const auto* pVariable = pFirst ? FindChild(*pTree, pFirst->parent, pVarName, sName) : nullptr;
    return pVariable ? pVariable->data.m_Info.Type() : std::wstring();
}

// ---- after "new" and "extends" -----------------------------------------------------------------

CPhpACClassNamesHandler::CPhpACClassNamesHandler(QM::SDK::IApplication* pApplication,
                                                 CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                                 std::shared_ptr<IReader> pReader)
    : CPhpACActualStringHandlerImplBase(pCodeStructure, pRegions, std::move(pReader)), m_pApplication(pApplication)
{
}

std::wstring CPhpACClassNamesHandler::PreviousWord(int x, int y)
{
    QM::Editor::IViewEdit* pView = m_pApplication ? m_pApplication->FindActiveViewEdit() : nullptr;
    if (!pView || (x == 0 && y == 0))
        return {};
    QM::Editor::CTextIterator it = pView->GetDocBuffer()->Begin();
    if (!it.ValidPos(x, y))
        return {};
    it.SetPos(x, y);
    // The character before the caret, then the start of its word (or of its run of blanks or
    // punctuation), then back over blanks and line breaks to the word before it.
    --it;
    it.MoveToWordStart();
    const QM::Base::CCharTypes<QM::Base::CCommonCharTypesService> types;
    while (it.GetPos() != CTextPoint(0, 0))
    {
        const wchar_t ch = it.GetPrevChar().ch;
        if (!types.IsSpace(ch) && ch != L'\n' && ch != L'\r' && it.GetPos().x != 0)
            break;
        --it;
    }
    if (it.GetPos().x == 0)
        return {};
    --it;
    it.MoveToWordStart();
    QM::Editor::CTextIterator end = it;
    ++end;
    end.MoveToWordEnd();
    return pView->GetDocBuffer()->GetText(it, end, L"\n");
}

bool CPhpACClassNamesHandler::IsInContext(const CScopePath&, int x, int y)
{
    m_nX = x;
    m_nY = y;
    m_sWord = PreviousWord(x, y);
    return m_sWord == L"new" || m_sWord == L"extends";
}

std::wstring CPhpACClassNamesHandler::EnclosingClass()
{
    QM::Editor::IViewEdit* pView = m_pApplication ? m_pApplication->FindActiveViewEdit() : nullptr;
    QM::SDK::IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
    CCodeStructureTree<CPhpMember>* pTree = PhpTree();
    if (!pDocument || !pTree)
        return {};
    const CSharedPath file(pDocument->GetPathName());
    const CTextPoint caret(m_nX, m_nY);
    const ISynRegion* pClass = m_pRegions->m_pPhp->m_pClass->m_pName;
    std::lock_guard lock(pTree->m_cs);
    for (auto* n = pTree->GetRoot()->first_child; n; n = n->next_sibling)
    {
        if (n->data.m_pRegion != pClass)
            continue;
        for (const SMemberLocation& location : n->data.m_aLocations)
            if (location.file == file && CTextPoint(location.x1, location.y1) < caret &&
                caret < CTextPoint(location.x2, location.y2))
                return n->data.m_sName;
    }
    return {};
}

void CPhpACClassNamesHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectClasses(aItems, CScopePath());
    const std::wstring sClass = EnclosingClass();
    if (!sClass.empty())
        std::erase_if(aItems, [&](const IACItemFactory::TItem& pItem) { return pItem && pItem->GetText() == sClass; });
}

// ---- "$this->" in a method ---------------------------------------------------------------------

CPhpACAfterThisVarHandler::CPhpACAfterThisVarHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                                     std::shared_ptr<IReader> pReader)
    : CPhpACActualStringHandlerImplBase(pCodeStructure, pRegions, std::move(pReader))
{
}

bool CPhpACAfterThisVarHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    if (!IsInMethod(aPath))
        return false;
    const std::vector<std::wstring> aChain = ReadNameChain(TextBeforeCaret(x, y), L"->");
    return aChain.size() == 1 && aChain.front() == L"this";
}

void CPhpACAfterThisVarHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    if (IsInMethod(aPath))
        Getter().CollectClassMembers(aItems, aPath.front().m_sName, 4, false);
}

// ---- access chains -----------------------------------------------------------------------------

CPhpObjectHandler::CPhpObjectHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                     std::shared_ptr<IReader> pReader, IParserComponent* pComponent)
    : CPhpACActualStringHandlerImplBase(pCodeStructure, pRegions, std::move(pReader)), m_pComponent(pComponent)
{
}

CPhpObjectHandler::~CPhpObjectHandler() = default;

bool CPhpObjectHandler::IsInContext(const CScopePath&, int x, int y)
{
    std::wstring sText = TextBeforeCaret(x, y);
    std::replace_if(sText.begin(), sText.end(), [](wchar_t ch) { return ch == L'\n' || ch == L'\r'; }, L' ');
    LoadBackReader(sText);
    m_pBackParser->ReadAccessChain(m_aChain, *m_pBackReader, L"->", L"", L"");
    m_sClassPrefix.clear();
    m_sExpression.clear();
    if (m_aChain.empty())
        return false;
    LoadBackReader(sText);
    CPhpACBackParser::ReadExpressionBack(m_sExpression, *m_pBackReader, L"->");
    const std::size_t nAt = m_sExpression.empty() ? std::wstring::npos : sText.rfind(m_sExpression);
    if (nAt != std::wstring::npos)
    {
        // Foo::get()->: the class before "::" that the expression starts from.
        const std::vector<std::wstring> aNames = ReadNameChain(sText.substr(0, nAt), L"::");
        if (!aNames.empty())
            m_sClassPrefix = aNames.front();
    }
    // (new Foo(...))->: the class created starts the chain, as a class prefix does.
    if (m_aChain.back().kind == SChainLink::kNew)
    {
        m_sClassPrefix = std::move(m_aChain.back().name);
        m_aChain.pop_back();
    }
    return true;
}

std::wstring CPhpObjectHandler::StartType(const SChainLink& link, const CScopePath& aPath)
{
    CCodeStructureTree<CPhpMember>* pTree = PhpTree();
    if (link.kind == SChainLink::kCall)
    {
        if (!pTree)
            return {};
        std::lock_guard lock(pTree->m_cs);
        const auto* pFunction =
            pTree->FindMember(MakeMemberProbe(link.name, m_pRegions->m_pPhp->m_pFunction->m_pName));
        return pFunction ? pFunction->data.m_Info.ReturnType() : std::wstring();
    }
    if (link.name == L"this")
    {
        if (!aPath.empty() && IsClassNode(aPath.front()))
            return aPath.front().m_sName;
        // Outside a class someone else may know what $this stands for (a template's view class).
        std::wstring sClass;
        if (m_pComponent)
            m_pComponent->sigResolveThisClass(sClass);
        return sClass;
    }
    return VariableType(aPath, link.name);
}

std::wstring CPhpObjectHandler::WalkChain(std::wstring sType, const std::vector<SChainLink>& aChain,
                                          std::size_t nLinks)
{
    // The list holds the link nearest the caret first: the walk goes from its end.
    for (std::size_t i = nLinks; i-- > 0 && !sType.empty();)
        sType = MemberType(sType, aChain[i].name, aChain[i].kind == SChainLink::kCall);
    return sType;
}

std::wstring CPhpObjectHandler::ChainType(const CScopePath& aPath)
{
    if (m_aChain.empty() && m_sClassPrefix.empty())
        return {};
    if (m_sClassPrefix.empty())
        return WalkChain(StartType(m_aChain.back(), aPath), m_aChain, m_aChain.size() - 1);
    return WalkChain(PrefixType(aPath), m_aChain, m_aChain.size());
}

std::wstring CPhpObjectHandler::PrefixType(const CScopePath& aPath)
{
    std::wstring sLower = m_sClassPrefix;
    std::transform(sLower.begin(), sLower.end(), sLower.begin(), [](wchar_t ch) { return std::towlower(ch); });
    // "self::make()->" and "static::make()->" start from the class around the caret, "parent::"
    // from the first class it extends.
    if (sLower == L"self" || sLower == L"static" || sLower == L"parent")
    {
        const SSemanticTreeNode* pClass = InnermostClass(aPath);
        if (!pClass || sLower != L"parent")
            return pClass ? pClass->m_sName : std::wstring();
        CCodeStructureTree<CPhpMember>* pTree = PhpTree();
        if (!pTree)
            return {};
        std::lock_guard lock(pTree->m_cs);
        const auto* pNode = pTree->FindMember(MakeMemberProbe(pClass->m_sName, m_pRegions->m_pPhp->m_pClass->m_pName));
        const std::vector<std::wstring> aBases = pNode ? pNode->data.m_Info.Bases() : std::vector<std::wstring>();
        return aBases.empty() ? std::wstring() : aBases.front();
    }
    std::wstring sType = m_pCodeStructure ? m_pCodeStructure->sigResolveClassName(m_sClassPrefix) : std::wstring();
    return sType.empty() ? m_sClassPrefix : sType;
}

void CPhpObjectHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    // A union ("WP_Post|array|null") offers the members of each class in it.
    for (const std::wstring& sClass : ClassTypesOf(ChainType(aPath)))
        Getter().CollectClassMembers(aItems, sClass, 1, false);
}

std::wstring CPhpObjectHandler::MemberType(const std::wstring& sType, const std::wstring& sName, bool bCall)
{
    CCodeStructureTree<CPhpMember>* pTree = PhpTree();
    if (!pTree)
        return {};
    std::lock_guard lock(pTree->m_cs);
    // Of a union, the first class that has the member answers.
    for (const std::wstring& sClass : ClassTypesOf(sType))
    {
        m_visited.clear();
        if (std::wstring sFound = LookupMemberType(sClass, sName, bCall); !sFound.empty())
            return TypeThroughClass(sFound, sClass);
    }
    return {};
}

std::wstring CPhpObjectHandler::LookupMemberType(const std::wstring& sType, const std::wstring& sName, bool bCall)
{
    if (!m_visited.insert(sType).second)
        return {};
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    CCodeStructureTree<CPhpMember>* pTree = PhpTree();
    // An interface is a type as a class is ("LoggerInterface $logger->withName()->").
    const auto* pClass = pTree->FindMember(MakeMemberProbe(sType, php.m_pClass->m_pName));
    if (!pClass)
        pClass = pTree->FindMember(MakeMemberProbe(sType, php.m_pInterface->m_pName));
    if (!pClass)
        return {};
    if (const auto* pMember = FindChild(*pTree, pClass, bCall ? php.m_pFunction->m_pName : php.m_pVar->m_pName, sName))
        return bCall ? pMember->data.m_Info.ReturnType() : pMember->data.m_Info.Type();
    // "Suit::Hearts->": an enumeration's case is typed by its enumeration.
    if (!bCall)
        if (const auto* pConstant = FindChild(*pTree, pClass, php.m_pBase->m_pWord, sName);
            pConstant && !pConstant->data.m_Info.Type().empty())
            return pConstant->data.m_Info.Type();
    for (const std::wstring& sParent : pClass->data.m_Info.Bases())
    {
        std::wstring sFound = LookupMemberType(sParent, sName, bCall);
        if (!sFound.empty())
            return sFound;
    }
    return {};
}

// ---- the arrow parser's tables -----------------------------------------------------------------

CPhpArrowHandler::CPhpArrowHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                   std::shared_ptr<IReader> pReader, IParserComponent* pComponent,
                                   std::shared_ptr<CPhpArrowSemanticParser> pArrow, IACItemFactory* pFactory)
    : CPhpObjectHandler(pCodeStructure, pRegions, std::move(pReader), pComponent), m_pArrow(std::move(pArrow)),
      m_pFactory(pFactory)
{
}

CPhpArrowHandler::~CPhpArrowHandler() = default;

bool CPhpArrowHandler::IsInContext(const CScopePath&, int x, int y)
{
    LoadBackReader(WithoutChars(TextBeforeCaret(x, y), L"\r\n"));
    std::wstring sExpression;
    CPhpACBackParser::ReadExpressionBack(sExpression, *m_pBackReader, L"->");
    m_sExpression = WithoutChars(std::move(sExpression), L"\r\n\t ");
    return !m_sExpression.empty();
}

void CPhpArrowHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    if (!m_pArrow || m_sExpression.empty())
        return;
    QM::Base::CheckAlive(m_pFactory != nullptr, __LINE__, __FILE__);
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    // What the document did with this very expression.
    const auto [first, last] = m_pArrow->GetUsedMembers().equal_range(m_sExpression);
    for (auto it = first; it != last; ++it)
        aItems.push_back(it->second.m_bIsProperty ? m_pFactory->CreatePhpPlainItem(php.m_pVar->m_pName, it->second.m_sName)
                                                  : m_pFactory->CreatePhpItem(php.m_pFunction->m_pName, it->second.m_sName));
    const std::wstring sType = KnownType();
    if (!sType.empty())
        Getter().CollectClassMembers(aItems, sType, 1, false);
}

std::wstring CPhpArrowHandler::KnownType()
{
    if (!m_pArrow || m_sExpression.empty())
        return {};
    // The class assigned to the longest start of it that ends where a name ends ($a is no start
    // of $ab->c).
    const TKnownTypes& types = m_pArrow->GetKnownTypes();
    const TKnownTypes::value_type* pKnown = nullptr;
    for (const auto& entry : types)
    {
        const std::wstring& sKey = entry.first;
        if (sKey.empty() || sKey.size() > m_sExpression.size() || m_sExpression.compare(0, sKey.size(), sKey) != 0)
            continue;
        if (sKey.size() < m_sExpression.size() && IsWordChar(m_sExpression[sKey.size()]))
            continue;
        if (!pKnown || sKey.size() > pKnown->first.size())
            pKnown = &entry;
    }
    if (!pKnown)
        return {};
    std::wstring sType = pKnown->second;
    if (pKnown->first.size() < m_sExpression.size())
    {
        std::wstring sRest = m_sExpression.substr(pKnown->first.size());
        const auto nName = std::find_if(sRest.begin(), sRest.end(), [](wchar_t ch) { return IsWordChar(ch); });
        sRest.erase(sRest.begin(), nName);
        LoadBackReader(sRest + L"->");
        m_pBackParser->ReadAccessChain(m_aRestChain, *m_pBackReader, L"->", L"", L"");
        if (m_aRestChain.empty())
            return {};
        sType = WalkChain(sType, m_aRestChain, m_aRestChain.size());
    }
    return sType;
}

// ---- array keys --------------------------------------------------------------------------------

CPhpArrayHandler::CPhpArrayHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                   std::shared_ptr<IReader> pReader, ISynxDocument* pDocument,
                                   IACItemFactory* pFactory)
    : CPhpACActualStringHandlerImplBase(pCodeStructure, pRegions, std::move(pReader)),
      m_pFactory(pFactory)
{
    SetDocument(pDocument);
}

bool CPhpArrayHandler::IsInContext(const CScopePath&, int x, int y)
{
    m_sArrayName.clear();
    CTextPoint pos(x, y);
    // Inside a quoted key the scan starts before its opening quote.
    if (auto pStrings = FindComponent<IStringAreasKeeper>(m_pDocument, L"CPhpStringAreasKeeper"))
        if (pStrings->IsInString(pos))
        {
            const CTextPoint start = pStrings->GetStringArea(pos).start;
            if (start.y < 0)
                return false;
            pos = CTextPoint(std::max(0, start.x - 1), start.y);
        }
    const std::wstring sText = TextBeforeCaret(pos.x, pos.y);
    for (std::size_t i = sText.size(); i-- > 0;)
    {
        const wchar_t ch = sText[i];
        // Blanks, the key typed so far and variables in it are passed over.
        const bool bDelimiter = ch == 1 || QM::Base::CCommonCharTypesService::IsDelimiter(ch);
        if (ch == L' ' || ch == L'\t' || ch == L'$' || !bDelimiter)
            continue;
        if (ch != L'[')
            return false;
        const std::size_t nDollar = sText.rfind(L'$', i);
        if (nDollar == std::wstring::npos)
            return false;
        m_sArrayName = WithoutChars(sText.substr(nDollar + 1, i - nDollar - 1), L"\r\n\t ");
        return true;
    }
    return false;
}

void CPhpArrayHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    ISynRegion* pRegion = m_pRegions->m_pPhp->m_pGlobal->m_pVarName;
    QM::Base::CheckAlive(m_pFactory != nullptr, __LINE__, __FILE__);
    if (auto pArrays = FindComponent<CPhpArraysSemanticParser>(m_pDocument, L"CPhpArraysSemanticParser"))
    {
        const TArrayKeys& keys = pArrays->GetArrayKeys();
        if (const auto it = keys.find(m_sArrayName); it != keys.end())
            for (const std::wstring& sKey : it->second)
                aItems.push_back(m_pFactory->CreatePhpArrayItem(pRegion, sKey));
    }
    Getter().CollectTableArrayKeys(aItems, m_sArrayName);
}

// ---- after "::" --------------------------------------------------------------------------------

CPhpACAfterClassHandler::CPhpACAfterClassHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                                 std::shared_ptr<IReader> pReader)
    : CPhpACActualStringHandlerImplBase(pCodeStructure, pRegions, std::move(pReader))
{
}

bool CPhpACAfterClassHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    m_bStaticOnly = false;
    const std::vector<std::wstring> aChain = ReadNameChain(TextBeforeCaret(x, y), L"::");
    m_bStaticOnly = true;
    m_sWord.clear();
    m_sResolvedClass.clear();
    m_aParents.clear();
    if (aChain.size() != 1)
        return false;
    m_sWord = aChain.front();
    const SSemanticTreeNode* pClass = InnermostClass(aPath);
    if (m_sWord == L"parent")
    {
        m_bStaticOnly = false;
        if (pClass)
            m_aParents = pClass->m_Info->m_aBases;
    }
    else if (m_sWord == L"self")
    {
        m_bStaticOnly = false;
        if (pClass)
            m_sResolvedClass = pClass->m_sName;
    }
    else if (m_sWord == L"static" && pClass)
        m_sResolvedClass = pClass->m_sName;
    return true;
}

void CPhpACAfterClassHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    CPhpMembersGetter& getter = Getter();
    if (!m_aParents.empty())
    {
        for (const std::wstring& sParent : m_aParents)
            getter.CollectClassMembers(aItems, sParent, 2, m_bStaticOnly);
        return;
    }
    const bool bResolved = !m_sResolvedClass.empty();
    const std::wstring& sClass = bResolved ? m_sResolvedClass : m_sWord;
    getter.CollectClassMembers(aItems, sClass, bResolved ? 3 : 1, m_bStaticOnly);
    getter.CollectClassConstants(aItems, sClass);
}

// ---- call arguments ----------------------------------------------------------------------------

CPhpFuncParamsHandler::CPhpFuncParamsHandler(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                             std::shared_ptr<IReader> pReader, ISynxDocument* pDocument,
                                             IACItemFactory* pFactory)
    : CPhpACActualStringHandlerImplBase(pCodeStructure, pRegions, std::move(pReader)),
      m_pFactory(pFactory), m_pKeeper(pCodeStructure ? pCodeStructure->GetParamValueKeeper() : nullptr)
{
    SetDocument(pDocument);
}

bool CPhpFuncParamsHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    m_aValues.clear();
    if (!m_pDocument || !m_pKeeper)
        return false;
    const auto aParsers = m_pDocument->GetSemanticParsers();
    const bool bPhp = std::any_of(aParsers.begin(), aParsers.end(),
                                  [](const auto& pParser) { return pParser && pParser->GetLanguage() == L"PHP"; });
    ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    if (!bPhp || !pKeeper)
        return false;
    const CTextPoint caret(x, y);
    SFunctionCall call = pKeeper->GetFunctionCallAt(L"PHP", caret, true);
    if (call.m_sName.empty())
    {
        // The keeper's argument list starts after its "(": a caret right there, where the first
        // argument is typed, belongs to the call too.
        SFunctionCall named = pKeeper->GetFunctionCallAt(L"PHP", caret, false);
        if (named.m_ptOpen == caret)
            call = std::move(named);
    }
    if (call.m_sName.empty())
        return false;
    const int nArgument = ArgumentIndex(call, caret);
    // The object the function is called on: the text up to the end of the call's name, so that
    // the name chain reads $obj of $obj->method(.
    const CTextPoint nameEnd(call.m_ptStart.x + static_cast<int>(call.m_sName.size()), call.m_ptStart.y);
    std::wstring sText;
    if (nameEnd <= caret)
        try
        {
            sText = m_pReader->GetTextRange(0, std::max(0, call.m_ptStart.y - kLinesAbove), nameEnd.x, nameEnd.y);
        }
        catch (const QM::Base::CException&)
        {
            sText.clear();
        }
    // A named argument ("htmlspecialchars($s, flags: "): the values of the parameter of its name.
    std::wstring sNamed;
    if (nArgument >= 0 && static_cast<std::size_t>(nArgument) < call.m_aArgs.size())
        try
        {
            const SArgRange& arg = call.m_aArgs[static_cast<std::size_t>(nArgument)];
            sNamed = CPhpFunctionDataHandler::NamedArgument(
                m_pReader->GetTextRange(arg.m_ptStart.x, arg.m_ptStart.y, caret.x, caret.y));
        }
        catch (const QM::Base::CException&)
        {
        }
    const auto Position = [&](const std::wstring& sClass) {
        CCodeStructureTree<CPhpMember>* pTree = PhpTree();
        if (sNamed.empty() || !pTree)
            return sNamed.empty() ? nArgument : -1;
        const SPhpRegions& php = *m_pRegions->m_pPhp;
        std::lock_guard lock(pTree->m_cs);
        const CCodeStructureTree<CPhpMember>::node* pFunction = nullptr;
        if (sClass.empty())
        {
            pFunction = pTree->FindMember(MakeMemberProbe(call.m_sName.str(), php.m_pFunction->m_pName));
            if (!pFunction)
                pFunction = pTree->FindMember(MakeMemberProbe(call.m_sName.str(), php.m_pGlobal->m_pFuncName));
        }
        else if (const auto* pClass = pTree->FindMember(MakeMemberProbe(sClass, php.m_pClass->m_pName)))
            pFunction = FindChild(*pTree, pClass, php.m_pFunction->m_pName, call.m_sName);
        return pFunction ? CPhpFunctionDataHandler::ParameterIndex(pFunction->data.m_Info.Params(), sNamed) : -1;
    };
    const std::vector<std::wstring> aChain = ReadNameChain(sText, L"->");
    if (aChain.size() == 1 && aChain.front() != L"this")
    {
        const std::wstring sType = VariableType(aPath, aChain.front());
        if (!sType.empty())
            m_aValues = m_pKeeper->GetMethodParamValues(sType, call.m_sName, Position(sType));
    }
    if (m_aValues.empty())
        m_aValues = m_pKeeper->GetParamValues(call.m_sName, Position(L""));
    return !m_aValues.empty();
}

int CPhpFuncParamsHandler::ArgumentIndex(const SFunctionCall& call, const CTextPoint& caret)
{
    if (caret < call.m_ptOpen || call.m_ptClose < caret)
        return -1;
    for (std::size_t i = 0; i < call.m_aArgs.size(); ++i)
        if (!(caret < call.m_aArgs[i].m_ptStart) && !(call.m_aArgs[i].m_ptEnd < caret))
            return static_cast<int>(i);
    return static_cast<int>(call.m_aArgs.size());
}

void CPhpFuncParamsHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    QM::Base::CheckAlive(m_pFactory != nullptr, __LINE__, __FILE__);
    ISynRegion* pKeyword = m_pRegions->m_pPhp->m_pBase->m_pKeyword;
    for (const std::wstring& sValue : m_aValues)
        aItems.push_back(m_pFactory->CreatePhpItem(pKeyword, sValue));
    m_aValues.clear();
}

} // namespace QM::SyntaxParser
