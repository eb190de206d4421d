#include "Synx/Components/SynxDocument/CodeFormater.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/ViewCells.h"
#include "Synx/Components/SynxDocument/LineEditWriter.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;


QM::Editor::IViewEdit* CCodeFormater::ActiveViewEdit()
{
    QM::SDK::IApplication* pApplication = m_pApplication;
    if (!pApplication)
        throw QM::SDK::CNoSuchActiveViewEditException();
    return pApplication->GetActiveViewEdit();
}

void CCodeFormater::Format(int nFlag)
{
    QM::Editor::IViewEdit* pView = nullptr;
    try
    {
        pView = ActiveViewEdit();
    }
    catch (const QM::Base::CWorkError&)
    {
        return;
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
        return;
    }
    if (!pView)
        return;
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    const CTextPoint begin;
    const CTextPoint end = pBuffer->End().GetPos();
    const std::wstring sOld = BufferText(pBuffer, begin, end);
    std::wstring sText = sOld;
    for (const auto& pHandler : m_aHandlers)
    {
        pHandler->Prepare(begin.x, begin.y, end.x, end.y, sText);
        if (pHandler->IsApplicable(begin.x, begin.y, end.x, end.y) || m_aHandlers.size() == 1)
            pHandler->Format(sText, nFlag);
    }
    const QM::Editor::SDocRange sel = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    // The old selection, clamped to the new text.
    WriteLineEdits(pView, begin, sOld, sText, sel.begin.GetPos(), sel.end.GetPos());
}

void CCodeFormater::FormatRange(int x1, int y1, int x2, int y2, int nFlag)
{
    QM::Editor::IViewEdit* pView = ActiveViewEdit();
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    const QM::Editor::SDocRange sel = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
    CTextPoint start = sel.begin.GetPos();
    CTextPoint end = sel.end.GetPos();
    if (end < start)
        std::swap(start, end);
    const CTextPoint bufferEnd = pBuffer->End().GetPos();
    // Whole lines, from the line break that ends the line above.
    if (start.y > 0)
    {
        start = CTextPoint(BufferLineLength(pBuffer, start.y - 1), start.y - 1);
    }
    else
        start = CTextPoint();
    if (end.y < bufferEnd.y)
        end = CTextPoint(0, end.y + 1);
    else
        end = bufferEnd;
    std::wstring sText = BufferText(pBuffer, start, end);
    const std::wstring sOld = sText;
    int nTabs = 0;
    if (start.y > 0 || start.x > 0)
    {
        const std::wstring sLine = BufferText(pBuffer, CTextPoint(0, start.y), start);
        while (nTabs < static_cast<int>(sLine.size()) && sLine[nTabs] == L'\t')
            ++nTabs;
    }
    for (const auto& pHandler : m_aHandlers)
    {
        pHandler->Prepare(x1, y1, x2, y2, sText);
        if (pHandler->IsApplicable(x1, y1, x2, y2))
            pHandler->FormatRange(x1, y1, x2, y2, sText, nTabs, nFlag);
    }
    const CTextPoint newEnd = [&]
    {
        int nBreaks = 0;
        std::size_t nLast = 0;
        for (std::size_t i = 0; i < sText.size(); ++i)
            if (sText[i] == L'\n')
                ++nBreaks, nLast = i + 1;
        const int nLastLength = static_cast<int>(sText.size() - nLast);
        return nBreaks ? CTextPoint(nLastLength, start.y + nBreaks) : CTextPoint(start.x + nLastLength, start.y);
    }();
    WriteLineEdits(pView, start, sOld, sText, start, newEnd);
}

void CCodeFormater::AddHandler(std::unique_ptr<ICodeFormaterHandler> pHandler)
{
    if (pHandler)
        m_aHandlers.push_back(std::move(pHandler));
}

} // namespace QM::SyntaxParser
