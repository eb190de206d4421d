#include "PagePeek/components/Inspector/ContentManagment/HighLighting/DynCSSCodeContentHighLighter.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "Lib/helpers/LineFeeds.h"
#include "Lib/helpers/ScopeExit.h"
#include "Lib/helpers/Trim.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterException.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"

#include <algorithm>
#include <string_view>
#include <vector>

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

// Where each line of the text begins, a line ending at CR LF, LF or CR, with the text's end
// last: line i is [a[i], a[i + 1]) with its break; a text ending in a break ends with an empty
// line, as a buffer holding it does.
std::vector<std::size_t> LineStarts(std::wstring_view s)
{
    std::vector<std::size_t> a{0};
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == L'\n' || (s[i] == L'\r' && (i + 1 == s.size() || s[i + 1] != L'\n')))
            a.push_back(i + 1);
    a.push_back(s.size());
    return a;
}

// Line i of the text without its break.
std::wstring_view LineAt(std::wstring_view s, const std::vector<std::size_t>& aStarts, std::size_t i)
{
    std::wstring_view line = s.substr(aStarts[i], aStarts[i + 1] - aStarts[i]);
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
        line.remove_suffix(1);
    return line;
}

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
    // The same element shown again after a refill its edit or another brought: a pane edited
    // since its last show keeps its text. Keys the source has not taken yet are in it (the
    // source's parse of the key before remade the section without them), or the section is
    // built in another form than the user typed (a value half typed): written over, the caret
    // went to the pane's start and the next keys with it.
    if ((sReason == L"EndFill" || sReason == L"PostFill") && !ShowsLastSection())
    {
        if (!m_pCodeContent || !m_pCodeContent->HoldsWrittenText())
            return;
        // Every key is in the source: the pane is at rest, and the next key is written. A pane
        // that holds the section as built shows it from now on, so that the section's later
        // refills (a sheet edited elsewhere) reach it.
        m_pCodeContent->SetState(0);
        QM::Editor::IViewEdit* pView = m_pViewHolder ? m_pViewHolder->GetViewEdit() : nullptr;
        if (pView && StrippedOfLineBreaks(pView->GetDocBuffer()->GetText(L"\n")) == StrippedOfLineBreaks(sText))
            KeepShown(pNode, *pSection, sText);
        return;
    }
    if (m_pCodeContent)
        m_pCodeContent->SetState(3);
    // A pane that already holds the text (the page's source took the pane's own edit and its
    // rules were filled anew from it) gets no new parse to end the shown state: it is at rest,
    // or the user's next key would not reach the rule's file.
    if (!ShowText(sText, pSection->GetSourceIndex()) && m_pCodeContent)
        m_pCodeContent->SetState(0);
    KeepShown(pNode, *pSection, sText);
    if (m_pCodeContent)
        m_pCodeContent->ForgetWrittenText();
}

void CDynCSSCodeContentHighLighter::KeepShown(const std::shared_ptr<IContentNode>& pNode,
                                              CBufferCSSSectionNode& section, const std::wstring& sText)
{
    m_pShown = pNode;
    m_sShown = StrippedOfLineBreaks(sText);
    m_bShown = true;
    section.SetShownFlag(1);
    WatchEdits();
    m_bEditedSinceShown = false;
}

void CDynCSSCodeContentHighLighter::WatchEdits()
{
    QM::Editor::IViewEdit* pView = m_pViewHolder ? m_pViewHolder->GetViewEdit() : nullptr;
    QM::Editor::IDocBuffer* pBuffer = pView ? pView->GetDocBuffer() : nullptr;
    if (!pBuffer || pBuffer == m_pWatched)
        return;
    m_pWatched = pBuffer;
    m_edits = pBuffer->sigBeforeTextChange.connect(
        [this]
        {
            if (m_bWriting)
                return;
            m_bEditedSinceShown = true;
            // A key typed after the pane was filled and before the pane's parse of that text is
            // the user's edit and must reach the source. Left marked as only filled, the refresh
            // after the parse took the key for part of the fill and the source never got it.
            if (m_pCodeContent && m_pCodeContent->GetState() == 3)
                m_pCodeContent->SetState(1);
        });
}

void CDynCSSCodeContentHighLighter::ShowAgain()
{
    const std::shared_ptr<IContentNode> pShown = m_pShown.lock();
    if (m_bEditedSinceShown && m_pCodeContent && m_pCodeContent->HoldsWrittenText())
    {
        // Edited since its show, and the sheet's parse of its last write is in: every key is in
        // the sheet, the pane is at rest (left "being edited" for good). Its text stays: built
        // anew from the sheet, the section may read otherwise than the keys left it (a value
        // half typed), and writing it over the pane took the caret, and the next keys, away.
        m_pCodeContent->SetState(0);
        return;
    }
    if (!pShown || !m_pSourceContent || !m_pBindStorage || !ShowsLastSection())
        return;
    CNodeBindStorage::BindPtr pBind;
    try
    {
        pBind = m_pBindStorage->FindBind(pShown.get(), m_pSourceContent);
    }
    catch (const CNoSuchNodeBindException&)
    {
        return;
    }
    catch (const CNoSuchNodeBindMapException&)
    {
        return;
    }
    m_pBindStorage->FireSelected(pBind, L"PostFill");
    HighLightBind(pBind, L"PostFill");
}

bool CDynCSSCodeContentHighLighter::ShowsLastSection() const
{
    QM::Editor::IViewEdit* pView = m_pViewHolder ? m_pViewHolder->GetViewEdit() : nullptr;
    return pView && m_bShown && !m_bEditedSinceShown &&
           StrippedOfLineBreaks(pView->GetDocBuffer()->GetText(L"\n")) == m_sShown;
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
    const std::wstring sOldText = pBuffer->GetText(L"\n");
    const std::wstring sNew = StrippedOfLineBreaks(sText);
    const std::wstring sOld = StrippedOfLineBreaks(sOldText);
    QM::Editor::IUndoRedo* pUndo = pView->GetUndoRedo();
    pUndo->SwitchHistory(sNew, sOld, nId);
    if (sNew == sOld)
        return false;
    // The element's own history came back: it was made on the text now written, and a step on
    // top of it would undo to another element's text.
    const bool bOwnHistory = pUndo->CanUndo() || pUndo->CanRedo();
    // The section's text, no edit of the user's.
    m_bWriting = true;
    const QM::Base::CScopeExit written([this] { m_bWriting = false; });

    QM::Editor::IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    bool bEnded = false;
    try
    {
        if (!WriteChangedLines(*pGroup, sOldText, sText))
        {
            QM::Editor::IViewBuffer* pViewBuffer = pView->GetViewBuffer();
            pGroup->Add(
                pView->CreateURDelete(QM::Editor::SViewRange(pViewBuffer->Begin(), pViewBuffer->End(), false)));
            const QM::Editor::CViewTextIterator start = pViewBuffer->Begin();
            pGroup->Add(pView->CreateURInsert(QM::Editor::SViewRange(start, start, false), sText, false));
        }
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

bool CDynCSSCodeContentHighLighter::WriteChangedLines(QM::Editor::IURBase& group, const std::wstring& sOld,
                                                     const std::wstring& sText)
{
    QM::Editor::IViewEdit* pView = m_pViewHolder->GetViewEdit();
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    const std::vector<std::size_t> aOld = LineStarts(sOld);
    const std::vector<std::size_t> aNew = LineStarts(sText);
    const std::size_t nOld = aOld.size() - 1;
    const std::size_t nNew = aNew.size() - 1;
    if (nOld != std::size_t(pBuffer->GetLinesCount()))
        return false;
    std::size_t nSame = 0;
    while (nSame < nOld && nSame < nNew && LineAt(sOld, aOld, nSame) == LineAt(sText, aNew, nSame))
        ++nSame;
    std::size_t nSameEnd = 0;
    while (nSameEnd < nOld - nSame && nSameEnd < nNew - nSame &&
           LineAt(sOld, aOld, nOld - 1 - nSameEnd) == LineAt(sText, aNew, nNew - 1 - nSameEnd))
        ++nSameEnd;
    // The lines between are replaced by the new text's own, breaks and all; a last line that
    // differs has no break after it to keep the rest apart: the whole text is written.
    if (nSameEnd == 0)
        return false;
    QM::Editor::IViewBuffer* pViewBuffer = pView->GetViewBuffer();
    const auto at = [&](std::size_t nLine)
    {
        QM::Editor::CTextIterator it = pBuffer->Begin();
        it.SetPos(0, int(nLine));
        return it;
    };
    if (nSame < nOld - nSameEnd)
        group.Add(pView->CreateURDelete(
            QM::Editor::SViewRange(*pViewBuffer, QM::Editor::SDocRange(at(nSame), at(nOld - nSameEnd)))));
    if (nSame < nNew - nSameEnd)
    {
        const QM::Editor::CTextIterator from = at(nSame);
        group.Add(pView->CreateURInsert(QM::Editor::SViewRange(*pViewBuffer, QM::Editor::SDocRange(from, from)),
                                        sText.substr(aNew[nSame], aNew[nNew - nSameEnd] - aNew[nSame]), false));
    }
    // As the whole text written leaves it: the caret at the start.
    const QM::Editor::CTextIterator start = pBuffer->Begin();
    pView->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pViewBuffer, QM::Editor::SDocRange(start, start)), true);
    return pBuffer->GetText(L"\n") == QM::Base::WithLineFeeds(sText);
}

} // namespace QM::PagePeek
