#include "Plugins/Emberline/Components/AutoComplete/EMACHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/ACBackParser.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Plugins/Emberline/Components/AutoComplete/EMACItem.h"
#include "Plugins/Emberline/Components/AutoComplete/EMLoaderItems.h"
#include "Plugins/Emberline/EMLookups.h"
#include "Win/CharType.h"

#include <algorithm>
#include <mutex>

namespace
{

void EraseAll(std::wstring& s, const std::wstring& sPart)
{
    for (std::size_t n = s.find(sPart); n != std::wstring::npos; n = s.find(sPart, n))
        s.erase(n, sPart.size());
}

// The variable of the table that begins the chain: the chain is its name, or its name followed by
// an arrow. The longest one wins, so that an object such as "this->lib" is found before "this",
// and a name that only begins another ("t" of "this") is none.
const TEMVariablesMap::value_type* VariableOf(const TEMVariablesMap& variables, const std::wstring& sChain)
{
    const TEMVariablesMap::value_type* pFound = nullptr;
    for (const auto& entry : variables)
    {
        const std::wstring& sName = entry.first;
        if (sName.empty() || sChain.compare(0, sName.size(), sName) != 0)
            continue;
        if (sChain.size() != sName.size() && sChain.compare(sName.size(), 2, L"->") != 0)
            continue;
        if (!pFound || sName.size() > pFound->first.size())
            pFound = &entry;
    }
    return pFound;
}

} // namespace

// ---- the class names ------------------------------------------------------------------------

void CEMClassNameResolver::Init(QM::SDK::IApplication* pApp)
{
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = EMParserOf(pApp);
    QM::SyntaxParser::ICodeStructure* pModel = pParser->GetCodeStructure();
    m_pTree = pModel ? pModel->GetPhpTree() : nullptr;
    m_pRegions = pParser->GetDefRegions();
}

std::wstring CEMClassNameResolver::Resolve(const std::wstring& sName) const
{
    if (!m_pTree || !m_pRegions || !m_pRegions->m_pPhp)
        return {};
    const QM::SyntaxParser::ISynRegion* pClassName = m_pRegions->m_pPhp->m_pClass->m_pName;
    const std::wstring sLower = Win::ToLowerCase(sName);
    const std::wstring sPrefixed = L"em_" + sLower;
    const auto Matches = [&](const auto* n)
    {
        if (n->data.m_pRegion != pClassName)
            return false;
        const std::wstring& sClass = n->data.m_sName;
        if (sClass.size() != sLower.size() && sClass.size() != sPrefixed.size())
            return false;
        const std::wstring sClassLower = Win::ToLowerCase(sClass);
        return sClassLower == sLower || sClassLower == sPrefixed;
    };
    // The code model's threads add to the tree while the list is asked for.
    std::lock_guard lock(m_pTree->m_cs);
    const auto* pRoot = m_pTree->GetRoot();
    if (!pRoot)
        return {};
    // The project's own classes stand directly below the root.
    for (const auto* n = pRoot->first_child; n; n = n->next_sibling)
        if (Matches(n))
            return n->data.m_sName;
    // The libraries' stand below "__LIBRARY__" and "__PREPARSED__", directly or below their
    // library's node (the framework's own library, switched on, below "__PREPARSED__").
    for (const auto* pGroup = pRoot->first_child; pGroup; pGroup = pGroup->next_sibling)
    {
        if (pGroup->data.m_sName != L"__LIBRARY__" && pGroup->data.m_sName != L"__PREPARSED__")
            continue;
        for (const auto* n = pGroup->first_child; n; n = n->next_sibling)
            if (Matches(n))
                return n->data.m_sName;
        for (const auto* pLibrary = pGroup->first_child; pLibrary; pLibrary = pLibrary->next_sibling)
            if (pLibrary->data.m_pRegion != pClassName)
                for (const auto* n = pLibrary->first_child; n; n = n->next_sibling)
                    if (Matches(n))
                        return n->data.m_sName;
    }
    return {};
}

// ---- the handler ----------------------------------------------------------------------------

CEMACHandler::CEMACHandler(std::shared_ptr<CEMObjectPropertiesTable> pObjects, const CEMClassNameResolver* pResolver,
                           CEMLoaderItemsProvider* pLoaderItems, CEMACItemFactory* pFactory)
    : m_pObjects(std::move(pObjects)), m_pResolver(pResolver), m_pLoaderItems(pLoaderItems), m_pFactory(pFactory)
{
}

CEMACHandler::~CEMACHandler()
{
    m_pReader.reset();
    m_candidates.clear();
    m_nValid = 100;
}

void CEMACHandler::Attach(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument* pDocument)
{
    m_pApp = pApp;
    m_pDocument = pDocument;
    if (!pDocument)
        return;
    m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
    if (!m_pReader)
        throw QM::Base::CCriticalError(L"Can't find component IReader", __LINE__, __FILE__);
}

bool CEMACHandler::IsInContext(int x, int y)
{
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper || !m_pReader || pKeeper->GetLanguageAt(x, y) != L"PHP")
        return false;
    std::wstring sText;
    try
    {
        if (x >= 0 && y >= 0)
            sText = m_pReader->GetTextRange(0, std::max(0, y - 10), x, y);
    }
    catch (const QM::Base::CException&)
    {
        // A caret the text does not have (the text changed under the request): nothing before it.
        sText.clear();
    }
    m_nMode = Classify(sText);
    if (m_nMode != NoContext)
        return true;
    if (m_pLoaderItems && m_pLoaderItems->IsLoaderContext(sText))
    {
        m_nMode = LoaderItems;
        return true;
    }
    return false;
}

int CEMACHandler::Classify(const std::wstring& sText)
{
    QM::SyntaxParser::CBackSimpleReader reader;
    reader.SetText(sText);
    std::wstring sChain;
    QM::SyntaxParser::CPhpACBackParser::ReadExpressionBack(sChain, reader, L"->");
    if (!sChain.empty() && sChain.front() == L'$')
        sChain.erase(0, 1);
    std::erase_if(sChain, [](wchar_t ch) { return ch == L'\n' || ch == L'\r' || ch == L'\t' || ch == L' '; });
    if (sChain.empty() || !m_pObjects)
        return NoContext;
    const TEMVariablesMap variables = m_pObjects->GetFileEntry(m_pDocument ? m_pDocument->GetPathName() : std::wstring());
    const TEMVariablesMap::value_type* pVariable = VariableOf(variables, sChain);
    if (!pVariable)
        return NoContext;
    const auto& [sName, properties] = *pVariable;
    if (sChain.size() == sName.size())
    {
        m_candidates = properties;
        return ObjectProperties;
    }
    std::wstring sRest = sChain.substr(sName.size());
    EraseAll(sRest, L"->");
    const auto it = properties.find(sRest);
    if (it == properties.end())
        return NoContext;
    m_sClass = m_pResolver ? m_pResolver->Resolve(it->second) : std::wstring();
    return ClassMembers;
}

void CEMACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int, int)
{
    switch (m_nMode)
    {
    case ObjectProperties:
        if (m_pFactory)
            for (const auto& [sProperty, sClass] : m_candidates)
                aOut.push_back(m_pFactory->CreateItem(sProperty));
        break;
    case ClassMembers:
    {
        // The storage's error for a missing parser component reaches the caller.
        QM::SyntaxParser::ICodeStructure* pModel = EMParserOf(m_pApp)->GetCodeStructure();
        QM::SyntaxParser::ICSACItemsGetter* pGetter = pModel ? pModel->GetMembersGetter() : nullptr;
        if (pGetter && !m_sClass.empty())
            pGetter->CollectClassMembers(aOut, m_sClass, 1, false);
        break;
    }
    case LoaderItems:
        if (m_pLoaderItems)
            m_pLoaderItems->CollectItems(aOut);
        break;
    default:
        break;
    }
}
