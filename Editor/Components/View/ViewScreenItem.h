#pragma once
// The editor's two strips of the view screen: the line-number margin (with
// its drawer) and the text area, which the renderer paints.

#include "Interface/Base/IBase.h"
#include "Interface/Editor/IViewScreen.h"

#include <boost/signals2/trackable.hpp>

#include <memory>

namespace Win
{
class CFont;
class CPen;
} // namespace Win

namespace QM::Editor
{

class CCNVDrawer;
class IViewEdit;

class CBaseViewScreenItem : public IViewScreenItem
{
public:
    // The screen owns the editor's items.
    void Release() override {}
    void SetScreen(IViewScreen* pScreen) override { m_pScreen = pScreen; }

protected:
    ~CBaseViewScreenItem() override = default;
    IViewScreen* m_pScreen = nullptr;
};

class CLineNumberDrawer
{
public:
    CLineNumberDrawer();
    ~CLineNumberDrawer();
    CLineNumberDrawer(const CLineNumberDrawer&) = delete;
    CLineNumberDrawer& operator=(const CLineNumberDrawer&) = delete;

    void Init(IViewEdit* pView);
    // Measures "0" in the margin font again.
    void Measure();
    void Draw(Win::CDC* pDC, const Win::RECT& rc);
    // Decimal digits of the document's line count, at least 1.
    int Digits();
    int GetDigitWidth() const { return m_nDigitWidth; }
    // The label of a view line: its document line, 1-based and padded to
    // nDigits; empty on a wrapped continuation and on a fake line.
    std::wstring Label(int nViewLine, int nDigits);

private:
    void MakeObjects();

    IViewEdit* m_pView = nullptr;
    std::unique_ptr<Win::CFont> m_pFont;
    std::unique_ptr<Win::CPen> m_pPen;
    int m_nDigits = 1;
    int m_nDigitWidth = 0;
};

class CLineNumbersMargin : public CBaseViewScreenItem, public boost::signals2::trackable
{
public:
    CLineNumbersMargin() = default;
    ~CLineNumbersMargin() override;

    void Init(IViewEdit* pView);

    int GetWidth() override;
    // The screen laid the margin out at this width.
    void SetRect(const Win::RECT& rc) override { m_nLaidOutWidth = rc.right - rc.left; }
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override;
    int OnLButtonDown(int x, int y, int nMods) override;
    void OnContextMenu(int, int) override {}
    int OnLButtonUp(int x, int y, int nMods) override;
    int OnMouseMove(int x, int y, int nMods) override;
    std::wstring GetName() override { return L"CLineNumbersMargin"; }

    CLineNumberDrawer& Drawer() { return m_drawer; }

private:
    // The view line under a client point, clamped to the last line.
    int LineAt(int x, int y);
    void Relayout();
    void OnFontChanged();
    // After a change of the text: laid out again only when the digits' width changed.
    void OnTextChanged();

    IViewEdit* m_pView = nullptr;
    CLineNumberDrawer m_drawer;
    int m_nAnchorLine = -1;
    int m_nLaidOutWidth = -1;
};

class CTextScreen : public ITextScreenArea, public CBaseViewScreenItem, public boost::signals2::trackable
{
public:
    CTextScreen();
    ~CTextScreen() override;

    void Init(IViewEdit* pView);

    // ITextScreenArea
    Win::RECT GetRect() override { return m_rc; }

    // IViewScreenItem
    int GetWidth() override { return 0; }
    void SetRect(const Win::RECT& rc) override;
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override;
    int OnLButtonDown(int x, int y, int nMods) override;
    void OnContextMenu(int x, int y) override;
    int OnLButtonUp(int x, int y, int nMods) override;
    int OnMouseMove(int x, int y, int nMods) override;
    std::wstring GetName() override { return L"CTextScreen"; }

    int m_nValidItem = QM::Base::kValidAlive;

private:
    std::unique_ptr<CCNVDrawer> m_pDrawer;
    Win::RECT m_rc{0, 0, 0, 0};
};

} // namespace QM::Editor
