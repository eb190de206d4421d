#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeContentFiller.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/helpers/ScopeExit.h"
#include "Lib/navigator/FileLink.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/ContentHighLighter.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"

#include <algorithm>

namespace QM::PagePeek
{

namespace
{

std::wstring PaneRegionName(CodePosition node)
{
    const QM::SyntaxParser::ISynRegion* pRegion = node->data.m_pRegion;
    return pRegion ? const_cast<QM::SyntaxParser::ISynRegion*>(pRegion)->GetName() : std::wstring();
}

bool IsPaneSelectorToken(const std::wstring& sRegion)
{
    return sRegion == L"CSS Element Name" || sRegion == L"CSS Star" || sRegion == L"CSS AtRule Name" ||
           sRegion == L"CSS Element ID" || sRegion == L"CSS Class Name" || sRegion == L"CSS PseudoClass Name";
}

// The next node of the walk in pre-order that stays below top.
CodePosition NextInRule(CodePosition top, CodePosition node)
{
    if (node->first_child)
        return node->first_child;
    for (; node && node != top; node = node->parent)
        if (node->next_sibling)
            return node->next_sibling;
    return nullptr;
}

// The text of the rule's first pseudo-class, depth-first; empty for none.
std::wstring PanePseudoClassOf(CodePosition rule)
{
    for (CodePosition n = rule->first_child; n; n = NextInRule(rule, n))
        if (PaneRegionName(n) == L"CSS PseudoClass Name")
            return n->data.m_sName;
    return {};
}

QM::Editor::CTextIterator PanePosition(QM::Editor::IDocBuffer* pBuffer, int x, int y)
{
    QM::Editor::CTextIterator it = pBuffer->Begin();
    it.SetPos(x, y);
    return it;
}

void AddPaneReadOnly(QM::Editor::IViewEdit* pView, int x1, int y1, int x2, int y2)
{
    try
    {
        QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
        pView->GetReadOnlyManager()->AddRange(
            QM::Editor::SDocRange(PanePosition(pBuffer, x1, y1), PanePosition(pBuffer, x2, y2)));
    }
    catch (const QM::Base::CException&)
    {
        // A range the view refuses is left out; the others still count.
    }
}

} // namespace

CDynCSSCodeContentFiller::CDynCSSCodeContentFiller(CNodeBindStorage* pBindStorage,
                                                   CDynCSSCodeContent* pContent,
                                                   CHighLightedNodeObserver* pObserver)
    : CContentCreatorImpl(pBindStorage, pContent, pContent, L"DynCSSCodeContentFiller"), m_pContent(pContent),
      m_pObserver(pObserver)
{
    m_aContents.push_back(pContent);
}

CDynCSSCodeContentFiller::~CDynCSSCodeContentFiller()
{
    // The connections go with their members; the view and its stack may outlive the filler.
    m_killFocus.disconnect();
    m_setFocus.disconnect();
    m_beforeUndoRedo.disconnect();
    m_afterUndoRedo.disconnect();
}

void CDynCSSCodeContentFiller::AttachView(QM::Editor::IViewEdit* pViewEdit)
{
    m_pViewEdit = pViewEdit;
    m_bAttached = true;
    CDynCSSCodeContent* pContent = m_pContent;
    QM::Editor::IWnd* pWnd = pViewEdit->GetWnd();
    m_killFocus = pWnd->sigKillFocus.connect([pContent](Win::CWnd*) { pContent->SetEditFlag(0); });
    m_setFocus = pWnd->sigSetFocus.connect([pContent](Win::CWnd*) { pContent->SetEditFlag(1); });
    QM::Editor::IUndoRedo* pUndo = pViewEdit->GetUndoRedo();
    m_beforeUndoRedo = pUndo->sigBeforeUndoRedo.connect([pContent] { pContent->SetState(4); });
    m_afterUndoRedo = pUndo->sigAfterUndoRedo.connect([] {});
}

void CDynCSSCodeContentFiller::SetDocumentPath(const std::wstring& sPath)
{
    m_sDocumentPath = sPath;
    Decorate();
}

std::shared_ptr<IContentNode> CDynCSSCodeContentFiller::Fill(DestPosition)
{
    // The pane's highlighter leaves the user's text alone while this fill runs.
    m_pContent->SetChangingFlag(1);
    CDynCSSCodeContent* pContent = m_pContent;
    const QM::Base::CScopeExit changing([pContent] { pContent->SetChangingFlag(0); });

    SemanticTree* pTree = m_pContent->GetCodeTree();
    m_aRecords.clear();
    m_widened.clear();
    m_pContent->InvalidateText();
    if (CCSSCodeContent* pOwn = FindContentByHRef(m_pContent->GetHRef()))
        pOwn->InvalidateText();

    const std::shared_ptr<IContentNode> pSelected = m_pObserver ? m_pObserver->GetHighLightedNode() : nullptr;
    CBufferCSSContent* pSelectedContent = m_pObserver ? m_pObserver->GetBufferContent() : nullptr;
    auto pRoot = std::make_shared<CDynCSSCodeContentNode>(0);
    if (!pSelected)
    {
        Decorate();
        return nullptr;
    }

    CNodeBindStorage::BindPtr pBind;
    try
    {
        pBind = m_pBindStorage->FindBind(pSelected.get(), pSelectedContent);
    }
    catch (const CNoSuchNodeBindMapException&)
    {
        Decorate();
        return nullptr;
    }
    auto pSection = std::dynamic_pointer_cast<CBufferCSSSectionNode>(pBind->GetNode(m_pCodeBuffer));
    if (auto* pSelectedSection = dynamic_cast<CBufferCSSSectionNode*>(pSelected.get()))
        pRoot->SetCaption(pSelectedSection->GetCaption());
    m_pBindStorage->Bind(pSelected, pSelectedContent, pRoot, m_pContent);

    const std::vector<std::shared_ptr<CBufferCSSRule>> aBufferRules =
        pSection ? pSection->GetRules() : std::vector<std::shared_ptr<CBufferCSSRule>>();
    const CodePosition top = pTree ? pTree->begin() : nullptr;
    int nOwnRules = 0;
    std::size_t i = 0;
    // The user may have deleted or added rules in the pane: only the pairs up to the shorter
    // list are made; the buffer rules after them keep what they had.
    for (CodePosition parsed = top ? top->first_child : nullptr; parsed && i < aBufferRules.size();
         parsed = parsed->next_sibling, ++i)
    {
        const std::shared_ptr<CBufferCSSRule>& pBufferRule = aBufferRules[i];
        auto pRule = std::make_shared<CDynCSSCodeRule>(parsed);
        pRoot->GetRules()->AddRule(pRule);
        ConvertProperties(pRule, parsed, m_pContent->GetHRef());
        pRule->SetSelector(SelectorTextOf(parsed));
        // The engine names a sheet by its "file:" address; the rule's resolved path is the file
        // the link opens and the document manager knows.
        const std::wstring& sResolved = pBufferRule->GetResolvedFilePath();
        m_aRecords.push_back(SSourceRecord{sResolved.empty() ? pBufferRule->GetReference() : sResolved,
                                           pBufferRule->GetSourceLine(), pBufferRule->GetSourceColumn()});
        if (pBufferRule->GetOriginText().empty())
            ++nOwnRules;

        // The buffer rule holds the declarations as they now stand in the pane.
        pBufferRule->ClearProperties();
        for (CDynCSSCodeProperty* pProperty : pRule->GetProperties())
            pBufferRule->AddProperty(CBufferCSSProperty::Make(
                pProperty->GetName() ? pProperty->GetName()->GetText() : std::wstring(),
                pProperty->GetValue() ? pProperty->GetValue()->GetText() : std::wstring()));
        BindRule(pRule, pBind, i);
    }
    AppendNode(DestTop(), pRoot);
    m_marker.SetImportantLimit(nOwnRules);
    Decorate();
    sigFilled();
    return DestTopNode();
}

void CDynCSSCodeContentFiller::BindRule(const std::shared_ptr<CDynCSSCodeRule>& pRule,
                                        const std::shared_ptr<CNodeBind>& pBind, std::size_t nIndex)
{
    // A bind of its own, which the buffer rules join.
    m_pBindStorage->Bind(nullptr, nullptr, pRule, m_pContent);
    for (CBufferCSSContent* pBuffer : m_aBufferContents)
    {
        std::shared_ptr<CBufferCSSSectionNode> pSection;
        try
        {
            pSection = std::dynamic_pointer_cast<CBufferCSSSectionNode>(pBind->GetNode(pBuffer));
        }
        catch (const CNoSuchNodeInBindException&)
        {
            continue;
        }
        if (!pSection)
            continue;
        const std::vector<std::shared_ptr<CBufferCSSRule>> aRules = pSection->GetRules();
        if (aRules.size() > nIndex)
            m_pBindStorage->Bind(pRule, m_pContent, aRules[nIndex], pBuffer);
    }
}

void CDynCSSCodeContentFiller::Decorate()
{
    m_marker.Clear();
    if (!m_pViewEdit)
        return;
    m_pViewEdit->GetReadOnlyManager()->Clear();
    m_pViewEdit->GetLinkManager()->Clear();
    m_marker.SetTarget(m_pViewEdit->GetDocBuffer());

    SemanticTree* pTree = m_pContent->GetCodeTree();
    if (!pTree)
        return;
    const CodePosition top = pTree->begin();
    int nLastEndLine = 0;
    std::size_t nRecord = 0;
    for (CodePosition rule = top ? top->first_child : nullptr; rule; rule = rule->next_sibling)
    {
        // One record per parsed rule, labelled at its first selector token in the text: a
        // selector written over two lines must not take the next rule's record, and the parser
        // lists a selector's parts in no text order.
        CodePosition first = nullptr;
        bool bPseudoRead = false;
        std::wstring sPseudoClass;
        for (CodePosition node = rule->first_child; node; node = NextInRule(rule, node))
        {
            const std::wstring sRegion = PaneRegionName(node);
            if (sRegion == L"Param Name")
            {
                if (!bPseudoRead)
                {
                    sPseudoClass = PanePseudoClassOf(rule);
                    bPseudoRead = true;
                }
                m_marker.AddDeclaration(node, sPseudoClass,
                                        node->first_child ? node->first_child->data.m_sName : std::wstring());
            }
            else if (IsPaneSelectorToken(sRegion))
            {
                if (!first || node->data.m_ptStart < first->data.m_ptStart)
                    first = node;
            }
            else if (sRegion == L"CSS Base" && node->data.m_sName != L"CCS BODY")
            {
                // The selector is read-only from the line's start to one past its end.
                if (m_widened.insert(&node->data).second)
                {
                    node->data.m_ptStart.x = 0;
                    node->data.m_ptEnd.x += 1;
                }
                AddPaneReadOnly(m_pViewEdit, 0, node->data.m_ptStart.y, node->data.m_ptEnd.x,
                                node->data.m_ptEnd.y);
            }
            nLastEndLine = std::max(nLastEndLine, node->data.m_ptEnd.y);
        }
        if (!first)
            continue;
        const std::size_t nThis = nRecord++;
        if (nThis >= m_aRecords.size())
            continue;
        SSourceRecord record = m_aRecords[nThis];
        // The page's own rules name no file: the page's path stands in.
        const bool bPage = record.sReference.empty();
        if (bPage)
            record.sReference = m_sDocumentPath;
        record.nLine = std::max(record.nLine, 0);
        if (bPage && PaneRegionName(first) == L"CSS Element Name")
            record.nLine -= 1;
        AddLabel(first, record);
    }
    const int nLastLine = std::max(m_pViewEdit->GetDocBuffer()->GetLinesCount() - 1, 0);
    // After the last rule nothing is written; without rules nothing at all.
    AddPaneReadOnly(m_pViewEdit, 0, nLastEndLine, 1, nLastLine);
}

void CDynCSSCodeContentFiller::AddLabel(CodePosition token, const SSourceRecord& record)
{
    if (record.sReference.empty())
        return;
    QM::SDK::IDocManager* pDocs = nullptr;
    if (QM::SDK::IApplication* pApp = m_pViewEdit->GetApplication())
        pDocs = pApp->GetDocManager();
    QM::SDK::CFileLink link;
    try
    {
        link = QM::SDK::MakeFileLink(record.sReference, QM::SDK::EFileLinkMode::Parse, pDocs);
    }
    catch (const QM::SDK::CUrlDecodeError&)
    {
        return;
    }
    link.m_nLine = record.nLine;
    link.m_nColumn = std::max(record.nColumn, 0);
    std::wstring sLabel = QM::SDK::GetFileName(record.sReference);
    try
    {
        QM::SDK::IDocument* pDocument = pDocs ? pDocs->FindDocument(record.sReference) : nullptr;
        if (pDocument && pDocument->IsModified())
            sLabel += L"*";
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
    }
    m_pViewEdit->GetLinkManager()->AddLink(QM::Editor::SLink(token->data.m_ptStart.y, sLabel, link));
}

CDynCSSCodeProperty* CDynCSSCodeContentFiller::CreateProperty(CodePosition nameCode, CCSSNode*)
{
    return new CDynCSSCodeProperty(nameCode);
}

CDynCSSCodePropertyName* CDynCSSCodeContentFiller::CreatePropertyName(CodePosition nameCode,
                                                                      CDynCSSCodeProperty* pProperty)
{
    auto* pName = new CDynCSSCodePropertyName(nameCode, pProperty);
    const QM::SyntaxParser::SSemanticTreeNode& node = nameCode->data;
    pName->SetRange(node.m_ptStart.x, node.m_ptStart.y, node.m_ptStart.x + int(node.m_sName.size()),
                    node.m_ptStart.y);
    return pName;
}

CDynCSSCodePropertyValue* CDynCSSCodeContentFiller::CreatePropertyValue(CodePosition valueCode,
                                                                        CDynCSSCodeProperty*)
{
    auto* pValue = new CDynCSSCodePropertyValue(valueCode);
    const QM::SyntaxParser::SSemanticTreeNode& node = valueCode->data;
    pValue->SetRange(node.m_ptStart.x, node.m_ptStart.y, node.m_ptEnd.x, node.m_ptEnd.y);
    return pValue;
}

} // namespace QM::PagePeek
