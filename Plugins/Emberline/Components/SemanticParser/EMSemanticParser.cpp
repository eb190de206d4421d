#include "Plugins/Emberline/Components/SemanticParser/EMSemanticParser.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/Trim.h"
#include "Lib/pluginkit/SemanticTreeSearch.h"

#include <algorithm>
#include <string_view>

using QM::Base::CTextPoint;
using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;
// (Compared with views of known length: a member name after each arrow is compared.)
using namespace std::string_view_literals;

namespace
{

enum EState
{
    Start = 0,
    AfterVariable = 1,
    AfterArrow = 2,
    AfterMember = 3,
    InBrackets = 4,
    AfterLoad = 5,
    AfterLoadArrow = 6,
    InLoadCall = 7,
    AfterDb = 8,
};

// The last character of the region's text: the bracket itself ("(" or "["), whatever blanks
// the region holds before it.
wchar_t LastChar(std::wstring_view s)
{
    return s.empty() ? 0 : s.back();
}

// The database methods whose result class the loader parser gives the variable they assign.
const std::map<std::wstring, std::wstring>& ResultTypes()
{
    static const std::map<std::wstring, std::wstring> types = {
        {L"query", L"EM_DB_result"}, {L"get", L"EM_DB_result"}, {L"get_where", L"EM_DB_result"}, {L"getwhere", L"EM_DB_result"}};
    return types;
}

// The table's methods and their classes, as views of it (it lives as long as the program).
struct SResultType
{
    std::wstring_view sMethod;
    std::wstring_view sClass;
};
const std::vector<SResultType>& ResultTypeViews()
{
    static const std::vector<SResultType> aTypes = []
    {
        std::vector<SResultType> a;
        for (const auto& [sMethod, sClass] : ResultTypes())
            a.push_back({sMethod, sClass});
        return a;
    }();
    return aTypes;
}

} // namespace

CEMSemanticParser::CEMSemanticParser(QM::SyntaxParser::CDefRegions* pRegions,
                                     std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhpParser,
                                     std::shared_ptr<CEMObjectPropertiesTable> pObjects)
    : m_resultTypes(ResultTypes()), m_pPhpParser(std::move(pPhpParser)), m_pObjects(std::move(pObjects))
{
    if (!pRegions || !pRegions->m_pPhp)
        return;
    const QM::SyntaxParser::SPhpRegions& php = *pRegions->m_pPhp;
    const QM::SyntaxParser::SPhpBaseSet& base = *php.m_pBase;
    m_kinds = SKinds{php.m_pVar->m_pName, php.m_pGlobal->m_pVarName, base.m_pSemicolon,   base.m_pArrow,
                     base.m_pAssign,      base.m_pWord,              php.m_pFunction->m_pCall, base.m_pOpenBracket,
                     base.m_pCloseBracket, base.m_pString,           base.m_pStringBegin, base.m_pStringEnd,
                     base.m_pComma,       base.m_pKeyword,           base.m_pNumber,      base.m_pDot};
    const SKinds& k = m_kinds;
    m_aRead = {k.pVarName, k.pGlobalVarName, k.pSemicolon, k.pArrow,  k.pAssign, k.pWord,    k.pCall,   k.pOpenBracket,
               k.pCloseBracket, k.pString, k.pStringBegin, k.pStringEnd, k.pComma, k.pKeyword, k.pNumber, k.pDot};
}

CEMSemanticParser::~CEMSemanticParser()
{
    m_parser.Leave(this);
    m_path.Stop();
    m_variables.clear();
    m_aRecords.Clear();
    m_pReader.reset();
    m_pPhpParser.reset();
}

void CEMSemanticParser::Attach(QM::SyntaxParser::ISynxDocument& document)
{
    Attach(CEMRegionDispatcher::Of(document));
}

void CEMSemanticParser::Attach(const std::shared_ptr<CEMRegionDispatcher>& pDispatcher)
{
    if (pDispatcher)
        m_pReader = pDispatcher->GetReader();
    m_parser.Join(pDispatcher, this);
}

void CEMSemanticParser::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
    m_text.Drop();
}

void CEMSemanticParser::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    if (!pDocument)
        return;
    // Joined to the document's dispatcher, it has the document's reader already.
    if (!m_pReader)
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
    m_path.Follow(pDocument);
}

bool CEMSemanticParser::MayAccept(const SChangedRange& range)
{
    return range.m_nMode == SChangedRange::Full || range.m_ptFrom.y != range.m_ptTo.y;
}

bool CEMSemanticParser::OnParseBegin(const SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (!MayAccept(range))
        return false;
    if (pReader)
        m_pReader = std::move(pReader);
    m_text.Begin(m_pReader);
    m_bFullPass = range.m_nMode == SChangedRange::Full ? 1 : 0;
    m_nState = Start;
    m_nDepth = 0;
    m_variables.clear();
    ClearLoad();
    // The results of an earlier pass stand at places of an earlier text: applied again they
    // would type whatever variable stands there now. A statement is not carried over either.
    m_aRecords.Clear();
    m_bAssigned = 0;
    return true;
}

bool CEMSemanticParser::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    return pRegion && std::find(m_aRead.begin(), m_aRead.end(), pRegion) != m_aRead.end();
}

void CEMSemanticParser::ClearLoad()
{
    m_bFirstString = 0;
    m_bAlias = 0;
}

TEMVariablesMap CEMSemanticParser::GetVariables() const
{
    TEMVariablesMap variables;
    for (const auto& [sVariable, properties] : m_variables)
    {
        TEMPropertyMap& into = variables[std::wstring(sVariable)];
        for (const auto& [sName, sClass] : properties)
            into.emplace(std::wstring(sName), std::wstring(sClass));
    }
    return variables;
}

[[gnu::always_inline]] inline void CEMSemanticParser::Basic(const SStateRegion& region)
{
    if (IsVarName(region.m_pRegion))
    {
        // Most variables are not assigned to: the name is read at the "=".
        m_ptObject = m_ptVariable = region.m_ptStart;
        m_ptVariableEnd = region.m_ptEnd;
        m_nState = AfterVariable;
    }
    else if (region.m_pRegion == m_kinds.pSemicolon)
        m_bAssigned = 0;
}

[[gnu::always_inline]] inline void CEMSemanticParser::GiveUp(const SStateRegion& region)
{
    m_nState = Start;
    Basic(region);
}

bool CEMSemanticParser::OnRegion(const SStateRegion& region)
{
    // Told by comparisons in a function that keeps little at hand: every state's step that reads
    // no text is taken here, and only those that read one go out of line (a call with a frame for
    // each of the four hundred thousand steps of a chain cost a sixth of the parser's time). Between
    // statements and right after a variable come two thirds of the calls of a project's run.
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    const SKinds& k = m_kinds;
    if (m_nState == AfterVariable)
    {
        if (pKind == k.pArrow)
        {
            m_ptArrow = region.m_ptStart;
            m_nState = AfterArrow;
        }
        else if (pKind == k.pAssign)
        {
            // The name is read only when a database call's result is assigned (rarely).
            m_ptAssigned = m_ptVariable;
            m_ptAssignedEnd = m_ptVariableEnd;
            m_bAssigned = 1;
        }
        else
            GiveUp(region);
        return false;
    }
    if (m_nState == Start)
    {
        Basic(region);
        return false;
    }
    // (The steps out of line answer for it: called last, they cost no frame here.)
    switch (m_nState)
    {
    case AfterArrow:
        if (pKind == k.pWord)
            return OnMemberWord(region);
        else if (pKind == k.pCall)
            m_nState = AfterMember;
        else
            GiveUp(region);
        break;
    case AfterMember:
        if (pKind == k.pArrow)
        {
            m_ptArrow = region.m_ptStart;
            m_nState = AfterArrow;
        }
        else if (pKind == k.pOpenBracket)
            return OnBracket(region);
        else
            GiveUp(region);
        break;
    case InBrackets:
        if (pKind == k.pOpenBracket || pKind == k.pCloseBracket)
            return OnBracket(region);
        break;
    case AfterLoad:
        if (pKind == k.pArrow)
            m_nState = AfterLoadArrow;
        else
            GiveUp(region);
        break;
    case AfterLoadArrow:
        if (pKind == k.pCall)
            return OnLoadMethod(region);
        else
            GiveUp(region);
        break;
    case InLoadCall:
        return OnLoadArgument(region);
    case AfterDb:
        if (pKind == k.pCall)
            return OnDbMethod(region);
        else if (pKind != k.pArrow)
            GiveUp(region);
        break;
    default:
        GiveUp(region);
        break;
    }
    return false;
}

bool CEMSemanticParser::OnMemberWord(const SStateRegion& region)
{
    // (Compared by length first: a member's name after each arrow is read.)
    const std::wstring_view sWord = View(region, true);
    if (sWord.size() == 4 && sWord == L"load"sv)
        m_nState = AfterLoad;
    else if (m_bAssigned && sWord.size() == 2 && sWord == L"db"sv)
        m_nState = AfterDb;
    else
        m_nState = AfterMember;
    return false;
}

bool CEMSemanticParser::OnBracket(const SStateRegion& region)
{
    const wchar_t ch = LastChar(View(region, false));
    if (m_nState == AfterMember)
    {
        m_chOpen = ch;
        m_nDepth = 1;
        m_nState = InBrackets;
        return false;
    }
    if (region.m_pRegion == m_kinds.pOpenBracket)
    {
        if (ch == m_chOpen)
            ++m_nDepth;
        return false;
    }
    if ((m_chOpen == L'[' && ch == L']') || (m_chOpen == L'(' && ch == L')'))
        --m_nDepth;
    if (m_nDepth == 0)
        m_nState = AfterMember;
    return false;
}

bool CEMSemanticParser::OnLoadMethod(const SStateRegion& region)
{
    const std::wstring_view sMethod = View(region, true);
    m_nState = sMethod == L"library"sv || sMethod == L"model"sv ? InLoadCall : Start;
    return false;
}

bool CEMSemanticParser::OnLoadArgument(const SStateRegion& region)
{
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    const SKinds& k = m_kinds;
    if (pKind != k.pString && pKind != k.pCloseBracket)
    {
        if (pKind != k.pOpenBracket && pKind != k.pStringBegin && pKind != k.pStringEnd && pKind != k.pComma)
        {
            ClearLoad();
            GiveUp(region);
        }
        return false;
    }
    if (pKind == k.pString)
    {
        if (!m_bFirstString)
        {
            m_ptLoaded = region.m_ptStart;
            m_ptLoadedEnd = region.m_ptEnd;
            m_bFirstString = 1;
        }
        else
        {
            m_ptAlias = region.m_ptStart;
            m_ptAliasEnd = region.m_ptEnd;
            m_bAlias = 1;
        }
        return false;
    }
    RegisterLoad();
    ClearLoad();
    m_nState = Start;
    return false;
}

bool CEMSemanticParser::OnDbMethod(const SStateRegion& region)
{
    // Four methods: compared where the reader keeps the name, without a copy of it, with views
    // of the table's names (a walk of the map cost more than the comparisons).
    const std::wstring_view sMethod = View(region, true);
    for (const SResultType& type : ResultTypeViews())
        if (type.sMethod == sMethod)
        {
            std::pmr::wstring sAssigned = m_aRecords.Text(
                m_pReader ? CEMPassText::Trimmed(m_text.Of(m_pReader, m_ptAssigned, m_ptAssignedEnd))
                          : std::wstring_view());
            m_aRecords.Add(SResultRecord{std::move(sAssigned), m_ptAssigned, type.sClass});
            break;
        }
    m_nState = Start;
    return false;
}

void CEMSemanticParser::RegisterLoad()
{
    if (!m_pReader || !m_bFirstString)
        return;
    // Each text read where the reader keeps it (valid until the next read) and made at once in
    // the records' room, into which the entry's nodes go too.
    const std::wstring_view sLoaded = CEMPassText::Trimmed(m_text.Of(m_pReader, m_ptLoaded, m_ptLoadedEnd));
    const std::size_t nSlash = sLoaded.find_last_of(L"/\\");
    std::pmr::wstring sClass = m_aRecords.Text(nSlash == std::wstring_view::npos ? sLoaded : sLoaded.substr(nSlash + 1));
    if (sClass.empty())
        return;
    std::pmr::wstring sName =
        m_aRecords.Text(m_bAlias ? CEMPassText::Trimmed(m_text.Of(m_pReader, m_ptAlias, m_ptAliasEnd)) : std::wstring_view());
    if (sName.empty())
        sName = sClass;
    // The object's text without its blanks.
    const std::wstring_view sObjectText = m_text.Of(m_pReader, m_ptObject, m_ptArrow);
    std::pmr::wstring sObject = m_aRecords.Text({});
    sObject.reserve(sObjectText.size());
    for (const wchar_t ch : sObjectText)
        if (!(ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r'))
            sObject.push_back(ch);
    m_variables[std::move(sObject)].emplace(std::move(sName), std::move(sClass));
}

void CEMSemanticParser::ApplyResultTypes()
{
    if (!m_pPhpParser || m_aRecords.Get().empty())
        return;
    const QM::PluginKit::SemanticTree::TTree* pTree = m_pPhpParser->GetSemanticTree();
    if (!pTree)
        return;
    for (const SResultRecord& record : m_aRecords.Get())
    {
        const QM::PluginKit::SemanticTree::TTree::iterator node = QM::PluginKit::SemanticTree::InnermostAt(*pTree, record.ptStart);
        if (!node)
            continue;
        if (IsVarName(node->data.m_pRegion))
        {
            node->data.m_Info.Set(&QM::SyntaxParser::SPhpMemberInfo::m_sType, record.sClass);
            continue;
        }
        for (QM::PluginKit::SemanticTree::TTree::iterator child = node->first_child; child; child = child->next_sibling)
            if (IsVarName(child->data.m_pRegion) && child->data.m_sName == std::wstring_view(record.sVariable))
                child->data.m_Info.Set(&QM::SyntaxParser::SPhpMemberInfo::m_sType, record.sClass);
    }
}

void CEMSemanticParser::OnParseEnd()
{
    ApplyResultTypes();
    if (!m_pObjects)
        return;
    // (The table's lock is taken under the path's: nothing takes them the other way round.)
    m_path.With(
        [&](const std::wstring& sPath)
        {
            if (m_bFullPass)
                m_pObjects->SetFileEntryOfPass(sPath, m_variables);
            else
                m_pObjects->AddToFileEntryOfPass(sPath, m_variables);
        });
}
