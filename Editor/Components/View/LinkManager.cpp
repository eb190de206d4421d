#include "Editor/Components/View/LinkManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Win/Gui/DC.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::Editor
{
namespace
{

// One tip handler serves every view; it is registered once per process.
bool g_bTipHandlerRegistered = false;

void RegisterTipHandler(QM::SDK::IApplication* pApp)
{
    if (g_bTipHandlerRegistered || pApp == nullptr)
        return;
    try
    {
        QM::SDK::IToolTipManager* pManager = pApp->GetMainFrame()->GetToolTipManager();
        if (pManager == nullptr)
            return;
        pManager->AddHandler(std::make_shared<CLinkTTHandler>(pApp));
        g_bTipHandlerRegistered = true;
    }
    catch (const QM::Base::CException&)
    {
        // No frame or no tip manager yet: a later view tries again.
    }
}

} // namespace

CLinkManager::CLinkManager(IViewEdit* pView) : m_pView(pView)
{
    using namespace boost::placeholders;
    IDocBuffer* pDoc = pView->GetDocBuffer();
    pDoc->sigBeforeTextDelete.connect(boost::bind(&CLinkManager::OnDelete, this, _1, _2));
    pDoc->sigAfterTextInsert.connect(boost::bind(&CLinkManager::OnInsert, this, _1, _2));
    RegisterTipHandler(pView->GetApplication());
}

void CLinkManager::AddLink(const SLink& link)
{
    m_aLinks.push_back(link);
}

void CLinkManager::RemoveLink(int nLine)
{
    auto it = std::find_if(m_aLinks.begin(), m_aLinks.end(),
                           [nLine](const SLink& l) { return l.m_nLine == nLine; });
    if (it != m_aLinks.end())
        m_aLinks.erase(it);
}

void CLinkManager::Clear()
{
    m_aLinks.clear();
}

void CLinkManager::SetActive(int nLine)
{
    m_nActive = nLine;
}

int CLinkManager::OpenActive()
{
    int nCount = 0;
    // A copy: opening a document may add or remove links of this view.
    const std::vector<SLink> aLinks = m_aLinks;
    for (const SLink& link : aLinks)
    {
        if (link.m_nLine != m_nActive)
            continue;
        ++nCount;
        m_pView->GetApplication()->GetPathNavigator()->Navigate(link.m_target, 1);
    }
    return nCount;
}

int CLinkManager::GetActive()
{
    return m_nActive;
}

const SLink* CLinkManager::Find(int nLine) const
{
    for (const SLink& link : m_aLinks)
        if (link.m_nLine == nLine)
            return &link;
    return nullptr;
}

QM::SDK::CFileLink CLinkManager::GetTarget(int nLine)
{
    const SLink* pLink = Find(nLine);
    return pLink ? pLink->m_target : QM::SDK::CFileLink{};
}

bool CLinkManager::HasLink(int nLine)
{
    return Find(nLine) != nullptr;
}

bool CLinkManager::IsActive(int nLine)
{
    return nLine == m_nActive;
}

std::wstring CLinkManager::GetText(int nLine)
{
    const SLink* pLink = Find(nLine);
    return pLink ? pLink->m_sLabel : std::wstring();
}

std::wstring CLinkManager::GetDisplayText(int nLine, Win::CDC* pDC)
{
    const std::wstring sLabel = GetText(nLine);
    if (sLabel.empty())
        return sLabel;
    const Win::RECT rc = GetLinkRect(nLine);
    const int nWidth = rc.right - rc.left;
    if (pDC->GetTextExtent(sLabel).cx <= nWidth)
        return sLabel;
    const bool bStar = sLabel.find(L'*') != std::wstring::npos;
    const int nTargetLine = GetTarget(nLine).m_nLine;
    const int nDigits = nTargetLine == -1 ? 2 : static_cast<int>(std::to_wstring(nTargetLine).size());
    const int nChar = std::max(1, static_cast<int>(m_pView->GetCharSizeInfo()->GetDefaultCharSize().cx));
    // A narrow view leaves no room at all rather than a negative count.
    const int nKeep = std::max(0, (nWidth - 1) / nChar + (bStar ? 0 : 1) - nDigits - 6);
    std::wstring sText = sLabel.substr(0, std::min(sLabel.size(), static_cast<size_t>(nKeep))) + L"...";
    if (bStar)
        sText += L'*';
    if (nTargetLine != -1)
        sText += L"(" + std::to_wstring(nTargetLine + 1) + L")";
    return sText;
}

Win::RECT CLinkManager::GetLinkRect(int nLine)
{
    const Win::RECT area = m_pView->GetViewScreen()->GetTextScreen()->GetRect();
    const int nChar = m_pView->GetCharSizeInfo()->GetDefaultCharSize().cx;
    IDocBuffer* pDoc = m_pView->GetDocBuffer();
    std::wstring sLine;
    if (nLine >= 0 && nLine < pDoc->GetLinesCount())
    {
        CTextIterator from = pDoc->Begin();
        from.SetPos(0, nLine);
        CTextIterator to = from;
        to.SetPos(to.GetCurLineLength(), nLine);
        sLine = pDoc->GetText(from, to, L"\n");
    }
    const int nTabs = static_cast<int>(std::count(sLine.begin(), sLine.end(), L'\t'));
    // Each tab counts four characters, and a gap of four follows the text.
    const int nTextX = area.left + (static_cast<int>(sLine.size()) + 3 * nTabs + 4) * nChar;
    const int nMinX = static_cast<int>(std::min(static_cast<double>(nTextX), area.right * 0.6666));
    const int nLabelX = area.right - static_cast<int>(GetText(nLine).size()) * nChar - 4;
    return Win::RECT{std::max(nMinX, nLabelX) - 15, area.top, area.right, area.bottom};
}

void CLinkManager::OnDelete(const CTextIterator& from, const CTextIterator& to)
{
    const int nFirst = from.GetPos().y;
    const int nLast = to.GetPos().y;
    std::erase_if(m_aLinks, [&](const SLink& l) { return l.m_nLine >= nFirst && l.m_nLine <= nLast; });
    for (SLink& link : m_aLinks)
        if (link.m_nLine > nLast)
            link.m_nLine -= nLast - nFirst;
}

void CLinkManager::OnInsert(const CTextIterator& from, const CTextIterator& to)
{
    const int nLines = to.GetPos().y - from.GetPos().y;
    for (SLink& link : m_aLinks)
        if (link.m_nLine >= from.GetPos().y)
            link.m_nLine += nLines;
}

std::wstring CLinkTTHandler::TextOf(const QM::SDK::CFileLink& target)
{
    std::wstring sText = target.m_sPath;
    if (target.m_nLine != -1)
        sText += L"(" + std::to_wstring(target.m_nLine + 1) + L")";
    return sText;
}

void CLinkTTHandler::Release()
{
    delete this;
}

ILinkManager* CLinkTTHandler::ActiveLinks()
{
    return m_pApp->GetActiveViewEdit()->GetLinkManager();
}

bool CLinkTTHandler::CheckPosition(int x, int y)
{
    m_pt = Win::POINT{x, y};
    try
    {
        ILinkManager* pLinks = ActiveLinks();
        return pLinks != nullptr && pLinks->GetActive() != -1;
    }
    catch (...)
    {
        return false;
    }
}

std::wstring CLinkTTHandler::GetText()
{
    ILinkManager* pLinks = ActiveLinks();
    return TextOf(pLinks->GetTarget(pLinks->GetActive()));
}

CTextIterator CLinkTTHandler::GetTextPosition()
{
    throw QM::Base::CNotImplementedYetError(52, "Components\\View\\LinkManager\\LMTooltipHandler");
}

} // namespace QM::Editor
