#pragma once
// Over a colour written in the text ("#ff8000", "#f80", "orange"): a swatch with the colour's
// hexadecimal value and its name.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IToolTipManager.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

class CColorTTHandler : public QM::SDK::IToolTipHandelr, public QM::Base::IBase
{
public:
    // Registers itself and its drawer with the manager, which owns both from then on.
    CColorTTHandler(QM::SDK::IToolTipManager* pManager, QM::SDK::IApplication* pApp);
    ~CColorTTHandler() override;

    void Release() override { delete this; }
    bool CheckPosition(int x, int y) override;
    bool CheckCaret() override { return false; }
    // Only sizes the tip: the drawer paints over all of it.
    std::wstring GetText() override { return L"11111111111<br><br><br>"; }
    QM::Editor::CTextIterator GetTextPosition() override;
    Win::POINT GetScreenPoint() override { return Win::POINT{0, 0}; }
    int GetPriority() override { return 0; }

    Win::COLORREF GetColor() const { return m_crColor; }
    const std::wstring& GetColorName() const { return m_sColorName; }
    // "#RRGGBB" of a colour value with red in the low byte.
    static std::wstring HexText(Win::COLORREF crColor);

private:
    QM::SDK::IApplication* m_pApp;
    Win::COLORREF m_crColor = 0;
    std::wstring m_sColorName;
};

class CColorTTDrawer : public QM::SDK::ICustomToolTipDrawer
{
public:
    explicit CColorTTDrawer(CColorTTHandler* pHandler) : m_pHandler(pHandler) {}
    void Release() override { delete this; }
    void AdjustSize(Win::SIZE&) override {}
    void Draw(Win::CDC* pDC, const Win::RECT& rcClient) override;

private:
    CColorTTHandler* m_pHandler;
};
