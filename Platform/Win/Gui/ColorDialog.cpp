#include "Win/Gui/ColorDialog.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Responder.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

namespace Win
{

namespace
{

constexpr int kHslMax = 240;
// The hue a grey gets when it has none of its own (the system chooser's).
constexpr int kGreyHue = 160;
constexpr int kSpectrumLum = 120;

int Clamp(int n, int nMax)
{
    return std::clamp(n, 0, nMax);
}

// Hue (0 to 239) across and saturation (240 down to 0) down a client area of cx by cy.
SHsl SpectrumAt(int x, int y, int cx, int cy, int nLum)
{
    SHsl hsl;
    hsl.nHue = cx > 1 ? Clamp(x, cx - 1) * (kHslMax - 1) / (cx - 1) : 0;
    hsl.nSat = cy > 1 ? kHslMax - Clamp(y, cy - 1) * kHslMax / (cy - 1) : kHslMax;
    hsl.nLum = nLum;
    return hsl;
}

// Luminosity 240 at the top down to 0 at the bottom of a bar cy high.
int LumAt(int y, int cy)
{
    return cy > 1 ? kHslMax - Clamp(y, cy - 1) * kHslMax / (cy - 1) : 0;
}

int LumToY(int nLum, int cy)
{
    return cy > 1 ? (kHslMax - nLum) * (cy - 1) / kHslMax : 0;
}

double HueToChannel(double m1, double m2, double h)
{
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    if (6 * h < 1)
        return m1 + (m2 - m1) * 6 * h;
    if (2 * h < 1)
        return m2;
    if (3 * h < 2)
        return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

BYTE ToByte(double v)
{
    // Halves round up, whatever the last bit of the sums before.
    return BYTE(std::clamp(int(std::lround(v * 255 + 1e-9)), 0, 255));
}

} // namespace

SHsl HslFromColor(COLORREF cr)
{
    const double r = GetRValue(cr) / 255.0;
    const double g = GetGValue(cr) / 255.0;
    const double b = GetBValue(cr) / 255.0;
    const double dMax = std::max({r, g, b});
    const double dMin = std::min({r, g, b});
    const double l = (dMax + dMin) / 2;
    SHsl hsl;
    hsl.nLum = int(std::lround(l * kHslMax));
    if (dMax == dMin)
    {
        hsl.nHue = kGreyHue;
        return hsl;
    }
    const double d = dMax - dMin;
    const double s = l <= 0.5 ? d / (dMax + dMin) : d / (2 - dMax - dMin);
    double h = 0;
    if (dMax == r)
        h = (g - b) / d;
    else if (dMax == g)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h /= 6;
    if (h < 0)
        h += 1;
    hsl.nHue = int(std::lround(h * kHslMax)) % kHslMax;
    hsl.nSat = int(std::lround(s * kHslMax));
    return hsl;
}

COLORREF ColorFromHsl(const SHsl& hsl)
{
    const double h = double(hsl.nHue % kHslMax) / kHslMax;
    const double s = double(Clamp(hsl.nSat, kHslMax)) / kHslMax;
    const double l = double(Clamp(hsl.nLum, kHslMax)) / kHslMax;
    if (s == 0)
        return RGB(ToByte(l), ToByte(l), ToByte(l));
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    return RGB(ToByte(HueToChannel(m1, m2, h + 1.0 / 3)), ToByte(HueToChannel(m1, m2, h)),
               ToByte(HueToChannel(m1, m2, h - 1.0 / 3)));
}

// The chooser's three drawn parts. Each asks the dialog for the colour it shows and tells it
// what the mouse picked.

class CColorSampleWnd : public CWnd
{
public:
    explicit CColorSampleWnd(const CColorDialog& dialog) : m_dialog(dialog) {}

protected:
    bool OnEraseBkgnd(CDC*) override { return true; }
    void OnPaint() override
    {
        CPaintDC dc(this);
        const RECT rc = GetClientRect();
        dc.FillSolidRect(rc, RGB(0, 0, 0));
        dc.FillSolidRect(rc.left + 1, rc.top + 1, rc.right - rc.left - 2, rc.bottom - rc.top - 2,
                         m_dialog.GetColor());
    }

private:
    const CColorDialog& m_dialog;
};

// A part the mouse picks in: a press captures the mouse, and every move with the button held
// picks again until the release.
class CColorPickArea : public CWnd
{
protected:
    virtual void PickAt(POINT pt) = 0;
    bool OnEraseBkgnd(CDC*) override { return true; }
    void OnLButtonDown(UINT, POINT pt) override
    {
        SetCapture();
        PickAt(pt);
    }
    void OnMouseMove(UINT nFlags, POINT pt) override
    {
        if ((nFlags & MK_LBUTTON) && GetCapture() == this)
            PickAt(pt);
    }
    void OnLButtonUp(UINT, POINT) override
    {
        if (GetCapture() == this)
            ReleaseCapture();
    }
};

class CColorSpectrumWnd : public CColorPickArea
{
public:
    explicit CColorSpectrumWnd(CColorDialog& dialog) : m_dialog(dialog) {}

protected:
    void PickAt(POINT pt) override
    {
        const RECT rc = GetClientRect();
        m_dialog.SetHsl(SpectrumAt(pt.x, pt.y, rc.right, rc.bottom, m_dialog.m_hsl.nLum));
    }

    void OnPaint() override
    {
        CPaintDC dc(this);
        const RECT rc = GetClientRect();
        const int cx = rc.right;
        const int cy = rc.bottom;
        if (cx <= 0 || cy <= 0)
            return;
        // The hues and saturations never change: drawn once per size.
        if (m_spectrum.width() != cx || m_spectrum.height() != cy)
        {
            m_spectrum = QImage(cx, cy, QImage::Format_RGB32);
            for (int y = 0; y < cy; ++y)
            {
                auto* pLine = reinterpret_cast<QRgb*>(m_spectrum.scanLine(y));
                for (int x = 0; x < cx; ++x)
                {
                    const COLORREF cr = ColorFromHsl(SpectrumAt(x, y, cx, cy, kSpectrumLum));
                    pLine[x] = qRgb(GetRValue(cr), GetGValue(cr), GetBValue(cr));
                }
            }
        }
        QImage image = m_spectrum;
        {
            // The cross over the hue and saturation shown.
            QPainter painter(&image);
            const SHsl& hsl = m_dialog.m_hsl;
            const int x = hsl.nHue * (cx - 1) / (kHslMax - 1);
            const int y = (kHslMax - hsl.nSat) * (cy - 1) / kHslMax;
            painter.setPen(QPen(Qt::black, 2));
            painter.drawLine(x - 9, y, x - 3, y);
            painter.drawLine(x + 3, y, x + 9, y);
            painter.drawLine(x, y - 9, x, y - 3);
            painter.drawLine(x, y + 3, x, y + 9);
        }
        dc.DrawImage(0, 0, image);
    }

private:
    CColorDialog& m_dialog;
    QImage m_spectrum;
};

// The bar (its left part) of every luminosity of the hue and saturation shown, and the arrow
// at the luminosity shown beside it.
class CColorLuminosityWnd : public CColorPickArea
{
public:
    static constexpr int kBarWidth = 12;

    explicit CColorLuminosityWnd(CColorDialog& dialog) : m_dialog(dialog) {}

protected:
    void PickAt(POINT pt) override
    {
        SHsl hsl = m_dialog.m_hsl;
        hsl.nLum = LumAt(pt.y, GetClientRect().bottom);
        m_dialog.SetHsl(hsl);
    }

    void OnPaint() override
    {
        CPaintDC dc(this);
        const RECT rc = GetClientRect();
        if (rc.right <= 0 || rc.bottom <= 0)
            return;
        QImage image(rc.right, rc.bottom, QImage::Format_RGB32);
        image.fill(GetWidget()->palette().window().color());
        SHsl hsl = m_dialog.m_hsl;
        const int cxBar = std::min<int>(kBarWidth, rc.right);
        for (int y = 0; y < rc.bottom; ++y)
        {
            hsl.nLum = LumAt(y, rc.bottom);
            const COLORREF cr = ColorFromHsl(hsl);
            auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(pLine, pLine + cxBar, qRgb(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
        }
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            const int y = LumToY(m_dialog.m_hsl.nLum, rc.bottom);
            const int x = cxBar + 1;
            painter.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 6, y - 5), QPoint(x + 6, y + 5)}));
        }
        dc.DrawImage(0, 0, image);
    }

private:
    CColorDialog& m_dialog;
};

// CColorDialog --------------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF crInitial, CWnd* pParent, const std::wstring& sCaption, int cx, int cy)
    : CDialog(sCaption, cx, cy, pParent)
    , m_crInitial(crInitial & 0x00FFFFFF)
    , m_crColor(m_crInitial)
    , m_hsl(HslFromColor(m_crInitial))
{
}

bool CColorDialog::OnInitDialog()
{
    auto pSpectrum = std::make_unique<CColorSpectrumWnd>(*this);
    if (pSpectrum->Create(this, kColorSpectrum, DluToPixelsRect(5, 4, 168, 208)))
        KeepControl(std::move(pSpectrum));
    // The bar's own width, with the arrow's room beside it.
    RECT rcBar = DluToPixelsRect(183, 4, 8, 208);
    rcBar.right = rcBar.left + CColorLuminosityWnd::kBarWidth + 9;
    auto pBar = std::make_unique<CColorLuminosityWnd>(*this);
    if (pBar->Create(this, kColorLuminosityBar, rcBar))
        KeepControl(std::move(pBar));

    struct SField
    {
        const wchar_t* szLabel;
        UINT nLabelId;
        UINT nFieldId;
    };
    const auto addGroup = [this](const wchar_t* szCaption, int y, const SField (&aFields)[3])
    {
        AddButton(IDC_STATIC, szCaption, DluToPixelsRect(202, y, 60, 60), BS_GROUPBOX);
        for (int i = 0; i < 3; ++i)
        {
            const int yRow = y + 12 + 14 * i;
            AddStatic(aFields[i].szLabel, DluToPixelsRect(205, yRow + 2, 26, 9), SS_RIGHT, aFields[i].nLabelId);
            if (CEdit* pEdit = AddEdit(aFields[i].nFieldId, DluToPixelsRect(233, yRow, 24, 12), ES_NUMBER))
                pEdit->SetLimitText(3);
        }
    };
    addGroup(L"RGB", 4,
             {{L"&Red:", 726, kColorRedField}, {L"&Green:", 727, kColorGreenField}, {L"Bl&ue:", 728, kColorBlueField}});
    addGroup(L"HSL", 70,
             {{L"Hu&e:", 723, kColorHueField}, {L"&Sat:", 724, kColorSatField}, {L"&Lum:", 725, kColorLumField}});

    auto pSample = std::make_unique<CColorSampleWnd>(*this);
    if (pSample->Create(this, kColorSample, DluToPixelsRect(208, 180, 48, 26)))
        KeepControl(std::move(pSample));

    AddButton(IDOK, L"&OK", DluToPixelsRect(170, 220, 44, 14), BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, L"&Cancel", DluToPixelsRect(220, 220, 44, 14));

    ShowColor(m_crColor, m_hsl, 0);
    return true;
}

void CColorDialog::SetColor(COLORREF cr)
{
    SetRGB(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}

void CColorDialog::GetRGB(UINT& nRed, UINT& nGreen, UINT& nBlue) const
{
    nRed = UINT(GetDlgItemInt(kColorRedField, nullptr, false));
    nGreen = UINT(GetDlgItemInt(kColorGreenField, nullptr, false));
    nBlue = UINT(GetDlgItemInt(kColorBlueField, nullptr, false));
}

void CColorDialog::SetRGB(UINT nRed, UINT nGreen, UINT nBlue)
{
    ShowRgb(nRed, nGreen, nBlue, 0);
}

void CColorDialog::ShowRgb(UINT nRed, UINT nGreen, UINT nBlue, UINT nTypedField)
{
    const COLORREF cr = RGB(BYTE(std::min(nRed, 255u)), BYTE(std::min(nGreen, 255u)), BYTE(std::min(nBlue, 255u)));
    SHsl hsl = HslFromColor(cr);
    if (hsl.nSat == 0)
        hsl.nHue = m_hsl.nHue; // a grey keeps the hue the spectrum shows
    ShowColor(cr, hsl, nTypedField);
}

void CColorDialog::SetHsl(const SHsl& hsl)
{
    ShowColor(ColorFromHsl(hsl), hsl, 0);
}

void CColorDialog::ShowColor(COLORREF cr, const SHsl& hsl, UINT nTypedField)
{
    m_crColor = cr;
    m_hsl = hsl;
    const std::pair<UINT, int> aFields[] = {
        {kColorRedField, GetRValue(cr)}, {kColorGreenField, GetGValue(cr)}, {kColorBlueField, GetBValue(cr)},
        {kColorHueField, hsl.nHue},      {kColorSatField, hsl.nSat},        {kColorLumField, hsl.nLum}};
    m_bWriting = true;
    for (const auto& [nId, nValue] : aFields)
        if (nId != nTypedField && GetDlgItemText(nId) != std::to_wstring(nValue))
            SetDlgItemInt(nId, nValue);
    m_bWriting = false;
    RepaintChooser();
    OnColorChange();
}

void CColorDialog::RepaintChooser()
{
    for (UINT nId : {kColorSpectrum, kColorLuminosityBar, kColorSample})
        if (CWnd* pPart = GetDlgItem(nId))
            pPart->Invalidate(false);
}

bool CColorDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    if (HIWORD(wParam) != EN_CHANGE || nId < kColorHueField || nId > kColorBlueField)
        return CDialog::OnCommand(wParam, lParam);
    if (m_bWriting)
        return true;
    // The user typed into a field: the colour follows it; a number past the field's largest is
    // the largest.
    const int nMax = nId == kColorHueField ? kHslMax - 1 : nId <= kColorLumField ? kHslMax : 255;
    UINT nTyped = nId;
    if (GetDlgItemInt(nId, nullptr, false) > nMax)
        nTyped = 0;
    const auto read = [this](UINT nField, int nFieldMax)
    { return std::min(GetDlgItemInt(nField, nullptr, false), nFieldMax); };
    if (nId >= kColorRedField)
        ShowRgb(UINT(read(kColorRedField, 255)), UINT(read(kColorGreenField, 255)), UINT(read(kColorBlueField, 255)),
                nTyped);
    else
    {
        const SHsl hsl{read(kColorHueField, kHslMax - 1), read(kColorSatField, kHslMax), read(kColorLumField, kHslMax)};
        ShowColor(ColorFromHsl(hsl), hsl, nTyped);
    }
    return true;
}

void CColorDialog::FillRequest(SDialogRequest& request)
{
    request.eKind = EDialogKind::Color;
    request.crInitial = m_crInitial;
}

void CColorDialog::TakeAnswer(const SDialogAnswer& answer)
{
    if (answer.nResult == IDOK)
        SetColor(answer.crColor & 0x00FFFFFF);
}

std::optional<COLORREF> PickColor(CWnd* pOwner, COLORREF crInitial)
{
    CColorDialog dialog(crInitial, pOwner, L"Color", DluToPixelsX(268), DluToPixelsY(240));
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.GetColor();
}

} // namespace Win
