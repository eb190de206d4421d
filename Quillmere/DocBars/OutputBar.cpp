#include "Quillmere/DocBars/OutputBar.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

#include <cstdio>
#include <ctime>

COutputBar::COutputBar(QM::SDK::IMainFrame* pMainFrame, std::unique_ptr<IOutputBarExtension> pExtension)
    : m_pMainFrame(pMainFrame), m_pExtension(std::move(pExtension))
{
    QM_CHECK_ALIVE(pMainFrame);
    pMainFrame->sigFillCtxMenu.connect(
        boost::bind(&COutputBar::FillContextMenu, this, boost::placeholders::_1));
    m_pOutput = pMainFrame->CreateOutputWindow();
    m_pBar = pMainFrame->GetDocBarManager()->CreateBar(L"Output", m_pOutput, 1, kReserved);
    if (m_pExtension)
        m_pExtension->Init(m_pOutput);
    if (m_pBar)
        m_pBar->sigContextMenu.connect(
            boost::bind(&COutputBar::ShowContextMenu, this, boost::placeholders::_1));
}

COutputBar::~COutputBar()
{
    m_pExtension.reset();
    QM::Base::SafeRelease(m_pOutput);
}

void COutputBar::FillContextMenu(QM::SDK::IContextMenuManager* pManager)
{
    m_pContextMenu = pManager->CreateContextMenu(0);
    if (m_pExtension)
        m_pExtension->FillContextMenu(m_pContextMenu);
}

void COutputBar::ShowContextMenu(Win::POINT)
{
    // The menu opens at the mouse, wherever the request says it came from.
    if (!QM::Base::IsAlive(m_pContextMenu))
        return;
    const Win::POINT pt = Win::GetCursorPos();
    m_pContextMenu->Show(pt.x, pt.y, -1, -1);
}

std::wstring COutputBar::WithTime(const std::wstring& sText, int nHour, int nMinute, int nSecond)
{
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%02d:%02d:%02d", nHour, nMinute, nSecond);
    return sText + L"    TIME - " + buf;
}

void COutputBar::AddLineWithTime(const std::wstring& sText, int nKind)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    AddLine(WithTime(sText, local.tm_hour, local.tm_min, local.tm_sec), nKind);
}

void COutputBar::AddLine(const std::wstring& sText, int nKind)
{
    if (QM::Base::IsAlive(m_pOutput))
        m_pOutput->AddLineAsync(sText, nKind);
}

void COutputBar::AddLines(std::vector<std::wstring> aLines, int nKind)
{
    if (QM::Base::IsAlive(m_pOutput))
        m_pOutput->AddLinesAsync(std::move(aLines), nKind);
}
