#include "Quillmere/Components/ToolTip/Handlers/CSSTooltipHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/PagePeek/IClassFinder.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/navigator/PathNavigator.h"
#include "Quillmere/Components/ToolTip/Handlers/HoverPoint.h"
#include "Win/File.h"

#include <algorithm>

namespace QM::SDK
{

namespace
{

// The editor's word delimiters; "-" belongs to class names all the same.
bool IsWordChar(wchar_t ch)
{
    static const std::wstring s_sDelimiters = L" \t\n\r\"`,@+-*/~!#$%^&()=|\\[]{}:;'<>.?";
    return ch == L'-' || (ch != 1 && s_sDelimiters.find(ch) == std::wstring::npos);
}

wchar_t CharAt(const QM::Editor::CTextIterator& it)
{
    return (*it).ch;
}

} // namespace

CCSSTTHandler::CCSSTTHandler(IToolTipManager* pManager, IApplication* pApp) : m_pManager(pManager), m_pApp(pApp)
{
    pManager->AddHandler(std::shared_ptr<IToolTipHandelr>(this));
}

QM::Editor::CTextIterator CCSSTTHandler::GetTextPosition()
{
    throw QM::Base::CNotImplementedYetError(118, "Components\\ToolTip\\Handlers\\CSSTooltipHandler");
}

std::wstring CCSSTTHandler::MakeText(const std::wstring& sPlain)
{
    std::wstring sText = QM::Base::EscapeHtml(QM::Base::CutToTenLines(sPlain));
    // The headings were marked with control characters, which no rule text holds.
    QM::Base::ReplaceAll(sText, L"\x01", L"<b>");
    QM::Base::ReplaceAll(sText, L"\x02", L"</b>");
    QM::Base::ReplaceAll(sText, L"\n", L"<br>");
    QM::Base::ReplaceAll(sText, L"\t", L"   ");
    return sText;
}

bool CCSSTTHandler::CheckPosition(int x, int y)
{
    try
    {
        QM::Editor::IViewEdit* pView = m_pApp->FindActiveViewEdit();
        if (!pView)
            return false;
        const auto pos = DocPosAtPoint(pView, x, y, false);
        if (!pos)
            return false;
        QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
        QM::Editor::CTextIterator from = *pos;
        QM::Editor::CTextIterator to = *pos;
        const QM::Editor::CTextIterator begin = pBuffer->Begin();
        const QM::Editor::CTextIterator end = pBuffer->End();
        while (from != begin)
        {
            QM::Editor::CTextIterator before = from;
            --before;
            if (!IsWordChar(CharAt(before)))
                break;
            from = before;
        }
        while (to != end && IsWordChar(CharAt(to)))
            ++to;
        m_sWord = pBuffer->GetText(from, to, L"\n");

        auto pBrowser = std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(
            m_pApp->GetComponent(L"IWebBrowserComponent"));
        QM::PagePeek::IClassFinder* pFinder = pBrowser ? pBrowser->GetClassFinder() : nullptr;
        if (!pFinder || m_sWord.empty())
            return false;
        pFinder->Find(pView->GetDocument(), m_sWord);
        const int nCount = pFinder->GetResultCount();
        std::wstring sPlain;
        for (int i = 0; i < nCount; ++i)
        {
            QM::PagePeek::SClassResultPosition found;
            m_sPath = pFinder->GetResult(i, &found);
            const QM::Base::CTextPoint ptLine(found.m_nEndColumn, found.m_nEndLine);
            if (!Win::FileExists(m_sPath) || GetFileExtension(m_sPath).empty())
                continue;
            IStandartDocument* pDocument = nullptr;
            try
            {
                pDocument = m_pApp->GetDocManager()->FindStandartDocument(m_sPath);
            }
            catch (const QM::Base::CException&)
            {
            }
            if (!pDocument)
                continue;
            QM::Editor::IDocBuffer* pRules = pDocument->GetController()->GetDocBuffer();
            QM::Editor::CTextIterator ruleStart = pRules->Begin();
            if (ptLine.y < 0 || ptLine.y >= pRules->GetLinesCount())
                continue;
            ruleStart.SetPos(0, ptLine.y);
            QM::Editor::CTextIterator ruleEnd = ruleStart;
            const QM::Editor::CTextIterator rulesEnd = pRules->End();
            while (ruleEnd != rulesEnd && CharAt(ruleEnd) != L'}')
                ++ruleEnd;
            if (ruleEnd != rulesEnd)
                ++ruleEnd;
            sPlain += L"\x01" + pDocument->GetPathName() + L", " + std::to_wstring(ptLine.y) + L":\x02\n" +
                      pRules->GetText(ruleStart, ruleEnd, L"\n") + L"\n";
        }
        // Nothing to show answers "not found", so the colour and image tips still get their turn.
        m_sText = sPlain.empty() ? std::wstring() : MakeText(sPlain);
        return !m_sText.empty();
    }
    catch (...)
    {
        return false;
    }
}

} // namespace QM::SDK
