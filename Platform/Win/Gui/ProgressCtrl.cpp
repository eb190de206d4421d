#include "Win/Gui/ProgressCtrl.h"

#include "Win/Gui/DialogPrivate.h"

#include <QProgressBar>

namespace Win
{

bool CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateControl(pParent, nID, rect, dwStyle, {});
}

QWidget* CProgressCtrl::CreateWidget(QWidget* pParent)
{
    auto* pBar = new QProgressBar(pParent);
    pBar->setTextVisible(false);
    pBar->setFocusPolicy(Qt::NoFocus);
    if (IsBusy())
        pBar->setRange(0, 0);
    else
    {
        pBar->setRange(m_nLower, m_nUpper);
        pBar->setValue(m_nPos);
    }
    return pBar;
}

void CProgressCtrl::Show()
{
    if (auto* pBar = qobject_cast<QProgressBar*>(GetWidget()))
    {
        // The toolkit's busy bar is its range 0..0.
        if (IsBusy())
            pBar->setRange(0, 0);
        else
        {
            pBar->setRange(m_nLower, m_nUpper);
            pBar->setValue(m_nPos);
        }
    }
}

void CProgressCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_nPos = std::clamp(m_nPos, std::min(nLower, nUpper), std::max(nLower, nUpper));
    Show();
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    nLower = m_nLower;
    nUpper = m_nUpper;
}

int CProgressCtrl::SetPos(int nPos)
{
    const int nOld = m_nPos;
    m_nPos = std::clamp(nPos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
    if (m_nPos != nOld)
        Show();
    return nOld;
}

int CProgressCtrl::StepIt()
{
    const int nOld = m_nPos;
    long long nNext = (long long)m_nPos + m_nStep;
    if (nNext > m_nUpper)
        nNext = m_nLower + (nNext - m_nUpper);
    m_nPos = int(std::clamp<long long>(nNext, m_nLower, m_nUpper));
    Show();
    return nOld;
}

} // namespace Win
