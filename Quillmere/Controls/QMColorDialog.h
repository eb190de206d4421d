#pragma once
// The colour dialog the control service's colour-pick control opens: the layer's colour
// chooser with an "HTML" field for the colour's hexadecimal code ("#" and six digits), kept in
// step with the red, green and blue fields both ways.

#include "Win/Gui/ColorDialog.h"

#include <string>

// The hexadecimal field: it takes the digits 0-9, A-F and a-f (and Backspace), at most six
// unless part of the text is selected, and after each digit or paste sets the red, green and
// blue fields from its text. Ctrl+C, V, X and Z copy, paste, cut and undo.
class CColorHexEdit : public Win::CEdit
{
public:
    explicit CColorHexEdit(Win::CColorDialog& dialog) : m_dialog(dialog) {}

    // The red, green and blue a field's text stands for: a text shorter than six characters
    // has "000000" appended, and its characters 1-2, 3-4 and 5-6 are read as hexadecimal
    // numbers (a pair that does not start with a digit reads as 0).
    static void ReadColor(const std::wstring& sText, Win::UINT& nRed, Win::UINT& nGreen, Win::UINT& nBlue);

protected:
    void OnChar(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;
    void OnKeyDown(Win::UINT nChar, Win::UINT nRepCnt, Win::UINT nFlags) override;

private:
    void WriteColor();

    Win::CColorDialog& m_dialog;
};

class CQMColorDialog : public Win::CColorDialog
{
public:
    static constexpr Win::UINT kHexField = 1551;
    static constexpr Win::UINT kHashLabel = 1550;
    static constexpr Win::UINT kColorGroup = 1552;

    // Without a parent window, as the system's chooser is opened.
    explicit CQMColorDialog(Win::COLORREF crInitial);

    CColorHexEdit* GetHexEdit() const { return m_pHexEdit; }

protected:
    bool OnInitDialog() override;
    // The hex field shows the red, green and blue fields' numbers ("%.2X%.2X%.2X"), keeping
    // its selection.
    void OnColorChange() override;

private:
    CColorHexEdit* m_pHexEdit = nullptr;
};
