#pragma once
// The colour chooser (the common colour dialog, its custom-colour part open): the spectrum of
// hues and saturations, the luminosity bar, the sample, and the red, green, blue, hue,
// saturation and luminosity fields, under the control numbers the system's chooser gives
// them. A dialog of the program derives from CColorDialog to add controls of its own around
// the chooser (as a template of its own does on Windows) and hears of every colour change
// through OnColorChange. DoModal asks the dialog responder with kind Color, the initial colour
// and the live dialog.

#include "Win/Gui/Dialog.h"

#include <optional>

namespace Win
{

constexpr UINT kColorHueField = 703;
constexpr UINT kColorSatField = 704;
constexpr UINT kColorLumField = 705;
constexpr UINT kColorRedField = 706;
constexpr UINT kColorGreenField = 707;
constexpr UINT kColorBlueField = 708;
constexpr UINT kColorSample = 709;
constexpr UINT kColorSpectrum = 710;
constexpr UINT kColorLuminosityBar = 702;

// Hue, saturation and luminosity as the chooser counts them: each 0 to 240 (a hue of 240 is 0).
struct SHsl
{
    int nHue = 0;
    int nSat = 0;
    int nLum = 0;
};
SHsl HslFromColor(COLORREF cr);
COLORREF ColorFromHsl(const SHsl& hsl);

class CColorDialog : public CDialog
{
public:
    // A dialog of cx by cy pixels; the chooser fills its left part (see OnInitDialog).
    CColorDialog(COLORREF crInitial, CWnd* pParent, const std::wstring& sCaption, int cx, int cy);

    // The colour shown; after DoModal with IDOK the colour chosen (0x00BBGGRR).
    COLORREF GetColor() const { return m_crColor; }
    // Shows the colour: the fields, the spectrum's cross, the bar and the sample follow.
    void SetColor(COLORREF cr);

    // The red, green and blue fields as unsigned numbers (0 for an empty field).
    void GetRGB(UINT& nRed, UINT& nGreen, UINT& nBlue) const;
    // Writes the three fields (each at most 255) at once; the chooser takes the colour from
    // them, as from the user's typing.
    void SetRGB(UINT nRed, UINT nGreen, UINT nBlue);

protected:
    // Creates the chooser's controls and OK (1) and Cancel (2), and shows the initial colour.
    // A derived dialog calls it first, then adds its own controls.
    bool OnInitDialog() override;
    // After every colour change, once the sample shows the new colour.
    virtual void OnColorChange() {}

    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void FillRequest(SDialogRequest& request) override;
    void TakeAnswer(const SDialogAnswer& answer) override;

private:
    friend class CColorSpectrumWnd;
    friend class CColorLuminosityWnd;
    void SetHsl(const SHsl& hsl);
    void ShowRgb(UINT nRed, UINT nGreen, UINT nBlue, UINT nTypedField);
    void ShowColor(COLORREF cr, const SHsl& hsl, UINT nTypedField);
    void RepaintChooser();

    COLORREF m_crInitial;
    COLORREF m_crColor;
    SHsl m_hsl;
    // Set while the chooser writes its own fields, whose change notices it must not take as
    // the user's.
    bool m_bWriting = false;
};

// The colour chosen, starting at crInitial (0x00BBGGRR); std::nullopt when cancelled. The
// plain chooser, with the caption "Color".
std::optional<COLORREF> PickColor(CWnd* pOwner, COLORREF crInitial);

} // namespace Win
