#include "Plugins/Emberline/Components/SemanticParser/EMLoadClassSP.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/Tree.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"

#include <cwctype>

using QM::Base::CTextPoint;
using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SSemanticTreeNode;
using QM::SyntaxParser::SStateRegion;

namespace
{

using TTree = QM::SyntaxParser::tree<SSemanticTreeNode>;

std::wstring Trim(const std::wstring& s)
{
    std::size_t nFrom = 0, nTo = s.size();
    while (nFrom < nTo && std::iswspace(static_cast<std::wint_t>(s[nFrom])))
        ++nFrom;
    while (nTo > nFrom && std::iswspace(static_cast<std::wint_t>(s[nTo - 1])))
        --nTo;
    return s.substr(nFrom, nTo - nFrom);
}

bool Contains(const SSemanticTreeNode& node, const CTextPoint& pt)
{
    return !(pt < node.m_ptStart) && pt < node.m_ptEnd;
}

// The innermost node below the tree's root (whose own range says nothing: "--PHP--" spans
// nothing) whose range holds pt; null when none does.
TTree::iterator InnermostAt(const TTree& tree, const CTextPoint& pt)
{
    for (TTree::iterator root = tree.begin(); root; root = root->next_sibling)
    {
        TTree::iterator found = nullptr;
        for (TTree::iterator level = root->first_child; level;)
        {
            TTree::iterator inner = nullptr;
            for (TTree::iterator n = level; n; n = n->next_sibling)
                if (Contains(n->data, pt))
                {
                    inner = n;
                    break;
                }
            if (!inner)
                break;
            found = inner;
            level = inner->first_child;
        }
        if (found)
            return found;
    }
    return nullptr;
}

} // namespace

CEMLoadClassSP::CEMLoadClassSP(QM::SyntaxParser::CDefRegions* pRegions, QM::SyntaxParser::ISemanticParserBase* pPhpParser,
                               std::shared_ptr<CEMClassPropertiesTable> pClasses)
    : m_pRegions(pRegions), m_pPhpParser(pPhpParser), m_pClasses(std::move(pClasses))
{
}

CEMLoadClassSP::~CEMLoadClassSP()
{
    // The parser may outlive its handlers when others still share it.
    if (auto pParser = m_pParser.lock())
        pParser->RemoveBackgroundConsumer(this);
    m_aRecords.clear();
    m_sName.clear();
    m_pReader.reset();
}

void CEMLoadClassSP::Attach(std::shared_ptr<QM::SyntaxParser::IParser> pParser, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
    if (auto pOld = m_pParser.lock())
        pOld->RemoveBackgroundConsumer(this);
    m_pParser = pParser;
    if (pParser)
        pParser->AddBackgroundConsumer(this);
}

void CEMLoadClassSP::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_pReader = std::move(pReader);
}

void CEMLoadClassSP::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    if (pDocument)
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
    m_nState = 0;
    m_sName.clear();
    m_aRecords.clear();
    m_nThis = 0;
    return true;
}

std::wstring CEMLoadClassSP::Text(const SStateRegion& region) const
{
    if (!m_pReader)
        return {};
    return Trim(m_pReader->GetTextRange(region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y));
}

bool CEMLoadClassSP::IsVarName(const QM::SyntaxParser::ISynRegion* pRegion) const
{
    // A variable's name in a function and at the top level are regions of two sets.
    const QM::SyntaxParser::SPhpRegions& php = *m_pRegions->m_pPhp;
    return pRegion == php.m_pVar->m_pName || pRegion == php.m_pGlobal->m_pVarName;
}

bool CEMLoadClassSP::OnRegion(const SStateRegion& region)
{
    if (!m_pRegions || !m_pRegions->m_pPhp)
        return false;
    const QM::SyntaxParser::SPhpRegions& php = *m_pRegions->m_pPhp;
    const QM::SyntaxParser::ISynRegion* pKind = region.m_pRegion;
    switch (m_nState)
    {
    case 0:
        if (IsVarName(pKind))
        {
            std::wstring sText = Text(region);
            // The lexer keeps the "$" in the variable's region.
            if (!sText.empty() && sText.front() == L'$')
                sText.erase(0, 1);
            m_sName = std::move(sText);
            m_ptStart = region.m_ptStart;
            m_ptEnd = region.m_ptEnd;
            m_nThis = m_sName == L"this" ? 1 : 0;
            m_nState = m_nThis ? 2 : 1;
        }
        break;
    case 1:
        m_nState = pKind == php.m_pBase->m_pAssign ? 5 : 0;
        break;
    case 2:
        m_nState = pKind == php.m_pBase->m_pArrow ? 3 : 0;
        break;
    case 3:
        if (pKind == php.m_pBase->m_pWord)
        {
            m_sName = Text(region);
            m_ptStart = region.m_ptStart;
            m_ptEnd = region.m_ptEnd;
            m_nState = 4;
        }
        else
            m_nState = 0;
        break;
    case 4:
        m_nState = pKind == php.m_pBase->m_pAssign ? 5 : 0;
        break;
    case 5:
        if (pKind == php.m_pFunction->m_pCall)
            m_nState = Text(region) == L"load_class" ? 6 : 0;
        else if (pKind != php.m_pBase->m_pBase)
            m_nState = 0;
        break;
    case 6:
        if (pKind == php.m_pBase->m_pString)
        {
            std::wstring sClass = Text(region);
            m_aRecords.push_back(SRecord{m_ptStart, m_ptEnd, m_sName, std::move(sClass), m_nThis});
            m_nState = 0;
        }
        else if (pKind != php.m_pBase->m_pOpenBracket && pKind != php.m_pBase->m_pStringBegin)
            m_nState = 0;
        break;
    default:
        m_nState = 0;
        break;
    }
    return false;
}

void CEMLoadClassSP::OnParseEnd()
{
    if (!m_pPhpParser || !m_pClasses || !m_pRegions || !m_pRegions->m_pPhp)
        return;
    const TTree* pTree = m_pPhpParser->GetSemanticTree();
    if (!pTree)
        return;
    const QM::SyntaxParser::ISynRegion* pClassName = m_pRegions->m_pPhp->m_pClass->m_pName;
    for (const SRecord& record : m_aRecords)
    {
        if (!record.nThis)
            continue;
        for (TTree::iterator n = InnermostAt(*pTree, record.ptStart); n && n->parent; n = n->parent)
            if (n->data.m_pRegion == pClassName)
            {
                m_pClasses->AddProperty(n->data.m_sName, record.sProperty, record.sClass);
                break;
            }
    }
}
