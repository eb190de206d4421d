#include "Synx/Components/Semantic/SemanticParserBase.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/Semantic/SemanticText.h"
#include "Win/Reaper.h"

#include <cwctype>

namespace QM::SyntaxParser
{

namespace
{

// Hands the tree's nodes to the reaper; the tree is left empty.
template <class T> void ReapNodes(tree<T>& t) noexcept
{
    struct SNodes final : Win::CReaped
    {
        tree<T> nodes;
    };
    try
    {
        auto pNodes = std::make_unique<SNodes>();
        pNodes->nodes.swap_nodes(t);
        Win::Reap(std::move(pNodes));
    }
    catch (...)
    {
        // No memory to hold them: the tree frees its nodes itself, as it did.
    }
}

} // namespace

CSemanticParser::~CSemanticParser()
{
    m_nValid = 100;
    // A large file's trees are millions of nodes (names, types, parameters): they are freed on
    // the reaper's thread. Nothing reads them now (the document stopped its parser before its
    // components go), and their records are plain memory.
    ReapNodes(m_tree);
    ReapNodes(m_functions);
}

CSemanticParserBase::CSemanticParserBase(CDefRegions* pRegions, ISynRegion* pAreaRegion,
                                         std::wstring sWordChars)
    : m_pRegions(pRegions), m_area(pAreaRegion, std::move(sWordChars))
{
}

CSemanticParserBase::~CSemanticParserBase()
{
    if (m_pParser)
        m_pParser->RemoveBackgroundConsumer(this);
}

bool CSemanticParserBase::OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader)
{
    m_pReader = std::move(pReader);
    m_bAccepted = false;
    const bool bFull = change.m_nMode == SChangedRange::Full;
    if (bFull || MovesAreaBounds(change) ||
        ((change.m_sText.size() > 1 || IsSignificantChar(change)) && NeedsReparse(change.m_ptFrom.x, change.m_ptFrom.y)))
    {
        // Read before Reset, which may narrow the pass to the changed stretch; the version
        // read with it stamps what the pass stores.
        m_pending = m_pKeeper ? m_pKeeper->GetStructures(GetLanguage()) : SPendingChanges{};
        if (!m_pKeeper)
            m_pending.m_nVersion = kLatestTextVersion;
        const bool bOlderText = m_pKeeper && ReadsOlderText(change, m_pending);
        if (bOlderText)
            m_pending.m_nVersion = change.m_nTextVersion;
        Reset(bFull || bOlderText);
        // A partial pass has read stored trees and areas; an edit made meanwhile could have
        // handed it newer ones than its text.
        if (!bFull && !bOlderText && m_pKeeper && m_pKeeper->GetTextVersion() != m_pending.m_nVersion)
            Reset(true);
        m_bAccepted = true;
    }
    else
    {
        OnParseSkipped();
        m_pReader = m_pOwnReader;
        NoteDeclined(change);
    }
    return m_bAccepted;
}

bool CSemanticParserBase::MayAccept(const SChangedRange& change)
{
    if (change.m_nMode == SChangedRange::Full || change.m_sText.size() > 1)
        return true;
    if (MovesAreaBounds(change))
        return true;
    const wchar_t ch = change.m_sText.empty() ? L'\0' : change.m_sText[0];
    if (!change.m_sText.empty() && !(std::iswalnum(static_cast<wint_t>(ch)) || ch == L'_'))
        return true;
    NoteDeclined(change);
    return false;
}

void CSemanticParserBase::NoteDeclined(const SChangedRange& change)
{
    // What waits for this language's pass (the file bar's outline) learns that none comes for
    // these edits: the trees, moved along by the keeper, are what there is to show.
    if (m_pKeeper && change.m_nMode != SChangedRange::Full)
        m_pKeeper->NoteDeclined(GetLanguage(), change.m_nTextVersion);
}

void CSemanticParserBase::InitComponent(ISynxDocument* pDocument)
{
    CSemanticParser::InitComponent(pDocument);
    m_pKeeper = pDocument ? pDocument->GetStructuresKeeper() : nullptr;
    if (m_pKeeper)
        m_pKeeper->AddLanguage(GetLanguage());
}

void CSemanticParserBase::JoinDocumentParser(ISynxDocument* pDocument)
{
    if (!m_pParser)
        if (auto pParser = SemanticText::DocumentParser(pDocument))
            SetParser(std::move(pParser));
}

bool CSemanticParserBase::IsInStoredArea(int x, int y)
{
    if (!m_pKeeper)
        return m_area.IsInArea(x, y);
    const std::unique_ptr<ICodeArea> pArea = m_pKeeper->GetCodeArea(GetLanguage());
    return pArea && pArea->IsInArea(x, y);
}

void CSemanticParserBase::FinishTree(const QM::Base::CTextPoint& ptRangeEnd)
{
    m_tree.m_ptRangeEnd = ptRangeEnd;
    m_tree.RemoveUnused();
    m_sigTreeChanged(this);
}

void CSemanticParserBase::StoreResults(bool bFunctions, bool bLetGo)
{
    if (!m_pKeeper || !m_bStoresResults)
        return;
    const std::wstring sLanguage = GetLanguage();
    const TTextVersion nVersion = m_pending.m_nVersion;
    if (m_bFullPass)
    {
        if (bLetGo)
            m_pKeeper->TakeSemanticTree(sLanguage, m_tree, nVersion);
        else
            m_pKeeper->SetSemanticTree(sLanguage, m_tree, nVersion);
        if (bFunctions && bLetGo)
            m_pKeeper->TakeFunctionsTree(sLanguage, m_functions, nVersion);
        else if (bFunctions)
            m_pKeeper->SetFunctionsTree(sLanguage, m_functions, nVersion);
        m_pKeeper->SetCodeArea(sLanguage, m_area, nVersion);
        return;
    }
    const QM::Base::CTextPoint from = m_ptNeededStart, to = m_ptNeededEnd;
    m_pKeeper->MergeSemanticTree(sLanguage, m_tree, from.x, from.y, to.x, to.y, nVersion);
    if (bFunctions)
        m_pKeeper->MergeFunctionsTree(sLanguage, m_functions, from.x, from.y, to.x, to.y, nVersion);
}

void CSemanticParserBase::OnParseDone()
{
    if (m_bAccepted)
        OnParseFinished();
    m_bAccepted = false;
    m_pReader = m_pOwnReader;
}

void CSemanticParserBase::SetParser(std::shared_ptr<IParser> pParser)
{
    if (m_pParser)
        m_pParser->RemoveBackgroundConsumer(this);
    m_pParser = std::move(pParser);
    if (!m_pParser)
        return;
    m_pParser->AddBackgroundConsumer(this);
    m_pOwnReader = m_pParser->GetReader();
    m_pReader = m_pOwnReader;
}

} // namespace QM::SyntaxParser
