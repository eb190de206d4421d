#include "Plugins/Vellum/Components/Theme/VellumSemanticParser.h"

#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/helpers/Trim.h"
#include "Lib/pluginkit/SemanticTreeSearch.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"

namespace Vellum
{

using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;
namespace Tree = QM::PluginKit::SemanticTree;

namespace
{

enum EAssignState
{
    AssignStart = 0,
    AssignAfterAssign = 1,
    AssignAfterBase = 2,
};

} // namespace

CVellumSemanticParser::CVellumSemanticParser(SVellumKindsOf kinds, std::shared_ptr<CVellumFuncTypesLoader> pTypes,
                                             std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhpParser)
    : CVellumTemplateConsumer(std::move(kinds)), m_pTypes(std::move(pTypes)), m_pPhpParser(std::move(pPhpParser))
{
    const SVellumRegions& k = m_kinds;
    m_aRead = {k.pVarName, k.pGlobalVarName, k.pAssign, k.pSemicolon, k.pBase};
}

CVellumSemanticParser::~CVellumSemanticParser()
{
    Detach();
    m_treeChanged.disconnect();
}

bool CVellumSemanticParser::MayAccept(const SChangedRange& range)
{
    return range.m_nMode == SChangedRange::Full;
}

bool CVellumSemanticParser::OnParseBegin(const SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    BeginPass(std::move(pReader));
    m_bWholePass = range.m_nMode == SChangedRange::Full;
    // A document an editor holds has its host by its first pass (its text is the host's), which
    // is a whole one: from then on the signal tells each pass over part of the text.
    if (m_pPhpParser && !m_treeChanged.connected() && m_pDocument && m_pDocument->GetDocument())
        m_treeChanged = m_pPhpParser->m_sigTreeChanged.connect([this](QM::SyntaxParser::ISemanticParserBase*)
                                                               { m_bTreeOfThisPass = true; });
    // Records of an earlier text stand at places of that text: applied again they would type
    // whatever stands there now.
    m_aRecords.clear();
    m_nState = AssignStart;
    m_passed.m_pRegion = nullptr;
    return true;
}

int CVellumSemanticParser::RestState() const
{
    return m_nState == AssignStart ? 0 : m_nState == AssignAfterBase ? 1 : m_nState == AssignAfterAssign ? 2 : -1;
}

std::span<const std::int8_t> CVellumSemanticParser::RestStatesOfWord() const
{
    // As RestState tells them, state by state.
    static constexpr std::int8_t kStates[] = {0, 2, 1};
    static_assert(AssignStart == 0 && AssignAfterAssign == 1 && AssignAfterBase == 2);
    return kStates;
}

bool CVellumSemanticParser::ReadsInRestState(const QM::SyntaxParser::ISynRegion* pRegion, int nState)
{
    if (!pRegion)
        return false;
    switch (nState)
    {
    case 0:
        return pRegion == m_kinds.pAssign;
    case 1:
        return pRegion == m_kinds.pSemicolon;
    case 2:
        return pRegion == m_kinds.pSemicolon || pRegion == m_kinds.pBase;
    default:
        return false;
    }
}

bool CVellumSemanticParser::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    // Most of a file's regions are of none of these kinds: the parse hands them to no one.
    const SVellumRegions& k = m_kinds;
    return pRegion && (k.IsVarName(pRegion) || pRegion == k.pAssign || pRegion == k.pSemicolon || pRegion == k.pBase);
}

bool CVellumSemanticParser::FollowsVariable(const SStateRegion& variable, const SStateRegion& region) const
{
    if (region.m_ptStart == variable.m_ptEnd)
        return true;
    // The regions between are of kinds not read: comments (which no one is handed) or code. A
    // region holds the blanks before its token, so the first few characters nearly always tell.
    const TPoint& from = variable.m_ptEnd;
    // (Read where the reader keeps it: a template's every variable comes here.)
    if (region.m_ptStart.y == from.y && region.m_ptStart.x - from.x > 2)
    {
        const std::wstring_view sFirst = View(from, TPoint(from.x + 2, from.y));
        std::size_t n = 0;
        while (n < sFirst.size() && (sFirst[n] == L' ' || sFirst[n] == L'\t'))
            ++n;
        if (n < sFirst.size() && sFirst[n] != L'/' && sFirst[n] != L'#')
            return false;
    }
    return OnlyPhpComments(View(from, region.m_ptStart));
}

bool CVellumSemanticParser::OnRegion(const SStateRegion& region)
{
    const SVellumRegions& k = m_kinds;
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    if (m_nState != AssignStart)
    {
        if (pKind == k.pSemicolon)
        {
            const bool bBase = m_nState == AssignAfterBase;
            m_nState = AssignStart;
            return bBase ? OnSemicolon(region) : false;
        }
        if (pKind == k.pBase)
            m_nState = AssignAfterBase;
        return false;
    }
    // At rest: a region other than "=" is only the last one before it (as when passed over).
    if (pKind != k.pAssign)
    {
        m_passed = region;
        return false;
    }
    if (k.IsVarName(m_passed.m_pRegion))
        return OnAssign(region);
    m_passed.m_pRegion = nullptr;
    return false;
}

bool CVellumSemanticParser::OnAssign(const SStateRegion& region)
{
    // The form starts at the last variable when only comments stand between it and the "=";
    // a "::" or ";" after the variable, or code between, ends it.
    // (Nearly always the "=" region starts where the variable ends: told without a call.)
    if (region.m_ptStart == m_passed.m_ptEnd || FollowsVariable(m_passed, region))
    {
        m_variable = m_passed;
        m_ptAssignEnd = region.m_ptEnd;
        m_nState = AssignAfterAssign;
    }
    m_passed.m_pRegion = nullptr;
    return false;
}

std::size_t FirstColonsInCode(std::wstring_view sText)
{
    constexpr std::wstring_view kColons = L"::", kCommentEnd = L"*/";
    std::size_t nColons = sText.find(kColons);
    // (Nearly every right side holds none: only one that does is read from its start, a
    // character at a time, told in line.)
    const std::size_t nSize = sText.size();
    const wchar_t* const p = sText.data();
    std::size_t n = 0;
    while (nColons != std::wstring_view::npos)
    {
        // Past the strings and comments before it; a "::" inside one is not code.
        while (n < nColons)
        {
            const wchar_t ch = p[n++];
            if (ch == L'\'' || ch == L'"')
            {
                for (; n < nSize && p[n] != ch; ++n)
                    if (p[n] == L'\\')
                        ++n;
                ++n;
            }
            else if (ch == L'/' && n < nSize && p[n] == L'*')
            {
                const std::size_t nEnd = sText.find(kCommentEnd, n + 1);
                n = nEnd == std::wstring_view::npos ? nSize : nEnd + 2;
            }
            else if ((ch == L'/' && n < nSize && p[n] == L'/') || (ch == L'#' && !(n < nSize && p[n] == L'[')))
            {
                while (n < nSize && p[n] != L'\n' && p[n] != L'\r')
                    ++n;
            }
        }
        if (n == nColons)
            return nColons;
        nColons = sText.find(kColons, n);
    }
    return std::wstring_view::npos;
}

bool CVellumSemanticParser::OnSemicolon(const SStateRegion& region)
{
    if (!m_pTypes)
        return false;
    // In place: the class and the method are looked up before the variable's text is read.
    const std::wstring_view sText = View(m_ptAssignEnd, region.m_ptStart);
    const std::size_t nColons = FirstColonsInCode(sText);
    if (nColons == std::wstring_view::npos || nColons == 0)
        return false;
    // (The letters, digits and underscores of the names, none of them a delimiter, told without
    // a call: every "::" of a template's right sides is read here.)
    const auto InName = [](wchar_t ch)
    {
        return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'_' ||
               !IsTemplateDelimiter(ch);
    };
    std::size_t nClass = nColons;
    while (nClass > 0 && InName(sText[nClass - 1]))
        --nClass;
    std::size_t nMethodEnd = nColons + 2;
    while (nMethodEnd < sText.size() && InName(sText[nMethodEnd]))
        ++nMethodEnd;
    const std::wstring_view sClass = sText.substr(nClass, nColons - nClass);
    const std::wstring_view sMethod = sText.substr(nColons + 2, nMethodEnd - nColons - 2);
    if (sClass.empty() || sMethod.empty())
        return false;
    std::wstring sType = m_pTypes->GetReturnType(sClass, sMethod);
    if (!sType.empty())
        m_aRecords.push_back(SVarType{QM::Base::TrimSpaces(Text(m_variable)), std::move(sType), m_variable.m_ptStart});
    return false;
}

void CVellumSemanticParser::OnParseEnd()
{
    // The PHP parser's tree is this pass's only when it built one in it, as it does in every whole
    // pass; its pass ended before this one's, and the tree goes to the structures keeper when the
    // pass is done.
    if (m_bTreeOfThisPass.exchange(false) || m_bWholePass)
        ApplyTypes();
}

void CVellumSemanticParser::ApplyTypes()
{
    if (!m_pPhpParser || m_aRecords.empty())
        return;
    Tree::TTree* pTree = m_pPhpParser->GetSemanticTree();
    if (!pTree)
        return;
    for (const SVarType& record : m_aRecords)
    {
        const Tree::TTree::iterator node = Tree::InnermostAt(*pTree, record.m_pos);
        if (!node)
            continue;
        if (m_kinds.IsVarName(node->data.m_pRegion))
        {
            node->data.m_Info.Set(&QM::SyntaxParser::SPhpMemberInfo::m_sType, record.m_type);
            continue;
        }
        for (Tree::TTree::iterator child = node->first_child; child; child = child->next_sibling)
            if (m_kinds.IsVarName(child->data.m_pRegion) && child->data.m_sName == record.m_name)
                child->data.m_Info.Set(&QM::SyntaxParser::SPhpMemberInfo::m_sType, record.m_type);
    }
}

} // namespace Vellum
