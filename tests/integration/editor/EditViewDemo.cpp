// A window to look at an edit view in, until the host's own text view
// exists: the running host's editor makes the view, this window gives it a
// client area, two scroll bars, the mouse and the wheel, and draws the caret
// where the view puts it.
//
// Ctrl+Space opens the completion list with a few PHP function names; the
// editor menu's hot keys run the clipboard, case and selection commands.
// --link N puts a link to an address on line N.
//
//   editview_demo [file] [--wrap] [--select L1 L2] [--link N] [--screenshot out.png]

#include "Editor/Components/View/tests/FixtureACItem.h"
#include "Editor/Components/View/tests/ViewTestWnd.h"
#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewScreen.h"
#include "Win/Gui/App.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using namespace QM::Editor;

// The Windows key codes the view's key map speaks.
int VkOf(int nQtKey)
{
    switch (nQtKey)
    {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z ? nQtKey : 0;
    }
}

int Mods(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
           (mods & Qt::AltModifier ? 4 : 0);
}

class CDemoScrollBar : public IScrollBar
{
public:
    CDemoScrollBar(QScrollBar* pBar, std::function<void(int*, int*, int*)> fnRange)
        : m_pBar(pBar), m_fnRange(std::move(fnRange))
    {
        QObject::connect(pBar, &QScrollBar::actionTriggered, [this](int) { m_bUser = true; });
        QObject::connect(pBar, &QScrollBar::valueChanged,
                         [this](int)
                         {
                             if (m_bUser || m_pBar->isSliderDown())
                                 sigScrolled();
                             m_bUser = false;
                         });
    }
    int GetPos() override { return m_pBar->value(); }
    void SetPos(int nPos) override
    {
        const QSignalBlocker block(m_pBar);
        m_pBar->setValue(nPos);
        sigPositionSet(nullptr, 0);
    }
    int GetMax() override { return m_pBar->maximum(); }
    int GetLineSize() override { return m_pBar->singleStep(); }
    int GetPageSize() override { return m_pBar->pageStep(); }
    void Update() override
    {
        int nMax = 0, nLine = 1, nPage = 1;
        m_fnRange(&nMax, &nLine, &nPage);
        const QSignalBlocker block(m_pBar);
        m_pBar->setRange(0, std::max(0, nMax));
        m_pBar->setSingleStep(nLine);
        m_pBar->setPageStep(nPage);
    }

private:
    QScrollBar* m_pBar;
    std::function<void(int*, int*, int*)> m_fnRange;
    bool m_bUser = false;
};

class CDemoView : public QWidget, public IWnd
{
public:
    CDemoView(QWidget* pParent) : QWidget(pParent)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void GetClientRect(Win::RECT* pRect) override { *pRect = Win::RECT{0, 0, width(), height()}; }
    QM::Base::ITimerController* GetTimerController() override { return nullptr; }
    Win::CDC* GetDC() override { return &m_dc; }
    Win::CWnd* GetCWnd() override { return nullptr; }
    void CreateCaret(int x, int y, int w, int h) override
    {
        m_caret = QRect(x, y, w, h);
        m_bCaret = true;
    }
    void HideCaret() override { m_bCaret = false; }
    void Invalidate() override { update(); }
    IScrollBar* GetVertScrollBar() override { return m_pVert.get(); }
    IScrollBar* GetHorzScrollBar() override { return m_pHorz.get(); }
    Win::POINT ClientToScreen(Win::POINT pt) override
    {
        const QPoint p = mapToGlobal(QPoint(pt.x, pt.y));
        return Win::POINT{p.x(), p.y()};
    }
    Win::POINT ScreenToClient(Win::POINT pt) override
    {
        const QPoint p = mapFromGlobal(QPoint(pt.x, pt.y));
        return Win::POINT{p.x(), p.y()};
    }
    void Reserved(int) override {}
    // Owned by the test.
    void Release() override {}

    std::unique_ptr<CDemoScrollBar> m_pVert;
    std::unique_ptr<CDemoScrollBar> m_pHorz;
    IViewEdit* m_pView = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Win::CDC dc;
        dc.Attach(&painter);
        sigPaint(&dc);
        dc.Detach();
        if (m_bCaret)
            painter.fillRect(m_caret, Qt::black);
    }
    void resizeEvent(QResizeEvent*) override { sigSize(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint global = e->globalPosition().toPoint();
        Win::MSG msg{nullptr, Win::WM_LBUTTONDOWN, 0, 0, 0, Win::POINT{global.x(), global.y()}};
        sigPreTranslate(&msg, nullptr);
        if (e->button() == Qt::LeftButton)
            sigLButtonDown(e->position().x(), e->position().y(), Mods(e->modifiers()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            sigLButtonUp(e->position().x(), e->position().y(), Mods(e->modifiers()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        sigMouseMove(e->position().x(), e->position().y(), Mods(e->modifiers()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            sigLButtonDblClk(e->position().x(), e->position().y(), Mods(e->modifiers()));
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        sigKeyUp(QM::Base::VK{VkOf(e->key()), Mods(e->modifiers())});
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (e->reason() == QContextMenuEvent::Mouse)
            sigContextMenuAtMouse(e->globalPos().x(), e->globalPos().y());
        sigContextMenu(e->globalPos().x(), e->globalPos().y());
        update();
    }
    void wheelEvent(QWheelEvent* e) override
    {
        // Five lines a notch.
        IVisible* pVisible = m_pView->GetTextProcessor()->GetVisible();
        const int nLine = m_pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
        const Win::POINT offset = pVisible->GetOffset();
        pVisible->SetOffset(offset.x, offset.y - e->angleDelta().y() / 120 * 5 * nLine);
    }
    // Keys go to the completion list first (as the host's pre-translation
    // hands them on), then to the view; what neither takes arrives as characters.
    void keyPressEvent(QKeyEvent* e) override
    {
        Win::MSG msg{nullptr, Win::WM_KEYDOWN, static_cast<Win::WPARAM>(VkOf(e->key())), 0, 0, {}};
        if (sigPreTranslate(&msg, nullptr))
        {
            update();
            return;
        }
        if (e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_Space)
        {
            ShowCompletion();
            return;
        }
        if (sigKeyDown(QM::Base::VK{VkOf(e->key()), Mods(e->modifiers())}))
        {
            update();
            return;
        }
        // The editor menu's hot keys, which raise the named commands.
        if (const wchar_t* szCommand = MenuCommandOf(e))
            m_pView->sigExecuteCommand(szCommand);
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            sigChar(L'\r');
        else if (e->key() == Qt::Key_Tab)
            sigChar(L'\t');
        else if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            for (QChar ch : e->text())
                if (ch.isPrint())
                    sigChar(static_cast<wchar_t>(ch.unicode()));
        update();
    }
    bool focusNextPrevChild(bool) override { return false; }
    static const wchar_t* MenuCommandOf(QKeyEvent* e)
    {
        const bool bShift = e->modifiers() & Qt::ShiftModifier;
        if (!(e->modifiers() & Qt::ControlModifier))
            return nullptr;
        switch (e->key())
        {
        case Qt::Key_Z:
            return L"&Undo";
        case Qt::Key_Y:
            return L"&Redo";
        case Qt::Key_C:
            return L"&Copy";
        case Qt::Key_X:
            return L"Cu&t";
        case Qt::Key_V:
            return L"&Paste";
        case Qt::Key_A:
            return L"Select &All";
        case Qt::Key_R:
            return L"Select &Line";
        case Qt::Key_W:
            return L"Select &Word";
        case Qt::Key_U:
            return bShift ? L"&Lower Case" : L"&Upper Case";
        case Qt::Key_T:
            return bShift ? L"&Capitalize" : L"&Invert Case";
        default:
            return nullptr;
        }
    }
    void ShowCompletion()
    {
        std::vector<std::shared_ptr<IACItem>> aItems;
        for (const wchar_t* sz : {L"array_filter", L"array_key_exists", L"array_map", L"array_merge",
                                  L"count", L"explode", L"implode", L"in_array", L"sprintf", L"str_contains",
                                  L"str_replace", L"strlen", L"strpos", L"strtolower", L"substr", L"trim"})
            aItems.push_back(std::make_shared<QM::Editor::Test::CFixtureItem>(m_pView, sz));
        m_pView->ShowACList(aItems);
        update();
    }
    void focusInEvent(QFocusEvent*) override { sigSetFocus(nullptr); }
    void focusOutEvent(QFocusEvent*) override { sigKillFocus(nullptr); }

private:
    Win::CDC m_dc;
    QRect m_caret;
    bool m_bCaret = false;
};

std::wstring ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return QString::fromUtf8(s.data(), static_cast<int>(s.size())).toStdWString();
}

} // namespace

int main(int argc, char** argv)
{
    Win::CApp app(argc, argv);
    std::string sFile;
    std::string sShot;
    bool bWrap = false;
    int nSel1 = -1, nSel2 = -1, nLink = -1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string s = argv[i];
        if (s == "--wrap")
            bWrap = true;
        else if (s == "--screenshot" && i + 1 < argc)
            sShot = argv[++i];
        else if (s == "--link" && i + 1 < argc)
            nLink = std::stoi(argv[++i]);
        else if (s == "--select" && i + 2 < argc)
        {
            nSel1 = std::stoi(argv[++i]);
            nSel2 = std::stoi(argv[++i]);
        }
        else
            sFile = s;
    }
    const std::wstring sText = sFile.empty() ? std::wstring(L"<?php\necho 'hello';\n") : ReadFile(sFile);

    IEditor& editor = QM::Editor::Test::HostEditor();
    editor.GetSettings()->SetWordWrap(bWrap);
    IController* pController = editor.CreateController(sText);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Edit view"));
    auto* pView = new CDemoView(&window);
    auto* pVert = new QScrollBar(Qt::Vertical, &window);
    auto* pHorz = new QScrollBar(Qt::Horizontal, &window);
    const auto range = [pView](bool bVert)
    {
        return [pView, bVert](int* pMax, int* pLine, int* pPage)
        {
            IVisible* pVisible = pView->m_pView->GetTextProcessor()->GetVisible();
            const Win::SIZE cell = pView->m_pView->GetCharSizeInfo()->GetDefaultCharSize();
            const Win::POINT max = pVisible->GetMaxOffset();
            *pMax = bVert ? max.y : max.x;
            *pLine = bVert ? cell.cy : cell.cx;
            *pPage = bVert ? pView->height() : pView->width();
        };
    };
    pView->m_pVert = std::make_unique<CDemoScrollBar>(pVert, range(true));
    pView->m_pHorz = std::make_unique<CDemoScrollBar>(pHorz, range(false));
    window.resize(760, 520);
    const auto layout = [&]
    {
        const int nBar = 16;
        pView->setGeometry(0, 0, window.width() - nBar, window.height() - nBar);
        pVert->setGeometry(window.width() - nBar, 0, nBar, window.height() - nBar);
        pHorz->setGeometry(0, window.height() - nBar, window.width() - nBar, nBar);
    };
    layout();
    pView->m_pView = pController->CreateViewEdit(pView, nullptr);
    pView->m_pView->Refresh();
    pView->m_pVert->Update();
    pView->m_pHorz->Update();
    if (nSel1 >= 0)
    {
        IViewBuffer* pBuffer = pView->m_pView->GetViewBuffer();
        CViewTextIterator b = pBuffer->Begin();
        CViewTextIterator e = pBuffer->Begin();
        b.SetPos(2, nSel1);
        e.SetPos(6, nSel2);
        pView->m_pView->GetTextProcessor()->GetSelection()->SetSel(SViewRange(b, e, false), true);
    }
    if (nLink >= 0)
    {
        QM::SDK::CFileLink target;
        target.m_sPath = L"https://www.php.net/manual/en/function.array-map.php";
        target.m_bExternal = 1;
        pView->m_pView->GetLinkManager()->AddLink(SLink(nLink, L"php.net", target));
    }
    window.show();
    pView->setFocus();

    struct SResize : QObject
    {
        std::function<void()> fn;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Resize)
                fn();
            return false;
        }
    } resize;
    resize.fn = layout;
    window.installEventFilter(&resize);

    if (!sShot.empty())
        QTimer::singleShot(1500,
                           [&]
                           {
                               window.grab().save(QString::fromStdString(sShot));
                               QApplication::quit();
                           });
    const int nResult = QApplication::exec();
    pView->m_pView->Release();
    pController->Release();
    QM::Editor::Test::StopHost();
    return nResult;
}
