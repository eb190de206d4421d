// Draws a small editor-like window offscreen and saves it as "pl_gui_demo.png" in the
// test's working folder, so a person can look at what the layer paints.
#include "Win/Gui/App.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Win;

namespace
{

class CDemoView : public CWnd
{
public:
    void OnPaint() override
    {
        CPaintDC dc(this);
        const RECT rc = GetClientRect();
        dc.FillSolidRect(&rc, RGB(255, 255, 255));
        dc.FillSolidRect(0, 0, 40, rc.bottom, RGB(236, 236, 236));

        CFont font;
        font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Courier New");
        CFont* pOld = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        const wchar_t* lines[] = {L"<?php", L"function greet(string $name): string", L"{",
                                  L"    return \"Hello, $name\";", L"}"};
        const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 0, 160), RGB(0, 0, 0), RGB(0, 128, 0),
                                    RGB(0, 0, 0)};
        const int nLine = dc.GetTextExtent(L"0").cy + 2;
        for (int i = 0; i < 5; ++i)
        {
            dc.SetTextColor(RGB(128, 128, 128));
            dc.TextOut(8, 6 + i * nLine, std::to_wstring(i + 1));
            dc.SetTextColor(colours[i]);
            dc.TextOut(48, 6 + i * nLine, lines[i]);
        }
        dc.SelectObject(pOld);

        CPen dotted(PS_DOT, 1, RGB(0, 127, 127));
        CPen* pOldPen = dc.SelectObject(&dotted);
        dc.MoveTo(52, 6 + 2 * nLine);
        dc.LineTo(52, 6 + 5 * nLine);
        dc.SelectObject(pOldPen);

        CBrush brush(RGB(255, 220, 120));
        CBrush* pOldBrush = dc.SelectObject(&brush);
        dc.Ellipse(rc.right - 60, rc.bottom - 50, rc.right - 20, rc.bottom - 10);
        dc.SelectObject(pOldBrush);
    }
};

} // namespace

TEST(ScreenshotTest, DrawsADemoWindowIntoAPicture)
{
    CWnd frame;
    ASSERT_TRUE(
        frame.Create(nullptr, 0, RECT{0, 0, 480, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Quillmere"));
    CDemoView view;
    ASSERT_TRUE(view.Create(&frame, 1, RECT{0, 0, 480, 200}, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 99;
    si.nPage = 30;
    view.SetScrollInfo(SB_VERT, si);
    view.SetFocus();
    view.CreateSolidCaret(2, 16);
    CWnd::SetCaretPos(POINT{200, 6});
    view.ShowCaret();
    CApp::PumpMessages();

    const QImage img = frame.GetWidget()->grab().toImage();
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("pl_gui_demo.png"));
    ASSERT_TRUE(img.save(path));
    const QImage back(path);
    ASSERT_EQ(back.size(), QSize(480, 200));
    EXPECT_EQ(back.pixelColor(20, 150), QColor(236, 236, 236)); // the margin
    CWnd::DestroyCaret();
}
