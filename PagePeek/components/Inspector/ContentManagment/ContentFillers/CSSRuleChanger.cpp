#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSRuleChanger.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/helpers/ScopeExit.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/DynCSSCodeContentFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace QM::PagePeek
{

namespace
{

// The pane marks a losing declaration so; the marker is the pane's, never the file's.
const std::wstring kOverriddenMarker = L"; /*overriden*/\r\n";

void EraseAll(std::wstring& s, const std::wstring& sWhat)
{
    for (std::size_t n; (n = s.find(sWhat)) != std::wstring::npos;)
        s.erase(n, sWhat.size());
}

void ReplaceAll(std::wstring& s, const std::wstring& sWhat, const std::wstring& sWith)
{
    for (std::size_t n = 0; (n = s.find(sWhat, n)) != std::wstring::npos; n += sWith.size())
        s.replace(n, sWhat.size(), sWith);
}

QM::Editor::CTextIterator At(QM::Editor::IViewEdit* pEdit, QM::Base::CTextPoint point)
{
    QM::Editor::CTextIterator it = pEdit->GetDocBuffer()->Begin();
    it.SetPos(point.x, point.y);
    return it;
}

// Where the quoted attribute value that begins with the "=" at from ends as the source has it now
// (just after its closing quote), read from the lines up to nLastLine and the one after; none when
// the text there is no "=" and a value in quotes closed within them, or when the value holds
// server code, whose quotes need not pair.
std::optional<QM::Base::CTextPoint> QuotedValueEnd(QM::Editor::IViewEdit* pEdit, QM::Base::CTextPoint from,
                                                   int nLastLine)
{
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    const int nLines = pBuffer->GetLinesCount();
    if (from.y < 0 || from.x < 0 || from.y >= nLines)
        return std::nullopt;
    const int nAfter = std::max(nLastLine, from.y) + 2;
    const std::wstring s =
        pBuffer->GetText(At(pEdit, from), nAfter < nLines ? At(pEdit, {0, nAfter}) : pBuffer->End(), L"\n");
    if (s.empty() || s[0] != L'=')
        return std::nullopt;
    const std::size_t nQuote = s.find_first_not_of(L" \t\r\n", 1);
    if (nQuote == std::wstring::npos || (s[nQuote] != L'"' && s[nQuote] != L'\''))
        return std::nullopt;
    const std::size_t nClose = s.find(s[nQuote], nQuote + 1);
    if (nClose == std::wstring::npos)
        return std::nullopt;
    const std::wstring_view sValue(s.data() + nQuote, nClose - nQuote);
    if (sValue.find(L"<?") != std::wstring_view::npos || sValue.find(L"<%") != std::wstring_view::npos)
        return std::nullopt;
    const std::size_t nEnd = nClose + 1;
    const std::size_t nBreak = s.rfind(L'\n', nClose);
    if (nBreak == std::wstring::npos)
        return QM::Base::CTextPoint(from.x + int(nEnd), from.y);
    return QM::Base::CTextPoint(int(nEnd - nBreak - 1),
                                from.y + int(std::count(s.begin(), s.begin() + std::ptrdiff_t(nEnd), L'\n')));
}

} // namespace

// ---- CCSSRuleCodeChanger -----------------------------------------------------------------------

std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint> CCSSRuleCodeChanger::ReplaceRange(QM::Editor::IViewEdit* pEdit,
                                                                                          QM::Base::CTextPoint from,
                                                                                          QM::Base::CTextPoint to,
                                                                                          const std::wstring& sText)
{
    if (to < from)
        std::swap(from, to);
    QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
    pGroup->Begin(pEdit, 1);
    QM::Editor::IViewBuffer* pView = pEdit->GetViewBuffer();
    if (from != to)
        pGroup->Add(pEdit->CreateURDelete(
            QM::Editor::SViewRange(*pView, QM::Editor::SDocRange(At(pEdit, from), At(pEdit, to)))));
    const QM::Editor::CTextIterator start = At(pEdit, from);
    pGroup->Add(pEdit->CreateURInsert(QM::Editor::SViewRange(*pView, QM::Editor::SDocRange(start, start)), sText,
                                      false));
    pGroup->End(true);
    return {from, EndOf(from, sText)};
}

QM::Base::CTextPoint CCSSRuleCodeChanger::EndOf(QM::Base::CTextPoint start, const std::wstring& sText)
{
    const std::size_t nLast = sText.rfind(L'\n');
    if (nLast == std::wstring::npos)
        return {start.x + int(sText.size()), start.y};
    std::size_t nAfter = sText.size() - nLast - 1;
    if (nAfter > 0 && sText[nLast + 1] == L'\r')
        --nAfter;
    return {int(nAfter), start.y + int(std::count(sText.begin(), sText.end(), L'\n'))};
}

std::wstring CCSSRuleCodeChanger::CleanRuleText(std::wstring sText)
{
    // Quotes stay: a font family, a "content" string or a url() needs them.
    EraseAll(sText, kOverriddenMarker);
    return sText;
}

std::wstring CCSSRuleCodeChanger::CleanStyleText(std::wstring sText)
{
    EraseAll(sText, kOverriddenMarker);
    EraseAll(sText, L"{");
    EraseAll(sText, L"}");
    // One blank for each break, so that the tokens either side stay apart.
    ReplaceAll(sText, L"\r\n", L" ");
    for (wchar_t& c : sText)
        if (c == L'\t' || c == L'\n' || c == L'\r')
            c = L' ';
    // Inside the attribute's double quotes; the page's parser gives the quote back to CSS.
    ReplaceAll(sText, L"\"", L"&quot;");
    return sText;
}

std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint> CCSSRuleCodeChanger::Write(QM::Editor::IViewEdit* pEdit,
                                                                                   QM::Base::CTextPoint from,
                                                                                   QM::Base::CTextPoint to,
                                                                                   const std::wstring& sText)
{
    CCodeContentViewController* pController = m_pController;
    if (pController)
    {
        pController->SetFilledFlag(0);
        pController->SetInspectorEdit(1);
    }
    const QM::Base::CScopeExit written(
        [pController]
        {
            if (pController)
                pController->SetInspectorEdit(0);
        });
    return ReplaceRange(pEdit, from, to, sText);
}

void CCSSRuleCodeChanger::TellUndoHistory(QM::Editor::IViewEdit* pWritten)
{
    if (m_pSourceEdit && m_pSourceEdit->GetUndoRedo())
        m_pSourceEdit->GetUndoRedo()->SetCurrentSelection(pWritten);
}

void CCSSRuleCodeChanger::ChangeRule(CCSSStyleRuleWrap* pRule, const std::wstring& sText)
{
    auto* pCode = dynamic_cast<CCSSCodeStyleRuleWrap*>(pRule);
    if (!pCode || !pCode->GetViewEdit())
        throw CContentFillerException();
    const SCodeRange& body = pCode->GetBodyRange();
    const std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint> written =
        Write(pCode->GetViewEdit(), {body.m_nStartColumn, body.m_nStartLine}, {body.m_nEndColumn, body.m_nEndLine},
              CleanRuleText(sText));
    pCode->SetBodyRange(
        SCodeRange{written.first.x, written.first.y, written.second.x, written.second.y});
    TellUndoHistory(pCode->GetViewEdit());
    if (const CodePosition node = pCode->GetBody())
        node->data.m_ptEnd = written.second;
}

void CCSSRuleCodeChanger::ChangeElementStyle(CHtmlElementWraped* pElement, const std::wstring& sText)
{
    if (!pElement || !pElement->HasStylePlace() || !pElement->GetStyleView())
        return;
    // The element may outlive the source tree its value's node is of (the next parse): its
    // record gives the place then, and the node is written only while that tree lives.
    QM::Editor::IViewEdit* pEdit = pElement->GetStyleView();
    const QM::Base::CTextPoint from = pElement->GetStyleStart();
    QM::Base::CTextPoint to = pElement->GetStyleEnd();
    // The value's end as the source has it now. The element's place is its build's, or its own
    // last write's, and each build makes a wrapper of its own: the pane keeps the one it was shown
    // with, and a write through another wrapper of the same element since (a value of another
    // length) leaves that place where the value ended before. Written up to there, the new value
    // left the old one's tail behind it (a stray quote that took the tag's ">"), or took the
    // start of what follows the value.
    if (const std::optional<QM::Base::CTextPoint> end = QuotedValueEnd(pEdit, from, to.y))
        to = *end;
    else
    {
        // The parser's value node ends before the value's closing quote; the written value
        // brings its own.
        const std::wstring sNext =
            pEdit->GetDocBuffer()->GetText(At(pEdit, to), At(pEdit, {to.x + 1, to.y}), L"\n");
        if (sNext == L"\"" || sNext == L"'")
            ++to.x;
    }
    const std::wstring sValue = CleanStyleText(sText);
    const std::wstring sWrapped = L"=\"" + sValue + L"\"";
    // The value is one line now: positions after it stay right.
    const QM::Base::CTextPoint end(from.x + int(sWrapped.size()), from.y);
    pElement->SetStylePlace(from, end);
    if (const CHTMLElementStyleCode::CodePosition node = pElement->GetStylePosition())
        node->data.m_ptEnd = end;
    Write(pEdit, from, to, sWrapped);
    TellUndoHistory(pEdit);
    // The attribute's value without its quotes, as the page builder keeps it: when the pane is
    // filled again for this element, its declarations are read from here.
    pElement->SetStyleText(sValue);
}

// ---- CCSSRuleDOMChanger ------------------------------------------------------------------------

void CCSSRuleDOMChanger::ChangeRule(CCSSStyleRuleWrap* pRule, const std::wstring& sText)
{
    if (!pRule)
        return;
    pRule->SetStyleText(sText);
    // A rule of the page's own style block (a sheet without an address) is built from the page's
    // source, where the code changer writes the edit: a record would be put back over the
    // source's later text at every build (a value typed in the code view after the pane's, or the
    // next key when the page was being rebuilt as it came and its rule was out of reach). Only a
    // linked sheet, which the page reads from its file, needs its edits put back.
    if (!pRule->GetHRef().empty())
        m_changes.Record(sText, *pRule);
    SendToPage();
    sigChanged();
}

void CCSSRuleDOMChanger::ChangeElementStyle(CHtmlElementWraped* pElement, const std::wstring& sText)
{
    if (!pElement)
        return;
    const std::unique_ptr<CStyleWrap> pStyle(pElement->GetStyle());
    if (!pStyle)
        return;
    // The pane writes the inline style as a rule, in braces; an element's style holds its
    // declarations only, and the page drops a declaration list that starts with a brace.
    std::wstring sDeclarations = sText;
    std::erase(sDeclarations, L'{');
    std::erase(sDeclarations, L'}');
    pStyle->SetCssText(sDeclarations);
    SendToPage();
    sigChanged();
}

void CCSSRuleDOMChanger::SendToPage()
{
    if (const std::shared_ptr<CHtmlDomDocumentWrap> pDocument = m_pPage ? m_pPage->GetDocument() : nullptr)
        pDocument->SendQueued();
}

// ---- CChangedRuleObserver ----------------------------------------------------------------------

CChangedRuleObserver::CChangedRuleObserver(CDynCSSCodeContent* pDynContent, CBufferCSSContent* pBufferContent,
                                           CNodeBindStorage* pBindStorage, CDynCSSCodeContentFiller* pFiller)
    : m_pDynContent(pDynContent), m_pBufferContent(pBufferContent), m_pBindStorage(pBindStorage), m_pFiller(pFiller)
{
    if (m_pFiller)
        m_filled = m_pFiller->sigFilled.connect(boost::bind(&CChangedRuleObserver::OnFilled, this));
}

void CChangedRuleObserver::OnTextDeleting(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator&)
{
    OnRuleTextChanged(from.GetPos());
}

void CChangedRuleObserver::OnTextInserted(const QM::Editor::CTextIterator& position, int)
{
    OnRuleTextChanged(position.GetPos());
}

void CChangedRuleObserver::OnRuleTextChanged(QM::Base::CTextPoint position)
{
    if (!m_pDynContent || (m_pDynContent->GetState() == 3 && m_nTracked == 0))
        return;
    try
    {
        // The rules of every fill the content holds, by their range in the pane's parse; where
        // one rule ends as the next begins, the next.
        std::shared_ptr<CDynCSSCodeRule> pRule;
        for (auto n = m_pDynContent->GetContentNodeTree()->begin(); n; n = CDynCSSCodeContent::NodeTree::next(n))
            if (n->data && n->data->GetRules())
                for (const std::shared_ptr<CDynCSSCodeRule>& pPaneRule : n->data->GetRules()->GetRules())
                {
                    const CodePosition code = pPaneRule ? pPaneRule->GetCodeIterator() : nullptr;
                    if (code && !(position < code->data.m_ptStart) && !(code->data.m_ptEnd < position))
                        pRule = pPaneRule;
                }
        if (!pRule)
            throw CMissingRuleException(L"", __LINE__, CCSSRuleCodeChanger::kSource);
        const CNodeBindStorage::BindPtr pBind = m_pBindStorage->FindBind(pRule.get(), m_pDynContent);
        m_pRule = std::dynamic_pointer_cast<CBufferCSSRule>(pBind->GetNode(m_pBufferContent));
        m_nTracked = 1;
    }
    catch (const CNoSuchNodeBindMapException&)
    {
    }
    catch (const CNoSuchNodeBindException&)
    {
    }
    catch (const CNoSuchNodeInBindException&)
    {
    }
    catch (const CMissingRuleException&)
    {
    }
}

void CChangedRuleObserver::OnFilled()
{
    if (m_nTracked == 0 || !m_pFiller || !m_pFiller->GetViewEdit())
        return;
    const QM::Base::CTextPoint caret =
        m_pFiller->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel().begin.GetDocPos().GetPos();
    OnRuleTextChanged(caret);
    m_nTracked = 0;
}

} // namespace QM::PagePeek
