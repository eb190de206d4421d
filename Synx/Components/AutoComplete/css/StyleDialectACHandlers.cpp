#include "Synx/Components/AutoComplete/css/StyleDialectACHandlers.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/MembersGetter/PhpMembersGetter.h"

namespace QM::SyntaxParser
{

namespace
{

// How far back the selector and body contexts read.
constexpr int kDialectSelectorLinesUp = 5;
constexpr int kDialectBodyLinesUp = 10;

bool IsDialectBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

bool IsDialectNameChar(wchar_t ch)
{
    return ch == L'-' || IsWordChar(ch);
}

// Where the text before the caret stands in a block: after "property:" (the value flag, with the
// property's name when it has two characters or more), or after the last ";", "{" or "}" (the
// text after it then follows at nAfter).
struct SBodyScan
{
    bool bValue = false;
    std::wstring sProperty;
    std::size_t nAfter = std::wstring::npos;
};

SBodyScan ScanBody(const std::wstring& s)
{
    SBodyScan scan;
    for (std::size_t i = s.size(); i-- > 0;)
    {
        const wchar_t ch = s[i];
        if (ch == L':')
        {
            scan.bValue = true;
            std::size_t j = i;
            while (j > 0 && IsDialectBlank(s[j - 1]))
                --j;
            const std::size_t nEnd = j;
            while (j > 0 && IsDialectNameChar(s[j - 1]))
                --j;
            if (nEnd - j >= 2)
                scan.sProperty = s.substr(j, nEnd - j);
            return scan;
        }
        if (ch == L';' || ch == L'{' || ch == L'}')
        {
            scan.nAfter = i + 1;
            return scan;
        }
    }
    return scan;
}

// The "#name" links before the word being typed, outermost first: "#ns > #sub > ." gives #ns,
// #sub.
std::vector<std::wstring> NamespacePath(const std::wstring& s)
{
    std::vector<std::wstring> aPath;
    std::size_t k = s.size();
    while (k > 0 && IsDialectNameChar(s[k - 1]))
        --k;
    if (k > 0 && (s[k - 1] == L'.' || s[k - 1] == L'#'))
        --k;
    for (;;)
    {
        while (k > 0 && IsDialectBlank(s[k - 1]))
            --k;
        if (k == 0 || s[k - 1] != L'>')
            break;
        --k;
        while (k > 0 && IsDialectBlank(s[k - 1]))
            --k;
        const std::size_t nEnd = k;
        while (k > 0 && IsDialectNameChar(s[k - 1]))
            --k;
        if (k == 0 || s[k - 1] != L'#' || nEnd == k)
            break;
        --k;
        aPath.insert(aPath.begin(), s.substr(k, nEnd - k));
    }
    return aPath;
}

bool IsDialectProperty(const TACItem& pItem)
{
    return pItem && pItem->GetTypeText() == L"CSS" && pItem->GetTypeText2() == L"Attribute";
}

} // namespace

wchar_t CharBeforeWord(const std::wstring& sLine)
{
    std::size_t k = sLine.size();
    while (k > 0 && IsDialectNameChar(sLine[k - 1]))
        --k;
    return k > 0 ? sLine[k - 1] : 0;
}

// ---- the owners ----------------------------------------------------------------------------------

CLESSSemanticACHandler::CLESSSemanticACHandler(ICodeStructure* pCodeStructure, CDefRegions* pRegions,
                                               QM::SDK::IApplication* pApplication)
    : CStyleSheetSemanticACHandler(pCodeStructure, pRegions, pApplication, L"LESS")
{
}

void CLESSSemanticACHandler::Init(ISynxDocument* pDocument)
{
    InitContext(pDocument, m_pRegions, nullptr);
    m_aHandlers.clear();
}

bool CLESSSemanticACHandler::IsTriggerChar(wchar_t& ch)
{
    return ch == L'#' || ch == L'.' || ch == L':' || ch == L'@' || IsWordChar(ch);
}

bool CLESSSemanticACHandler::AcceptsItem(TACItem pItem)
{
    return pItem && pItem->GetTypeText() == L"LESS" && pItem->GetTypeText2() == L"Attribute";
}

void CLESSSemanticACHandler::CreateHandlers(CPhpCodeStructure* pCode, std::shared_ptr<IReader> pReader,
                                            IACItemFactory* pFactory)
{
    m_aHandlers.emplace_back(new CLESSVariablesACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
    m_aHandlers.emplace_back(new CLESSSelectorACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
    m_aHandlers.emplace_back(new CLESSBodyACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
}

CSCSSSemanticACHandler::CSCSSSemanticACHandler(ICodeStructure* pCodeStructure, CDefRegions* pRegions,
                                               QM::SDK::IApplication* pApplication)
    : CStyleSheetSemanticACHandler(pCodeStructure, pRegions, pApplication, L"SCSS")
{
}

void CSCSSSemanticACHandler::Init(ISynxDocument* pDocument)
{
    InitContext(pDocument, m_pRegions, nullptr);
    m_aHandlers.clear();
}

bool CSCSSSemanticACHandler::IsTriggerChar(wchar_t& ch)
{
    return ch == L'$' || ch == L':' || ch == L'@' || IsWordChar(ch);
}

bool CSCSSSemanticACHandler::AcceptsItem(TACItem pItem)
{
    return IsDialectProperty(pItem);
}

void CSCSSSemanticACHandler::CreateHandlers(CPhpCodeStructure* pCode, std::shared_ptr<IReader> pReader,
                                            IACItemFactory* pFactory)
{
    m_aHandlers.emplace_back(new CSCSSVariablesACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
    m_aHandlers.emplace_back(new CSCSSAtRuleACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
    m_aHandlers.emplace_back(new CSCSSSelectorACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
    m_aHandlers.emplace_back(new CSCSSExtendsACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
    m_aHandlers.emplace_back(new CSCSSBodyACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
    m_aHandlers.emplace_back(new CSCSSFunctionACHandler(m_pApplication, pCode, m_pRegions, pReader, pFactory));
}

// ---- LESS contexts -------------------------------------------------------------------------------

bool CLESSVariablesACHandler::IsInContext(const CScopePath&, int x, int y)
{
    return CharBeforeWord(TextBefore(x, y, 0)) == L'@';
}

void CLESSVariablesACHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    CPhpMembersGetter& getter = Getter();
    getter.CollectLESSVariables(aItems, aPath);
    getter.CollectLESSAtRules(aItems);
}

bool CLESSSelectorACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    if (!aPath.empty())
        return false;
    const std::wstring s = TextBefore(x, y, kDialectSelectorLinesUp);
    std::size_t k = s.size();
    while (k > 0 && IsWordChar(s[k - 1]))
        --k;
    m_bPseudo = k > 0 && s[k - 1] == L':';
    return true;
}

void CLESSSelectorACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    if (m_bPseudo)
        Getter().CollectCSSPseudoClasses(aItems);
    else
        Getter().CollectCSSTags(aItems);
}

bool CLESSBodyACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    m_bValue = false;
    m_sProperty.clear();
    m_aNamespace.clear();
    if (!HasNode(aPath, m_pRegions->m_pCss->m_pBody->m_pBase))
        return false;
    const std::wstring s = TextBefore(x, y, kDialectBodyLinesUp);
    const SBodyScan scan = ScanBody(s);
    m_bValue = scan.bValue;
    m_sProperty = scan.sProperty;
    if (!scan.bValue && scan.nAfter != std::wstring::npos)
        m_aNamespace = NamespacePath(s.substr(scan.nAfter));
    return true;
}

void CLESSBodyACHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    CPhpMembersGetter& getter = Getter();
    if (m_bValue)
    {
        getter.CollectCSSValues(aItems, m_sProperty);
        AddColorPicker(aItems, m_sProperty);
    }
    else
    {
        if (m_aNamespace.empty())
        {
            getter.CollectCSSAttributes(aItems);
            getter.CollectCSSTags(aItems);
        }
        getter.CollectLESSMixins(aItems, aPath, m_aNamespace);
    }
    getter.CollectLESSFunctions(aItems);
}

// ---- SCSS contexts -------------------------------------------------------------------------------

bool CSCSSVariablesACHandler::IsInContext(const CScopePath&, int x, int y)
{
    return CharBeforeWord(TextBefore(x, y, 0)) == L'$';
}

void CSCSSVariablesACHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    Getter().CollectSCSSVariables(aItems, aPath);
}

bool CSCSSAtRuleACHandler::IsInContext(const CScopePath&, int x, int y)
{
    return CharBeforeWord(TextBefore(x, y, 0)) == L'@';
}

void CSCSSAtRuleACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectSCSSAtRules(aItems);
}

bool CSCSSSelectorACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    if (!aPath.empty())
        return false;
    const std::wstring s = TextBefore(x, y, kDialectSelectorLinesUp);
    std::size_t k = s.size();
    while (k > 0 && IsWordChar(s[k - 1]))
        --k;
    m_bPseudo = false;
    if (k == 0)
        return true;
    const wchar_t ch = s[k - 1];
    if (ch == L':')
    {
        m_bPseudo = true;
        return true;
    }
    // A line break starts a selector as a blank does.
    return IsDialectBlank(ch) || ch == L'\n' || ch == L'\r' || ch == L'+' || ch == L',';
}

void CSCSSSelectorACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    if (m_bPseudo)
        Getter().CollectCSSPseudoClasses(aItems);
    else
        Getter().CollectCSSTags(aItems);
}

bool CSCSSExtendsACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    m_sWord.clear();
    if (!HasNode(aPath, m_pRegions->m_pCss->m_pBody->m_pBase))
        return false;
    const std::wstring s = TextBefore(x, y, 0);
    const std::size_t nBlank = s.find_last_of(L" \t");
    if (nBlank == std::wstring::npos)
        return false;
    std::size_t k = nBlank + 1;
    while (k > 0 && IsDialectBlank(s[k - 1]))
        --k;
    if (k == 0)
        return false;
    const std::size_t nEnd = k;
    while (k > 0 && IsWordChar(s[k - 1]))
        --k;
    if (k == 0 || s[k - 1] != L'@' || nEnd == k)
        return false;
    const std::wstring sWord = s.substr(k, nEnd - k);
    if (sWord != L"include" && sWord != L"extend")
        return false;
    m_sWord = sWord;
    return true;
}

void CSCSSExtendsACHandler::CollectItems(CACItemList& aItems, const CScopePath& aPath)
{
    if (m_sWord == L"include")
        Getter().CollectSCSSMixins(aItems);
    else
        Getter().CollectSCSSClasses(aItems, aPath);
}

bool CSCSSBodyACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    m_bValue = false;
    m_sProperty.clear();
    if (!IsInnermost(aPath, m_pRegions->m_pCss->m_pBody->m_pBase))
        return false;
    const SBodyScan scan = ScanBody(TextBefore(x, y, kDialectBodyLinesUp));
    m_bValue = scan.bValue;
    m_sProperty = scan.sProperty;
    return true;
}

void CSCSSBodyACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    CPhpMembersGetter& getter = Getter();
    if (!m_bValue)
    {
        getter.CollectCSSAttributes(aItems);
        getter.CollectCSSTags(aItems);
        return;
    }
    getter.CollectCSSValues(aItems, m_sProperty);
    AddColorPicker(aItems, m_sProperty);
    getter.CollectSCSSFunctions(aItems);
}

bool CSCSSFunctionACHandler::IsInContext(const CScopePath& aPath, int x, int y)
{
    if (!IsInnermost(aPath, m_pRegions->m_pCss->m_pScss->m_pFunction))
        return false;
    const QM::Base::CTextPoint body = aPath.back().m_Info->m_ptBody;
    return body.x >= 0 && !(QM::Base::CTextPoint(x, y) < body);
}

void CSCSSFunctionACHandler::CollectItems(CACItemList& aItems, const CScopePath&)
{
    Getter().CollectSCSSFunctions(aItems);
}

} // namespace QM::SyntaxParser
