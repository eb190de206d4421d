#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"
#include "Lib/pluginkit/SemanticTreeSearch.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <string_view>
#include <cwctype>

using QM::Base::CTextPoint;
using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SSemanticTreeNode;
using QM::SyntaxParser::SStateRegion;
// (Compared with views of known length: the texts of many variables and calls are compared.)
using namespace std::string_view_literals;

namespace
{

using TTree = QM::PluginKit::SemanticTree::TTree;

} // namespace

CEMLoadClassSP::CEMLoadClassSP(QM::SyntaxParser::CDefRegions* pRegions, QM::SyntaxParser::ISemanticParserBase* pPhpParser,
                               std::shared_ptr<CEMClassPropertiesTable> pClasses)
    : m_pRegions(pRegions), m_pPhpParser(pPhpParser), m_pClasses(std::move(pClasses))
{
    if (!pRegions || !pRegions->m_pPhp)
        return;
    const QM::SyntaxParser::SPhpRegions& php = *pRegions->m_pPhp;
    m_kinds = SKinds{php.m_pVar->m_pName,         php.m_pGlobal->m_pVarName,    php.m_pBase->m_pAssign,
                     php.m_pBase->m_pArrow,       php.m_pBase->m_pWord,         php.m_pFunction->m_pCall,
                     php.m_pBase->m_pBase,        php.m_pBase->m_pString,       php.m_pBase->m_pOpenBracket,
                     php.m_pBase->m_pStringBegin, php.m_pClass->m_pName,  php.m_pBase->m_pCloseBracket,
                     php.m_pBase->m_pComma,       php.m_pBase->m_pSemicolon,    php.m_pBase->m_pDot};
    const SKinds& k = m_kinds;
    m_aRead = {k.pVarName,     k.pGlobalVarName, k.pAssign,       k.pArrow, k.pWord,      k.pCall, k.pBase,
               k.pString,      k.pOpenBracket,   k.pStringBegin,  k.pCloseBracket, k.pComma, k.pSemicolon, k.pDot};
}

bool CEMLoadClassSP::ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion)
{
    return pRegion && std::find(m_aRead.begin(), m_aRead.end(), pRegion) != m_aRead.end();
}

CEMLoadClassSP::~CEMLoadClassSP()
{
    m_parser.Leave(this);
    m_aRecords.Clear();
    m_pReader.reset();
}

void CEMLoadClassSP::Attach(QM::SyntaxParser::ISynxDocument& document)
{
    Attach(CEMRegionDispatcher::Of(document));
}

void CEMLoadClassSP::Attach(const std::shared_ptr<CEMRegionDispatcher>& pDispatcher)
{
    if (pDispatcher)
        m_pReader = pDispatcher->GetReader();
    m_parser.Join(pDispatcher, this);
}

void CEMLoadClassSP::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
    m_text.Drop();
}

void CEMLoadClassSP::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    // Joined to the document's dispatcher, it has the document's reader already.
    if (pDocument && !m_pReader)
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
}

bool CEMLoadClassSP::MayAccept(const SChangedRange& range)
{
    return range.m_nMode == SChangedRange::Full;
}

bool CEMLoadClassSP::OnParseBegin(const SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (range.m_nMode != SChangedRange::Full)
        return false;
    if (pReader)
        m_pReader = std::move(pReader);
    m_text.Begin(m_pReader);
    m_nState = 0;
    m_aRecords.Clear();
    m_nThis = 0;
    return true;
}

std::wstring_view CEMLoadClassSP::ViewAt(const CTextPoint& from, const CTextPoint& to) const
{
    if (!m_pReader)
        return {};
    return CEMPassText::Trimmed(m_text.Of(m_pReader, from, to));
}

[[gnu::always_inline]] inline bool CEMLoadClassSP::IsThis(const CTextPoint& from, const CTextPoint& to) const
{
    if (!m_pReader || from.y != to.y || to.x - from.x < 4)
        return false;
    // "this", "$this", with the blanks before it that the region may hold.
    const std::wstring_view sTail = m_text.Of(m_pReader, CTextPoint(std::max(from.x, to.x - 5), to.y), to);
    // Told by its last letter for nearly every name.
    const std::size_t n = sTail.size();
    if (n < 4 || sTail[n - 1] != L's' || sTail[n - 2] != L'i' || sTail[n - 3] != L'h' || sTail[n - 4] != L't')
        return false;
    if (sTail.size() == 4)
        return to.x - from.x == 4 || CEMPassText::Trimmed(m_text.Of(m_pReader, from, to)) == L"this"sv;
    const wchar_t chBefore = sTail.front();
    if (chBefore != L'$' && !std::iswspace(static_cast<std::wint_t>(chBefore)))
        return false;
    // (Most are "$this" alone: nothing before it.)
    if (to.x - from.x == 5)
        return true;
    // Only blanks before the name's start.
    return CEMPassText::Trimmed(m_text.Of(m_pReader, from, CTextPoint(to.x - 5, to.y))).empty();
}

bool CEMLoadClassSP::OnRegion(const SStateRegion& region)
{
    // Every step told by comparisons in a function that keeps little at hand; only those that
    // read text (whether a variable is $this, a call's name, the class's string) go out of line:
    // a call with a frame for each step past "$this->" or an "=" cost a fifth of its time.
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    const SKinds& k = m_kinds;
    if (m_nState == 0)
    {
        if (IsVarName(pKind))
        {
            // Whether it is "$this" is read only when an arrow or an "=" follows (most variables
            // go on otherwise), and then only its last characters; a property's name only when
            // its statement matches (most never do).
            m_ptStart = region.m_ptStart;
            m_ptEnd = region.m_ptEnd;
            m_nState = 1;
        }
        return false;
    }
    // (The steps out of line answer for it: called last, they cost no frame here.)
    if (m_nState == 1)
    {
        // `$this->name =` goes on at the arrow, `$var =` at the "=".
        if (pKind == k.pArrow || pKind == k.pAssign)
            return OnArrowOrAssign(pKind == k.pArrow);
        m_nState = 0;
        return false;
    }
    switch (m_nState)
    {
    case 3:
        if (pKind == k.pWord)
        {
            m_ptStart = region.m_ptStart;
            m_ptEnd = region.m_ptEnd;
            m_nState = 4;
        }
        else
            m_nState = 0;
        break;
    case 4:
        m_nState = pKind == k.pAssign ? 5 : 0;
        break;
    case 5:
        if (pKind == k.pCall)
            return OnCall(region);
        else if (pKind != k.pBase)
            m_nState = 0;
        break;
    case 6:
        if (pKind == k.pString)
            return OnClassString(region);
        else if (pKind != k.pOpenBracket && pKind != k.pStringBegin)
            m_nState = 0;
        break;
    default:
        m_nState = 0;
        break;
    }
    return false;
}

bool CEMLoadClassSP::OnArrowOrAssign(bool bArrow)
{
    m_nThis = IsThis(m_ptStart, m_ptEnd) ? 1 : 0;
    m_nState = bArrow ? (m_nThis ? 3 : 0) : (m_nThis ? 0 : 5);
    return false;
}

bool CEMLoadClassSP::OnCall(const SStateRegion& region)
{
    m_nState = m_pReader && CEMPassText::Trimmed(m_text.Of(m_pReader, region)) == L"load_class"sv ? 6 : 0;
    return false;
}

bool CEMLoadClassSP::OnClassString(const SStateRegion& region)
{
    // Each text taken where the reader keeps it (the view holds until the next read).
    std::wstring_view sView = ViewAt(m_ptStart, m_ptEnd);
    // The lexer keeps the "$" in a variable's region.
    if (!m_nThis && !sView.empty() && sView.front() == L'$')
        sView.remove_prefix(1);
    std::pmr::wstring sName = m_aRecords.Text(sView);
    std::pmr::wstring sClass = m_aRecords.Text(ViewAt(region.m_ptStart, region.m_ptEnd));
    m_aRecords.Add(SRecord{m_ptStart, m_ptEnd, std::move(sName), std::move(sClass), m_nThis});
    m_nState = 0;
    return false;
}

void CEMLoadClassSP::OnParseEnd()
{
    if (!m_pPhpParser || !m_pClasses || !m_kinds.pClassName)
        return;
    const TTree* pTree = m_pPhpParser->GetSemanticTree();
    if (!pTree)
        return;
    const QM::SyntaxParser::ISynRegion* pClassName = m_kinds.pClassName;
    // (Registered together: the table's lock is taken once for the file.)
    boost::container::small_vector<CEMClassPropertiesTable::SProperty, 8> aProperties;
    for (const SRecord& record : m_aRecords.Get())
    {
        if (!record.nThis)
            continue;
        for (TTree::iterator n = QM::PluginKit::SemanticTree::InnermostAt(*pTree, record.ptStart); n && n->parent; n = n->parent)
            if (n->data.m_pRegion == pClassName)
            {
                aProperties.push_back({n->data.m_sName, record.sProperty, record.sClass});
                break;
            }
    }
    m_pClasses->AddProperties({aProperties.data(), aProperties.size()});
}
