#include "Synx/Components/AutoComplete/php/PhpACHandlerImpl.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/buffer/CharTypes.h"
#include "Synx/Components/AutoComplete/ACItemFactory.h"
#include "Synx/Components/AutoComplete/SemanticACHandler.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"

namespace QM::SyntaxParser
{

namespace
{

constexpr const char* kSource = "Components/AutoComplete/php/PhpACHandlerImpl";
constexpr int kLineFactory = 279;

// The characters that end a word, and the placeholder character.
bool EndsWord(wchar_t ch)
{
    return ch == 1 || QM::Base::CCommonCharTypesService::IsDelimiter(ch);
}

} // namespace

// ---- CPhpACHandlerImpl --------------------------------------------------------------------

CPhpACHandlerImpl::CPhpACHandlerImpl(QM::SDK::IApplication* pApplication) : m_pApplication(pApplication) {}

CPhpACHandlerImpl::~CPhpACHandlerImpl() = default;

bool CPhpACHandlerImpl::IsInString(int x, int y)
{
    return IsInStringOf(x, y, L"CPhpStringAreasKeeper");
}

bool CPhpACHandlerImpl::IsInStringOf(int x, int y, const wchar_t* szKeeper)
{
    try
    {
        if (!QM::Base::IsAlive(m_pApplication))
            return false;
        QM::SDK::IView* pView = m_pApplication->GetActiveView();
        if (!pView || !pView->GetDocument())
            return false;
        auto pComponent =
            std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
        ISynxDocumentManager* pManager = pComponent ? pComponent->GetSynxDocManager() : nullptr;
        std::shared_ptr<ISynxDocument> pDocument = pManager ? pManager->GetDocument(pView->GetDocument()) : nullptr;
        if (!pDocument)
            return false;
        auto pStrings = std::dynamic_pointer_cast<IStringAreasKeeper>(pDocument->GetComponent(szKeeper));
        return pStrings && pStrings->IsInString(QM::Base::CTextPoint(x, y));
    }
    catch (...)
    {
        return false;
    }
}

// ---- CPhpACEmptyCodePartBase --------------------------------------------------------------

CPhpACEmptyCodePartBase::CPhpACEmptyCodePartBase(CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                                                 std::shared_ptr<IReader> pReader,
                                                 QM::SDK::IApplication* pApplication, CSemanticACHandler* pContext)
    : CPhpACHandlerImpl(pApplication), m_pContext(pContext), m_pReader(std::move(pReader)),
      m_pCodeStructure(pCodeStructure), m_pRegions(pRegions)
{
}

void CPhpACEmptyCodePartBase::TestCaret(int x, int y)
{
    // "$" typed inside a string still asks for variables: the dollar test comes first.
    m_bAfterDollar = IsAfterDollar(x, y);
    m_bInString = IsInString(x, y);
}

bool CPhpACEmptyCodePartBase::IsInContext(const CScopePath&, int x, int y)
{
    TestCaret(x, y);
    return true;
}

bool CPhpACEmptyCodePartBase::IsAfterDollar(int x, int y)
{
    try
    {
        if (x <= 0 || !m_pReader || !QM::Base::IsAlive(m_pApplication) || !m_pApplication->GetActiveView())
            return false;
        // The caret's line up to the caret: the word that ends there lies in it.
        const std::wstring sLine = m_pReader->GetTextRange(0, y, x, y);
        if (sLine.empty())
            return false;
        const wchar_t chBefore = sLine.back();
        if (EndsWord(chBefore))
            return chBefore == L'$';
        std::size_t nStart = sLine.size() - 1;
        while (nStart > 0 && !EndsWord(sLine[nStart - 1]))
            --nStart;
        // At the start of a line the character before the word is the line break.
        return nStart > 0 && sLine[nStart - 1] == L'$';
    }
    catch (...)
    {
        return false;
    }
}

CPhpMembersGetter& CPhpACEmptyCodePartBase::Getter()
{
    QM::Base::CheckAlive(m_pCodeStructure != nullptr, __LINE__, kSource);
    return *m_pCodeStructure->GetCheckedMembersGetter();
}

bool CPhpACEmptyCodePartBase::IsFunctionNode(const SSemanticTreeNode& node) const
{
    return node.m_pRegion == m_pRegions->m_pPhp->m_pFunction->m_pName;
}

bool CPhpACEmptyCodePartBase::IsClassNode(const SSemanticTreeNode& node) const
{
    return node.m_pRegion == m_pRegions->m_pPhp->m_pClass->m_pName;
}

void CPhpACEmptyCodePartBase::AddKeywords(CACItemList& aItems)
{
    Getter().CollectKeywords(aItems);
}

void CPhpACEmptyCodePartBase::AddGlobalVariables(CACItemList& aItems)
{
    Getter().CollectGlobalVariables(aItems);
}

void CPhpACEmptyCodePartBase::AddGlobalFunctions(CACItemList& aItems)
{
    Getter().CollectGlobalFunctions(aItems);
}

void CPhpACEmptyCodePartBase::AddVariables(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectVariables(aItems, {});
}

void CPhpACEmptyCodePartBase::AddFunctions(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectFunctions(aItems, {});
}

void CPhpACEmptyCodePartBase::AddClasses(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectClasses(aItems, {});
}

void CPhpACEmptyCodePartBase::AddInterfaces(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectInterfaces(aItems, {});
}

void CPhpACEmptyCodePartBase::AddDocumentVariables(CACItemList& aItems)
{
    if (m_pContext)
        m_pContext->AddVariableItems(aItems);
}

void CPhpACEmptyCodePartBase::CollectPlainCode(CACItemList& aItems, const CScopePath& aPath, const wchar_t* pTyped)
{
    if (m_bInString)
        return;
    AddKeywords(aItems);
    CPhpMembersGetter& getter = Getter();
    getter.CollectDefines(aItems);
    getter.CollectConstants(aItems);
    if (pTyped)
    {
        getter.CollectGlobalFunctionsByInitial(aItems, *pTyped);
        getter.CollectFunctionsByInitial(aItems, {}, *pTyped);
    }
    else
    {
        AddGlobalFunctions(aItems);
        AddFunctions(aItems, aPath);
    }
    AddClasses(aItems, aPath);
    AddInterfaces(aItems, aPath);
}

void CPhpACEmptyCodePartBase::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    if (!m_bAfterDollar)
        return CollectPlainCode(aItems, aPath, nullptr);
    AddGlobalVariables(aItems);
    AddVariables(aItems, aPath);
    AddDocumentVariables(aItems);
}

void CPhpACEmptyCodePartBase::CollectItemsOnChar(CACItemList& aItems, const CScopePath& aPath, wchar_t ch)
{
    if (!m_bAfterDollar)
        return CollectPlainCode(aItems, aPath, &ch);
    CollectItems(aItems, aPath);
}

// ---- CPhpACEmptyCodePartInGlobalFunc ------------------------------------------------------

bool CPhpACEmptyCodePartInGlobalFunc::IsInContext(const CScopePath& aPath, int x, int y)
{
    TestCaret(x, y);
    return !aPath.empty() && IsFunctionNode(aPath.front());
}

void CPhpACEmptyCodePartInGlobalFunc::AddFunctionScopeVariables(CACItemList& aItems, const CScopePath& aPath)
{
    CScopePath aScope = aPath;
    while (!aScope.empty() && !IsFunctionNode(aScope.back()))
        aScope.pop_back();
    if (!aScope.empty())
        Getter().CollectVariables(aItems, aScope);
}

void CPhpACEmptyCodePartInGlobalFunc::CollectFunctionVariables(CACItemList& aItems, const CScopePath& aPath,
                                                               bool bWithDocument)
{
    AddGlobalVariables(aItems);
    AddFunctionScopeVariables(aItems, aPath);
    if (bWithDocument)
        AddDocumentVariables(aItems);
}

void CPhpACEmptyCodePartInGlobalFunc::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    if (!m_bAfterDollar)
        return CollectPlainCode(aItems, aPath, nullptr);
    CollectFunctionVariables(aItems, aPath, false);
}

void CPhpACEmptyCodePartInGlobalFunc::CollectItemsOnChar(CACItemList& aItems, const CScopePath& aPath, wchar_t ch)
{
    if (!m_bAfterDollar)
        return CollectPlainCode(aItems, aPath, &ch);
    CollectFunctionVariables(aItems, aPath, true);
}

// ---- CPhpACEmptyCodePartInClassFunc -------------------------------------------------------

namespace
{

// The factory's word, when it is the program's factory (which carries one).
IACItemFactory* CheckedFactory(IACItemFactory* pFactory)
{
    const auto* pReal = dynamic_cast<const CACItemFactory*>(pFactory);
    QM::Base::CheckAlive(pFactory && (!pReal || pReal->m_nValid == QM::Base::kValidAlive), kLineFactory, kSource);
    return pFactory;
}

} // namespace

CPhpACEmptyCodePartInClassFunc::CPhpACEmptyCodePartInClassFunc(CPhpCodeStructure* pCodeStructure,
                                                               CDefRegions* pRegions, std::shared_ptr<IReader> pReader,
                                                               IACItemFactory* pFactory,
                                                               QM::SDK::IApplication* pApplication,
                                                               CSemanticACHandler* pContext)
    : CPhpACEmptyCodePartInGlobalFunc(pCodeStructure, pRegions, std::move(pReader), pApplication, pContext),
      m_pFactory(CheckedFactory(pFactory))
{
}

bool CPhpACEmptyCodePartInClassFunc::IsInContext(const CScopePath& aPath, int x, int y)
{
    TestCaret(x, y);
    return aPath.size() == 2 && IsClassNode(aPath[0]) && IsFunctionNode(aPath[1]);
}

void CPhpACEmptyCodePartInClassFunc::CollectFunctionVariables(CACItemList& aItems, const CScopePath& aPath,
                                                              bool bWithDocument)
{
    CPhpACEmptyCodePartInGlobalFunc::CollectFunctionVariables(aItems, aPath, bWithDocument);
    aItems.push_back(m_pFactory->CreatePhpItem(m_pRegions->m_pPhp->m_pVar->m_pName, L"this"));
}

} // namespace QM::SyntaxParser
