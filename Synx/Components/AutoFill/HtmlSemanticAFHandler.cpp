#include "Synx/Components/AutoFill/HtmlSemanticAFHandler.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/viewcells/ViewCells.h"
#include "Synx/Components/AutoFill/AFViewEdit.h"
#include "Synx/Components/Semantic/VoidElements.h"

#include <cwctype>

namespace QM::SyntaxParser
{

using QM::Editor::CTextIterator;

namespace
{

// The lines above the caret's that the opening "<" is looked for in.
constexpr int kScannedLines = 5;

// The editor's word delimiters without the minus sign and the colon, which names may hold.
bool EndsName(wchar_t ch)
{
    static const std::wstring kEnds = L"+*/~`!@#$%^&()=|\\[]{};\"'<,>.? \t\n\r";
    return ch == 1 || kEnds.find(ch) != std::wstring::npos;
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return s;
}

} // namespace

CHtmlSemanticAFHandler::CHtmlSemanticAFHandler(ISynxDocument* pDocument, bool bHtml) : m_pDocument(pDocument)
{
    if (bHtml)
        m_voidElements = HtmlVoidElements();
}

std::wstring CHtmlSemanticAFHandler::OpenTagName(const std::wstring& sText)
{
    int nDepth = 0;
    std::size_t nOpen = std::wstring::npos;
    for (std::size_t i = sText.size(); i-- > 0;)
    {
        if (sText[i] == L'>')
            ++nDepth;
        else if (sText[i] == L'<')
        {
            if (nDepth == 0)
            {
                nOpen = i;
                break;
            }
            --nDepth;
        }
    }
    if (nOpen == std::wstring::npos)
        return {};
    std::size_t nStart = nOpen + 1;
    while (nStart < sText.size() && (sText[nStart] == L' ' || sText[nStart] == L'\t'))
        ++nStart;
    std::size_t nEnd = nStart;
    while (nEnd < sText.size() && !EndsName(sText[nEnd]))
        ++nEnd;
    return sText.substr(nStart, nEnd - nStart);
}

bool CHtmlSemanticAFHandler::OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret)
{
    if (ch != L'>')
        return false;
    try
    {
        const CTextIterator at = caret.GetDocPos();
        const QM::Base::CTextPoint pt = at.GetPos();
        const std::wstring sLanguage = m_pDocument->GetStructuresKeeper()->GetLanguageAt(pt.x, pt.y);
        if (sLanguage != L"XML" && sLanguage != L"HTML")
            return false;
        QM::Editor::IViewEdit* pView = AutoFill::StdViewEdit(m_pDocument);
        if (!pView)
            return false;
        CTextIterator end = at;
        if (pt != QM::Base::CTextPoint())
            --end;
        const CTextIterator start = AutoFill::DocPos(pView, 0, pt.y > kScannedLines ? pt.y - kScannedLines : 0);
        const std::wstring sText = pView->GetDocBuffer()->GetText(start, end, L"\n");
        if (sText.empty() || sText.back() == L'/')
            return false;
        const std::wstring sName = OpenTagName(sText);
        if (!sName.empty() && !m_voidElements.contains(Lower(sName)))
            AutoFill::OneUndoStep(pView,
                                  [&](QM::Editor::IURBase* pGroup)
                                  {
                                      AutoFill::AddInsert(pView, pGroup, at, L"</" + sName + L">");
                                      // The caret stays between the ">" and the closing tag.
                                      AutoFill::PutCaret(pView, AutoFill::DocPos(pView, pt.x, pt.y));
                                  });
        return true;
    }
    catch (...)
    {
        // The closing tag is an extra: typing goes on as it was.
        return false;
    }
}

} // namespace QM::SyntaxParser
