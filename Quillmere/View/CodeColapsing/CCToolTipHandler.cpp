#include "Quillmere/View/CodeColapsing/CCToolTipHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICodeColapsingManager.h"

#include <algorithm>

namespace
{

void ReplaceAll(std::wstring& s, const std::wstring& sFrom, const std::wstring& sTo)
{
    for (size_t nPos = s.find(sFrom); nPos != std::wstring::npos; nPos = s.find(sFrom, nPos + sTo.size()))
        s.replace(nPos, sFrom.size(), sTo);
}

} // namespace

CCCToolTipHandler::CCCToolTipHandler(QM::SDK::ICodeColapsingManager* pManager, QM::SDK::IApplication* pApp)
    : m_pManager(pManager), m_pApp(pApp)
{
}

CCCToolTipHandler::~CCCToolTipHandler()
{
    m_nValid = 100;
}

QM::Editor::CTextIterator CCCToolTipHandler::GetTextPosition()
{
    if (!m_pPos)
        throw QM::Base::CWorkError(L"no position checked yet", __LINE__, __FILE__);
    return *m_pPos;
}

std::wstring CCCToolTipHandler::MakeText(const std::wstring& sBlockText)
{
    std::wstring sText = sBlockText;
    if (std::count(sText.begin(), sText.end(), L'\n') > 10)
    {
        size_t nCut = 0;
        for (int i = 0; i < 10; ++i)
            nCut = sText.find(L'\n', nCut) + 1;
        sText = sText.substr(0, nCut) + L"\n...\n" + sText.substr(sText.rfind(L'\n'));
    }
    ReplaceAll(sText, L"&", L"&amp;");
    ReplaceAll(sText, L"<", L"&lt;");
    ReplaceAll(sText, L">", L"&gt;");
    ReplaceAll(sText, L"\n", L"<br>");
    return sText;
}

bool CCCToolTipHandler::CheckPosition(int x, int y)
{
    try
    {
        QM::Editor::IViewEdit* pView = m_pManager->GetViewEdit();
        if (!pView || !m_pApp || m_pApp->GetActiveViewEdit() != pView)
            return false;
        QM::Editor::IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
        QM::Editor::IViewBuffer* pBuffer = pView->GetViewBuffer();
        const Win::POINT pt = pVisible->ClientToText(x, y);
        QM::Editor::CViewTextIterator it = pBuffer->Begin();
        it.SetPosByPoint(pt.x, pt.y, false, false);
        m_pPos = std::make_unique<QM::Editor::CTextIterator>(it.GetDocPos());
        const QM::Editor::SViewCharData& cell = *it;
        if (cell.ch != 1)
            return false;
        const Win::POINT corner = pVisible->TextToClient(cell.rc.left, cell.rc.top);
        m_ptScreen = pView->GetWnd()->ClientToScreen(corner);
        ++*m_pPos;
        QM::SDK::CccBlock block;
        if (!m_pManager->GetCollapsedBlockAt(m_pPos->GetPos().x, m_pPos->GetPos().y, block))
            return false;
        QM::Editor::IDocBuffer* pDoc = pView->GetDocBuffer();
        QM::Editor::CTextIterator from = pDoc->Begin();
        QM::Editor::CTextIterator to = pDoc->Begin();
        from.SetPos(block.nStartX, block.nStartY);
        to.SetPos(block.nEndX, block.nEndY);
        m_sText = MakeText(pDoc->GetText(from, to, L"\n"));
        return true;
    }
    catch (...)
    {
        return false;
    }
}
