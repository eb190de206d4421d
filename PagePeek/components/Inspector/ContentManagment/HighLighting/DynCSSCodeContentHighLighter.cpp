#include "PagePeek/components/Inspector/ContentManagment/HighLighting/DynCSSCodeContentHighLighter.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "Lib/helpers/Trim.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterException.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"

#include <algorithm>

namespace QM::PagePeek
{

namespace
{

// Blanks and line breaks off both ends; a tab is kept.
std::wstring TrimmedOfBlanksAndBreaks(const std::wstring& s)
{
    return QM::Base::TrimChars(s, L" \r\n");
}

std::wstring StrippedOfLineBreaks(std::wstring s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }), s.end());
    return s;
}

const wchar_t kSelectorGap[] = L"             ";

} // namespace

void CDynCSSCodeContentHighLighter::SetSourceContent(CBufferCSSContent* pContent)
{
    m_pSourceContent = pContent;
    SetContent(pContent);
}

void CDynCSSCodeContentHighLighter::HighLight(std::shared_ptr<IContentNode> pNode,
                                              const std::wstring& sReason)
{
    auto* pSection = dynamic_cast<CBufferCSSSectionNode*>(pNode.get());
    if (!pSection || pSection->GetNodeMetaType() != L"CBufferCSSSectionNode")
        throw CHighLighterException(L"pNewNode->GetNodeType() != CBufferCSSSectionNode", 64, kSource);
    const std::wstring sText = BuildSectionText(*pSection);
    if (m_pCodeContent && m_pCodeContent->GetChangingFlag() != 0 && sReason == L"EndFill")
    {
        // The pane's own edit is what the fill that just ended came from: it stays.
        m_pCodeContent->SetState(0);
        return;
    }
    if (m_pCodeContent)
        m_pCodeContent->SetState(3);
    // A pane that already holds the text (the page's source took the pane's own edit and its
    // rules were filled anew from it) gets no new parse to end the shown state: it is at rest,
    // or the user's next key would not reach the rule's file.
    if (!ShowText(sText, pSection->GetSourceIndex()) && m_pCodeContent)
        m_pCodeContent->SetState(0);
    pSection->SetShownFlag(1);
}

std::wstring CDynCSSCodeContentHighLighter::BuildSectionText(const CBufferCSSSectionNode& section)
{
    return BuildRulesText(section) + L"\r\n";
}

std::wstring CDynCSSCodeContentHighLighter::BuildRulesText(const CBufferCSSSectionNode& section)
{
    std::wstring sText;
    std::wstring sPreviousTag;
    for (const std::shared_ptr<CBufferCSSRule>& pRule : section.GetRules())
    {
        if (!pRule)
            continue;
        // Only a change of the tag's text starts a heading: two DIV ancestors share one.
        const std::wstring& sTag = pRule->GetOriginText();
        if (sTag != sPreviousTag)
            sText += L"/* inherit from " + sTag + L"*/\r\n";
        sPreviousTag = sTag;
        sText += pRule->GetSelector();
        sText += kSelectorGap;
        sText += BuildRuleBody(*pRule);
        sText += L"\r\n";
    }
    return sText;
}

std::wstring CDynCSSCodeContentHighLighter::BuildRuleBody(const CBufferCSSRule& rule)
{
    if (!rule.GetCurrentStyleText().empty())
        return L"\r\n" + rule.GetCurrentStyleText();
    std::wstring sBody = L"\r\n{\r\n";
    const std::vector<CBufferCSSProperty*>& aProperties = rule.GetProperties();
    for (std::size_t i = 0; i < aProperties.size(); ++i)
    {
        const CBufferCSSProperty* pProperty = aProperties[i];
        sBody += L'\t';
        sBody +=
            TrimmedOfBlanksAndBreaks(pProperty->GetName() ? pProperty->GetName()->GetText() : std::wstring());
        sBody += L" : ";
        sBody += TrimmedOfBlanksAndBreaks(pProperty->GetValue() ? pProperty->GetValue()->GetText()
                                                                : std::wstring());
        sBody += i + 1 < aProperties.size() ? L";\r\n" : L";";
    }
    return sBody + L"\r\n}";
}

bool CDynCSSCodeContentHighLighter::ShowText(const std::wstring& sText, int nId)
{
    QM::Editor::IViewEdit* pView = m_pViewHolder ? m_pViewHolder->GetViewEdit() : nullptr;
    if (!pView)
        return false;
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    const std::wstring sNew = StrippedOfLineBreaks(sText);
    const std::wstring sOld = StrippedOfLineBreaks(pBuffer->GetText(L"\n"));
    QM::Editor::IUndoRedo* pUndo = pView->GetUndoRedo();
    pUndo->SwitchHistory(sNew, sOld, nId);
    if (sNew == sOld)
        return false;
    // The element's own history came back: it was made on the text now written, and a step on
    // top of it would undo to another element's text.
    const bool bOwnHistory = pUndo->CanUndo() || pUndo->CanRedo();

    QM::Editor::IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    bool bEnded = false;
    try
    {
        QM::Editor::IViewBuffer* pViewBuffer = pView->GetViewBuffer();
        pGroup->Add(
            pView->CreateURDelete(QM::Editor::SViewRange(pViewBuffer->Begin(), pViewBuffer->End(), false)));
        const QM::Editor::CViewTextIterator start = pViewBuffer->Begin();
        pGroup->Add(pView->CreateURInsert(QM::Editor::SViewRange(start, start, false), sText, false));
        bEnded = true;
        pGroup->End(!bOwnHistory);
    }
    catch (...)
    {
        if (!bEnded)
            pGroup->End(!bOwnHistory);
        throw;
    }
    if (bOwnHistory)
        dynamic_cast<QM::Editor::IUndoRedoRecord*>(pGroup)->Release();
    return true;
}

} // namespace QM::PagePeek
