#include "Editor/Components/Editor/FontPreview.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Gui/DC.h"

namespace QM::Editor
{

void CPreviewArea::OnPaint()
{
    Win::CPaintDC dc(this);
    Paint(dc);
}

void CPreviewArea::Paint(Win::CDC& dc)
{
    Win::RECT rc = GetClientRect();
    dc.FillSolidRect(&rc, Win::RGB(255, 255, 255));
    Win::CFont* pOld = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
    dc.SetBkMode(Win::TRANSPARENT);
    dc.DrawText(kSample, &rc, Win::DT_CENTER | Win::DT_VCENTER | Win::DT_SINGLELINE);
    if (pOld)
        dc.SelectObject(pOld);
}

CFontPreview::CFontPreview(QM::SDK::IPreferenceVariable* pFace, QM::SDK::IPreferenceVariable* pSize,
                           QM::SDK::IPreferenceVariable* pBold, QM::SDK::IPreferenceVariable* pItalic,
                           QM::SDK::IPreferenceVariable* pStrike, QM::SDK::IPreferenceVariable* pUnderline,
                           const Win::RECT& rc)
    : m_aVars{pFace, pSize, pBold, pItalic, pStrike, pUnderline}, m_rc(rc)
{
    // The sample follows the page's controls, not the confirmed values.
    for (QM::SDK::IPreferenceVariable* pVar : m_aVars)
        m_aConnections.emplace_back(
            pVar->m_sigEditChanged.connect([this](QM::SDK::IPreferenceVariable*) { BuildFont(); }));
}

CFontPreview::~CFontPreview()
{
    m_aConnections.clear();
    m_area.SetPreviewFont(nullptr);
    m_area.DestroyWindow();
    m_nValid = 100;
}

int CFontPreview::Create(Win::CWnd* pParent, int)
{
    m_area.SetPreviewFont(nullptr);
    // The page makes its controls each time it is shown; a box left from last time goes first.
    if (m_area.IsWindow())
        m_area.DestroyWindow();
    if (!m_area.Create(pParent, 0, m_rc, Win::WS_CHILD | Win::WS_VISIBLE))
        return 0;
    BuildFont();
    return 1;
}

void CFontPreview::Release()
{
    delete this;
}

void CFontPreview::BuildFont()
{
    Win::LOGFONTW lf{};
    // At most 31 characters of the face name fit the font record.
    Win::SetFaceName(lf, m_aVars[0]->GetString(true));
    Win::CDC screen;
    lf.lfHeight = -Win::MulDiv(m_aVars[1]->GetInt(true), screen.GetDeviceCaps(Win::LOGPIXELSY), 72);
    lf.lfWeight = m_aVars[2]->GetInt(true) ? 700 : 400;
    lf.lfItalic = static_cast<Win::BYTE>(m_aVars[3]->GetInt(true));
    lf.lfStrikeOut = static_cast<Win::BYTE>(m_aVars[4]->GetInt(true));
    lf.lfUnderline = static_cast<Win::BYTE>(m_aVars[5]->GetInt(true));
    auto pFont = std::make_unique<Win::CFont>();
    pFont->CreateFontIndirect(&lf);
    m_logFont = lf;
    // The area switches to the new font before the old one goes.
    m_area.SetPreviewFont(pFont.get());
    m_pFont = std::move(pFont);
    if (m_area.IsWindow())
    {
        m_area.Invalidate(true);
        m_area.UpdateWindow();
    }
}

} // namespace QM::Editor
