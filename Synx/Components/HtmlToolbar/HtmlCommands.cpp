#include "Synx/Components/HtmlToolbar/HtmlCommands.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Polyglot/Polyglot.h"
#include "Synx/Components/AutoComplete/XmlHtml/XmlACItem.h"
#include "Synx/Components/SynxDocument/CommentText.h"
#include "Win/CharType.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Path.h"

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::Base::CTextRange;

const char* const kHtmlToolbarSource = "Components/HtmlToolbar/HtmlToolbar";

namespace HtmlEdit
{

void Replace(QM::Editor::IViewEdit* pView, const CTextRange& range, const std::wstring& sText,
             const CTextRange& selAfter)
{
    CCommentText text(pView);
    {
        CEditStep step(pView);
        step.Delete(range.begin, range.end);
        step.Insert(range.begin, sText);
    }
    text.SetSelection(selAfter);
}

bool CanEdit(QM::Editor::IViewEdit* pView, const CTextRange& range)
{
    return CCommentText(pView).CanEdit(range);
}

CTextRange Selection(QM::Editor::IViewEdit* pView)
{
    CTextRange sel = CCommentText(pView).GetSelection();
    sel.Normalize();
    return sel;
}

} // namespace HtmlEdit

namespace HtmlCommandsDetail
{

// Where deleting [from, to) moves a position that lies at or after to.
CTextPoint AfterDelete(const CTextPoint& pt, const CTextPoint& from, const CTextPoint& to)
{
    if (pt < to)
        return pt < from ? pt : from;
    if (pt.y == to.y)
        return {from.x + (pt.x - to.x), from.y};
    return {pt.x, pt.y - (to.y - from.y)};
}

std::shared_ptr<IParserComponent> ParserOf(QM::SDK::IApplication* pApplication)
{
    return std::dynamic_pointer_cast<IParserComponent>(pApplication->GetComponent(L"IParserComponent"));
}

} // namespace HtmlCommandsDetail

using namespace HtmlCommandsDetail;

// ---- The shared base -----------------------------------------------------------------------

CHTCommandBase::CHTCommandBase(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, Win::HICON hIcon)
    : CEmptyCmd(sCaption, hIcon), m_pApplication(pApplication)
{
}

void CHTCommandBase::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    QM::SDK::IDocManager* pDocs = QM::Base::IsAlive(m_pApplication) ? m_pApplication->GetDocManager() : nullptr;
    pCmdUI->Enable(pDocs && pDocs->GetOpenDocumentCount() > 0);
}

void CHTCommandBase::SetChoice(const std::shared_ptr<SHtmlChoice>& pChoice)
{
    m_pChoice = pChoice;
    if (m_pChoice && !QM::Base::IsAlive(m_pChoice->pChosen))
        m_pChoice->pChosen = this;
}

void CHTCommandBase::MarkChosen()
{
    if (m_pChoice)
        m_pChoice->pChosen = this;
}

CHeadHTCommand::CHeadHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, Win::HICON hIcon,
                               std::shared_ptr<SHtmlChoice> pChoice)
    : CHTCommandBase(pApplication, sCaption, hIcon)
{
    m_pChoice = std::move(pChoice);
}

void CHeadHTCommand::Execute(int nArg)
{
    // The entries belong to the same commands storage as the face; one that is gone does nothing.
    if (m_pChoice && m_pChoice->pChosen != this && QM::Base::IsAlive(m_pChoice->pChosen))
        m_pChoice->pChosen->Execute(nArg);
}

void CHeadHTCommand::UpdateUI(Win::CCmdUI* pCmdUI)
{
    CHTCommandBase::UpdateUI(pCmdUI);
    if (pCmdUI && m_pChoice && QM::Base::IsAlive(m_pChoice->pChosen))
        pCmdUI->SetText(QM::Polyglot::CPolyglot::LoadStr(m_pChoice->pChosen->GetCaption()));
}

QM::Editor::IViewEdit* CHTCommandBase::ActiveView() const
{
    try
    {
        return m_pApplication->GetActiveViewEdit();
    }
    catch (...)
    {
        return nullptr;
    }
}

std::wstring CHTCommandBase::ActiveDocumentPath() const
{
    try
    {
        QM::SDK::IDocument* pDocument = m_pApplication->GetDocManager()->GetActiveDocument();
        if (!pDocument)
            return {};
        // An untitled document answers its title, which is no path.
        const std::wstring sPath = pDocument->GetPathName();
        return Win::Path::IsAbsolute(sPath) ? sPath : std::wstring();
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
}

// ---- Simple markup -------------------------------------------------------------------------

CSimpleHTCommand::CSimpleHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption,
                                   const std::wstring& sOpen, const std::wstring& sClose, Win::HICON hIcon)
    : CHTCommandBase(pApplication, sCaption, hIcon), m_sOpen(sOpen), m_sClose(sClose)
{
}

void CSimpleHTCommand::Execute(int)
{
    MarkChosen();
    QM::Editor::IViewEdit* pView = ActiveView();
    if (!pView)
        return;
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 147, kHtmlToolbarSource);
    const CTextRange sel = HtmlEdit::Selection(pView);
    if (!HtmlEdit::CanEdit(pView, sel))
        return;
    if (sel.begin == sel.end)
        InsertAtCaret(pView);
    else
        WrapSelection(pView);
}

void CSimpleHTCommand::InsertAtCaret(QM::Editor::IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 162, kHtmlToolbarSource);
    const CTextPoint pt = HtmlEdit::Selection(pView).begin;
    // The caret goes as far as the opening markup reaches in the text, where a carriage return
    // and a line feed are one position.
    const CTextPoint caret = EndOfInserted(pt, m_sOpen);
    HtmlEdit::Replace(pView, {pt, pt}, m_sOpen + m_sClose, {caret, caret});
}

void CSimpleHTCommand::WrapSelection(QM::Editor::IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 179, kHtmlToolbarSource);
    const CTextRange sel = HtmlEdit::Selection(pView);
    const std::wstring sText = m_sOpen + CCommentText(pView).Text(sel) + m_sClose;
    HtmlEdit::Replace(pView, sel, sText, {sel.begin, sel.begin});
}

// ---- Toggling tags -------------------------------------------------------------------------

std::wstring CStateHTCommand::TagName() const
{
    std::wstring s = m_sOpen;
    if (!s.empty() && s.front() == L'<')
        s.erase(0, 1);
    if (!s.empty() && s.back() == L'>')
        s.pop_back();
    return s;
}

void CStateHTCommand::InsertAtCaret(QM::Editor::IViewEdit* pView)
{
    const CTextPoint caret = HtmlEdit::Selection(pView).begin;
    std::shared_ptr<ISynxDocument> pDocument;
    std::shared_ptr<ISemanticParserBase> pMarkup;
    try
    {
        if (std::shared_ptr<IParserComponent> pParser = ParserOf(m_pApplication))
            if (ISynxDocumentManager* pDocs = pParser->GetSynxDocManager())
                pDocument = pDocs->GetDocument(m_pApplication->GetDocManager()->GetActiveDocument());
        if (pDocument)
            for (const auto& p : pDocument->GetSemanticParsers())
                if (p && (p->GetLanguage() == L"HTML" || p->GetLanguage() == L"XML"))
                {
                    pMarkup = p;
                    break;
                }
    }
    catch (const QM::Base::CException&)
    {
        pMarkup.reset();
    }
    if (pMarkup)
    {
        const std::wstring sLanguage = pMarkup->GetLanguage();
        ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper();
        const std::vector<SSemanticTreeNode> aPath = pKeeper->GetSemanticPath(sLanguage, caret);
        // HTML names ignore case; XML names do not.
        const auto sameName = [&](const std::wstring& sName)
        {
            return sLanguage == L"HTML" ? Win::ToLowerCase(sName) == Win::ToLowerCase(TagName()) : sName == TagName();
        };
        for (auto it = aPath.rbegin(); it != aPath.rend(); ++it)
        {
            if (it->m_Data != XML_CLOSED_ELEMENT || !sameName(it->m_sName))
                continue;
            const CCommentText text(pView);
            // The closing tag: the closing markup's length ending at the element's end.
            const CTextPoint closeEnd = text.Clamp(it->m_ptEnd);
            const CTextPoint closeStart{std::max(0, closeEnd.x - int(m_sClose.size())), closeEnd.y};
            // The whole opening tag, attributes and all: its bracket pair knows where it ends.
            const CTextPoint openStart = it->m_ptStart;
            CTextPoint openEnd = text.Move(openStart, int(m_sOpen.size()));
            for (const SBracketKeeper& pair : pKeeper->GetBracketPath(sLanguage, caret))
                if (pair.HasOpening() && pair.m_ptOpenStart == openStart && openStart < pair.m_ptContentStart)
                    openEnd = pair.m_ptContentStart;
            if (!(openEnd <= closeStart) || !HtmlEdit::CanEdit(pView, {openStart, closeEnd}))
                return;
            const CTextPoint caretAfter = AfterDelete(caret, openStart, openEnd);
            {
                CEditStep step(pView);
                step.Delete(closeStart, closeEnd);
                step.Delete(openStart, openEnd);
            }
            CCommentText(pView).SetSelection({caretAfter, caretAfter});
            return;
        }
    }
    CSimpleHTCommand::InsertAtCaret(pView);
}

void CStateHTCommand::WrapSelection(QM::Editor::IViewEdit* pView)
{
    const CCommentText text(pView);
    const CTextRange sel = HtmlEdit::Selection(pView);
    const std::wstring sSelected = text.Text(sel);
    const std::size_t nOpen = sSelected.find(m_sOpen);
    if (nOpen != std::wstring::npos && sSelected.find(m_sClose, nOpen + m_sOpen.size()) != std::wstring::npos)
    {
        std::wstring sResult = sSelected;
        sResult.erase(nOpen, m_sOpen.size());
        sResult.erase(sResult.find(m_sClose, nOpen), m_sClose.size());
        HtmlEdit::Replace(pView, sel, sResult, {sel.begin, EndOfInserted(sel.begin, sResult)});
        return;
    }
    // The tags just outside the selection: three characters before it and four after, as "<b>"
    // and "</b>" are long. Only when they stand exactly there is anything taken away.
    const CTextRange wide{text.Move(sel.begin, -3), text.Move(sel.end, 4)};
    const std::wstring sWide = text.Text(wide);
    if (sWide.size() == sSelected.size() + 7 && sWide.starts_with(m_sOpen) && sWide.ends_with(m_sClose) &&
        HtmlEdit::CanEdit(pView, wide))
    {
        HtmlEdit::Replace(pView, wide, sSelected, {wide.begin, EndOfInserted(wide.begin, sSelected)});
        return;
    }
    CSimpleHTCommand::WrapSelection(pView);
}

// ---- Overwriting text ----------------------------------------------------------------------

COverwritableHTCommand::COverwritableHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption,
                                               const std::wstring& sText, Win::HICON hIcon)
    : CSimpleHTCommand(pApplication, sCaption, sText, L"", hIcon)
{
}

void COverwritableHTCommand::WrapSelection(QM::Editor::IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 1177, kHtmlToolbarSource);
    const CTextRange sel = HtmlEdit::Selection(pView);
    HtmlEdit::Replace(pView, sel, m_sOpen, {sel.begin, EndOfInserted(sel.begin, m_sOpen)});
}

// ---- Images --------------------------------------------------------------------------------

CImageHTCommand::CImageHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, Win::HICON hIcon)
    : CSimpleHTCommand(pApplication, sCaption, L"", L"", hIcon)
{
}

std::wstring CImageHTCommand::MakeRelativePath(const std::wstring& sDocument, const std::wstring& sPath)
{
    if (sDocument.empty() || Win::PathsEqual(sDocument, sPath))
        return sPath;
    // On Linux every path shares the root, as paths on one drive share it on Windows.
    return QM::SyntaxParser::MakeRelativePath(sDocument, sPath, true);
}

bool CImageHTCommand::BrowseImage()
{
    Win::SFileDialogOptions options;
    options.sFilter = L"Image Files (*.jpg;*.bmp;*.jpeg;*.gif;*.png)|*.jpg;*.bmp;*.jpeg;*.gif;*.png|All Files (*.*)|*.*||";
    options.sDefaultExt = L"jpg";
    const auto aChosen = Win::PickOpenFiles(options);
    if (!aChosen || aChosen->empty() || aChosen->front().empty())
        return false;
    std::wstring sPath = MakeRelativePath(ActiveDocumentPath(), aChosen->front());
    std::replace(sPath.begin(), sPath.end(), L'\\', L'/');
    m_sPath = sPath;
    return true;
}

std::wstring CImageHTCommand::ImageTag() const
{
    return L"<img src=\"" + EncodePathForMarkup(m_sPath) + L"\" alt=\"\" />";
}

void CImageHTCommand::InsertAtCaret(QM::Editor::IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 396, kHtmlToolbarSource);
    if (!BrowseImage())
        return;
    const CTextRange sel = HtmlEdit::Selection(pView);
    if (!HtmlEdit::CanEdit(pView, sel))
        return;
    const std::wstring sTag = ImageTag();
    const CTextPoint after = EndOfInserted(sel.begin, sTag);
    HtmlEdit::Replace(pView, {sel.begin, sel.begin}, sTag, {after, after});
}

void CImageHTCommand::WrapSelection(QM::Editor::IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), 446, kHtmlToolbarSource);
    if (!BrowseImage())
        return;
    const CTextRange sel = HtmlEdit::Selection(pView);
    if (!HtmlEdit::CanEdit(pView, sel))
        return;
    // A selected attribute value (from its equals sign) takes the path alone.
    const std::wstring sText = CCommentText(pView).Text(sel).starts_with(L"=\"")
                                   ? L"=\"" + EncodePathForMarkup(m_sPath) + L"\""
                                   : ImageTag();
    const CTextPoint after = EndOfInserted(sel.begin, sText);
    HtmlEdit::Replace(pView, sel, sText, {after, after});
}

// ---- Lists ---------------------------------------------------------------------------------

CListHTCommand::CListHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption,
                               const std::wstring& sListTag, const std::wstring& sItemTag, Win::HICON hIcon)
    : CHTCommandBase(pApplication, sCaption, hIcon), m_sListOpen(L"<" + sListTag + L">"),
      m_sListClose(L"</" + sListTag + L">"), m_sItemOpen(L"<" + sItemTag + L">"), m_sItemClose(L"</" + sItemTag + L">")
{
}

void CListHTCommand::Execute(int)
{
    MarkChosen();
    QM::Editor::IViewEdit* pView = ActiveView();
    if (!pView)
        return;
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), GetCommandName() == L"CSelectHTCommand" ? 359 : 305,
                         kHtmlToolbarSource);
    const CTextRange sel = HtmlEdit::Selection(pView);
    if (!HtmlEdit::CanEdit(pView, sel))
        return;
    if (sel.begin == sel.end)
        InsertEmpty(pView);
    else
        WrapLines(pView);
}

std::wstring CListHTCommand::GetIndent(const CCommentText& text, const CTextPoint& pt)
{
    const std::wstring sLine = text.Line(pt.y);
    int nWidth = 0;
    for (int x = 0; x < pt.x && x < int(sLine.size()); ++x)
        nWidth += sLine[std::size_t(x)] == L'\t' ? 4 : 1;
    return std::wstring(std::size_t(nWidth / 4), L'\t') + std::wstring(std::size_t(nWidth % 4), L' ');
}

void CListHTCommand::InsertEmpty(QM::Editor::IViewEdit* pView)
{
    const CTextPoint pt = HtmlEdit::Selection(pView).begin;
    const std::wstring sIndent = GetIndent(CCommentText(pView), pt);
    const std::wstring sFirst = m_sListOpen + L"\n" + sIndent + L"\t" + m_sItemOpen;
    const std::wstring sSecond = m_sItemClose + L"\n" + sIndent + m_sListClose;
    const CTextPoint caret = EndOfInserted(pt, sFirst);
    HtmlEdit::Replace(pView, {pt, pt}, sFirst + sSecond, {caret, caret});
}

void CListHTCommand::WrapLines(QM::Editor::IViewEdit* pView)
{
    const CCommentText text(pView);
    const CTextRange sel = HtmlEdit::Selection(pView);
    const std::wstring sIndent = GetIndent(text, sel.begin);
    const std::wstring sSelected = text.Text(sel);
    std::vector<std::wstring> aPieces;
    std::size_t nFrom = 0;
    for (std::size_t n = sSelected.find(L'\n'); n != std::wstring::npos; n = sSelected.find(L'\n', nFrom))
    {
        aPieces.push_back(sSelected.substr(nFrom, n - nFrom));
        nFrom = n + 1;
    }
    if (nFrom < sSelected.size())
        aPieces.push_back(sSelected.substr(nFrom));
    std::wstring sResult = m_sListOpen + L"\n";
    for (const std::wstring& sPiece : aPieces)
        sResult += sIndent + L"\t" + m_sItemOpen + sPiece + m_sItemClose + L"\n";
    sResult += sIndent + m_sListClose;
    HtmlEdit::Replace(pView, sel, sResult, {sel.begin, sel.begin});
}

CSelectHTCommand::CSelectHTCommand(QM::SDK::IApplication* pApplication, const std::wstring& sCaption, Win::HICON hIcon)
    : CListHTCommand(pApplication, sCaption, L"select", L"option", hIcon)
{
}

void CSelectHTCommand::InsertEmpty(QM::Editor::IViewEdit* pView)
{
    const CTextPoint pt = HtmlEdit::Selection(pView).begin;
    const std::wstring sFirst = L"<select name=\"";
    const CTextPoint caret = EndOfInserted(pt, sFirst);
    HtmlEdit::Replace(pView, {pt, pt}, sFirst + L"\"></select>", {caret, caret});
}

} // namespace QM::SyntaxParser
