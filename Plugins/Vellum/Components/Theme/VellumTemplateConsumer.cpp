#include "Plugins/Vellum/Components/Theme/VellumTemplateConsumer.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/Trim.h"
#include "Lib/pluginkit/WordReplace.h"

#include <algorithm>
#include <cwctype>
#include <span>

namespace Vellum
{

using QM::SyntaxParser::SStateRegion;

SVellumRegions::SVellumRegions(const QM::SyntaxParser::CDefRegions* pRegions)
{
    if (!pRegions || !pRegions->m_pXml || !pRegions->m_pPhp)
        return;
    aAll = pRegions->m_aRegions;
    const QM::SyntaxParser::SXmlRegions& xml = *pRegions->m_pXml;
    const QM::SyntaxParser::SXmlElementSet& element = *xml.m_pElement;
    pTagOpen = element.m_pOpen;
    pTagClose = element.m_pClose;
    pTagSelfClose = element.m_pSelfClose;
    pTagName = element.m_pName;
    pAttrName = element.m_pAttrName;
    pAttrEq = element.m_pAttrEq;
    pOpenQuote = element.m_pAttribute->m_pOpenQuote;
    pCloseQuote = element.m_pAttribute->m_pCloseQuote;
    pValue = element.m_pAttribute->m_pValue;
    pLinkValue = element.m_pAttribute->m_pLinkValue;
    if (pRegions->m_pCss && pRegions->m_pCss->m_pBody)
    {
        pStyleQuoteOpen = pRegions->m_pCss->m_pBody->m_pInlineStart;
        pStyleQuoteClose = pRegions->m_pCss->m_pBody->m_pInlineEnd;
    }
    pEndTagOpen = xml.m_pTag->m_pOpen;
    pEndTagClose = xml.m_pTag->m_pClose;
    pScriptOpen = xml.m_pScript->m_pOpen;
    pScriptClose = xml.m_pScript->m_pClose;
    pStyleOpen = xml.m_pStyle->m_pOpen;
    pStyleClose = xml.m_pStyle->m_pClose;
    const QM::SyntaxParser::SPhpRegions& php = *pRegions->m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    pPhpBegin = php.m_pDelimiter->m_pBegin;
    pPhpEnd = php.m_pDelimiter->m_pEnd;
    pVarDollar = php.m_pVar->m_pDollar;
    pVarName = php.m_pVar->m_pName;
    pGlobalVarName = php.m_pGlobal->m_pVarName;
    pCall = php.m_pFunction->m_pCall;
    pBase = base.m_pBase;
    pKeyword = base.m_pKeyword;
    pOpenBracket = base.m_pOpenBracket;
    pCloseBracket = base.m_pCloseBracket;
    pStringBegin = base.m_pStringBegin;
    pString = base.m_pString;
    pStringEnd = base.m_pStringEnd;
    pComma = base.m_pComma;
    pArrow = base.m_pArrow;
    pSemicolon = base.m_pSemicolon;
    pAssign = base.m_pAssign;
    pInclude = base.m_pInclude;
    pWord = base.m_pWord;
    const QM::SyntaxParser::SPhpCommentSet& comments = *php.m_pComment;
    aPhpComments.assign(std::begin(comments.m_aComment), std::end(comments.m_aComment));
    AddRole(pTagName, MarkupTag);
    for (R pRegion : {pTagOpen, pEndTagOpen, pScriptOpen, pStyleOpen})
        AddRole(pRegion, MarkupOpen);
    for (R pRegion : {pTagClose, pTagSelfClose, pEndTagClose, pScriptClose, pStyleClose})
        AddRole(pRegion, MarkupClose);
    AddRole(pOpenQuote, Quote);
    AddRole(pCloseQuote, Quote);
    for (R pRegion : {pAttrName, pValue, pLinkValue})
        AddRole(pRegion, AttributePart);
    AddRole(pPhpBegin, PhpDelimiter);
    AddRole(pPhpEnd, PhpDelimiter);
    AddRole(pCall, CallOrInclude);
    AddRole(pInclude, CallOrInclude);
    AddRole(pKeyword, Keyword);
    for (R pRegion : {pComma, pOpenBracket, pCloseBracket})
        AddRole(pRegion, Separator);
    AddRole(pSemicolon, Semicolon);
    AddRole(pString, String);
    for (R pDoc : {comments.m_pDocContent, comments.m_pDocCommand, comments.m_pDocParamType, comments.m_pDocParamName,
                   comments.m_pDocReturn, comments.m_pDocVarType, comments.m_pDocParamType2, comments.m_pDocParamName2})
        aPhpComments.push_back(pDoc);
}

void SVellumRegions::AddRole(R pRegion, ERole eRole)
{
    if (!pRegion)
        return;
    std::size_t i = Slot(pRegion);
    while (m_aRoleRegions[i] && m_aRoleRegions[i] != pRegion)
        i = (i + 1) & kMask;
    m_aRoleRegions[i] = pRegion;
    m_aRoles[i] = eRole;
}

bool SVellumRegions::IsPhpCode(R pRegion) const
{
    if (!pRegion || std::find(aPhpComments.begin(), aPhpComments.end(), pRegion) != aPhpComments.end())
        return false;
    return const_cast<QM::SyntaxParser::ISynRegion*>(pRegion)->GetLanguage() == L"PHP";
}

bool IsTemplateDelimiter(wchar_t ch)
{
    return ch == L'\x1' || QM::PluginKit::IsEditorDelimiter(ch);
}

std::shared_ptr<const SVellumRegions> SVellumRegions::Of(const QM::SyntaxParser::CDefRegions* pRegions)
{
    struct SKept
    {
        const QM::SyntaxParser::CDefRegions* pRegions;
        std::vector<QM::SyntaxParser::ISynRegion*> aRegions;
        std::shared_ptr<const SVellumRegions> pKinds;
    };
    // A few sets at most (a test process makes and frees more: the oldest go). Each thread keeps
    // its own: the workers of a project's run make three consumers for each file side by side,
    // and one list for all had each of them take its lock and count on its kinds' share in turn.
    static constexpr std::size_t kMax = 8;
    thread_local std::vector<SKept> aKept;
    const std::span<QM::SyntaxParser::ISynRegion* const> aAll =
        pRegions ? std::span<QM::SyntaxParser::ISynRegion* const>(pRegions->m_aRegions) : std::span<QM::SyntaxParser::ISynRegion* const>();
    for (const SKept& kept : aKept)
        // (Its list of every region read where the set keeps it: the set's own.)
        if (kept.pRegions == pRegions && kept.pKinds->aAll.data() == aAll.data() &&
            std::equal(kept.aRegions.begin(), kept.aRegions.end(), aAll.begin(), aAll.end()))
            return kept.pKinds;
    if (aKept.size() == kMax)
        aKept.erase(aKept.begin());
    aKept.push_back(SKept{pRegions, {aAll.begin(), aAll.end()}, std::make_shared<const SVellumRegions>(pRegions)});
    return aKept.back().pKinds;
}

CVellumTemplateConsumer::CVellumTemplateConsumer(SVellumKindsOf kinds)
    : m_pKinds(std::move(kinds.pKinds)), m_kinds(*m_pKinds)
{
}

CVellumTemplateConsumer::~CVellumTemplateConsumer()
{
    Detach();
}

void CVellumTemplateConsumer::Detach()
{
    m_parser.Leave(this);
    m_path.Stop();
}

void CVellumTemplateConsumer::Join(std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher,
                                   std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
    {
        m_pReader = std::move(pReader);
        m_pLines = nullptr;
    }
    m_parser.Join(std::move(pDispatcher), this);
}

void CVellumTemplateConsumer::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
    {
        m_pReader = std::move(pReader);
        m_pLines = nullptr;
    }
}

void CVellumTemplateConsumer::BeginPass(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_pReader = std::move(pReader);
    m_pLines = m_text.WholeLines(m_pReader);
}

std::size_t CVellumTemplateConsumer::WholeTextSize() const
{
    if (!m_pLines || m_pLines->empty())
        return 0;
    // The reader's lines are views of its one string, one after another: from the first line's
    // start to the last one's end, less a break between each two, without a walk over thousands
    // of lines.
    const wchar_t* const pBegin = m_pLines->front().data();
    const wchar_t* const pEnd = m_pLines->back().data() + m_pLines->back().size();
    const std::size_t nBreaks = m_pLines->size() - 1;
    return pBegin && pEnd > pBegin + nBreaks ? static_cast<std::size_t>(pEnd - pBegin) - nBreaks : 0;
}

void CVellumTemplateConsumer::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    if (!pDocument)
        return;
    if (!m_pReader)
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
    m_path.Follow(pDocument, [this](const std::wstring& sOld) { OnPathChanged(sOld); });
}

std::wstring CVellumTemplateConsumer::Path() const
{
    return m_path.Get();
}

std::wstring CVellumTemplateConsumer::Text(const TPoint& from, const TPoint& to) const
{
    return std::wstring(View(from, to));
}

std::wstring CVellumTemplateConsumer::Text(const SStateRegion& region) const
{
    return Text(region.m_ptStart, region.m_ptEnd);
}

bool OnlyPhpComments(std::wstring_view sText)
{
    // (The texts compared with are views made once, not measured at each comparison: every
    // variable of a template that an assignment may follow is read here.)
    using namespace std::string_view_literals;
    std::size_t n = 0;
    while (n < sText.size())
    {
        const wchar_t ch = sText[n];
        if (QM::Base::IsSpaceChar(ch))
            ++n;
        else if (sText.substr(n, 2) == L"/*"sv)
        {
            const std::size_t nEnd = sText.find(L"*/"sv, n + 2);
            if (nEnd == std::wstring_view::npos)
                return false;
            n = nEnd + 2;
        }
        else if (sText.substr(n, 2) == L"//"sv || (ch == L'#' && sText.substr(n, 2) != L"#["sv))
        {
            while (n < sText.size() && sText[n] != L'\n' && sText[n] != L'\r' && sText.substr(n, 2) != L"?>"sv)
                ++n;
        }
        else
            return false;
    }
    return true;
}

std::wstring_view CVellumTemplateConsumer::TrimmedView(const SStateRegion& region) const
{
    return QM::Base::TrimSpacesView(View(region));
}

std::wstring CVellumTemplateConsumer::Trimmed(const SStateRegion& region) const
{
    return std::wstring(TrimmedView(region));
}

bool CVellumTemplateConsumer::TrimmedIsNoCase(const SStateRegion& region, std::wstring_view sLower) const
{
    // Most tag names are shorter: their text is not read at all.
    if (region.m_ptStart.y == region.m_ptEnd.y && region.m_ptEnd.x - region.m_ptStart.x < static_cast<int>(sLower.size()))
        return false;
    const std::wstring_view sText = TrimmedView(region);
    if (sText.size() != sLower.size())
        return false;
    for (std::size_t i = 0; i < sText.size(); ++i)
        if (static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(sText[i]))) != sLower[i])
            return false;
    return true;
}

} // namespace Vellum
