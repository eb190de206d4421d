#include "Kit/DockingBar.h"

#include "Kit/MDIFrameWnd.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QDataStream>
#include <QDockWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <map>

using namespace Win;

namespace Kit
{

namespace
{

constexpr quint32 kStateMagic = 0x514D444B; // "QMDK"
constexpr qint32 kStateVersion = 1;

// The kit's sides with the dock area and the toolbar area (for the auto-hide strip) of each.
struct SSide
{
    DWORD dwSide;
    Qt::DockWidgetArea area;
    Qt::ToolBarArea strip;
};
constexpr SSide kSides[] = {{DOCK_LEFT, Qt::LeftDockWidgetArea, Qt::LeftToolBarArea},
                            {DOCK_TOP, Qt::TopDockWidgetArea, Qt::TopToolBarArea},
                            {DOCK_RIGHT, Qt::RightDockWidgetArea, Qt::RightToolBarArea},
                            {DOCK_BOTTOM, Qt::BottomDockWidgetArea, Qt::BottomToolBarArea}};

// Any unknown side is the left.
const SSide& SideEntry(DWORD dwSide)
{
    for (const SSide& side : kSides)
        if (side.dwSide == dwSide)
            return side;
    return kSides[0];
}

Qt::DockWidgetArea AreaOf(DWORD dwSide)
{
    return SideEntry(dwSide).area;
}

Qt::ToolBarArea StripAreaOf(DWORD dwSide)
{
    return SideEntry(dwSide).strip;
}

DWORD SideOf(Qt::DockWidgetArea area)
{
    for (const SSide& side : kSides)
        if (side.area == area)
            return side.dwSide;
    return DOCK_LEFT;
}

bool IsSide(DWORD dwSide)
{
    return dwSide == DOCK_LEFT || dwSide == DOCK_RIGHT;
}

// The pin of a bar's caption: upright while the bar is pinned to its dock, lying on its side
// while the bar is auto-hidden, as the pin buttons of docking frameworks look.
QIcon DrawPinIcon(bool bPinned, const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (!bPinned)
    {
        p.translate(16, 0);
        p.rotate(90);
    }
    p.setPen(QPen(colour, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5.5, 1.5, 5, 7));                // the head
    p.drawLine(QPointF(3.5, 8.5), QPointF(12.5, 8.5)); // the collar
    p.drawLine(QPointF(8, 8.5), QPointF(8, 14.5));     // the needle
    p.drawLine(QPointF(9.5, 2), QPointF(9.5, 8));      // the head's shading
    return QIcon(pixmap);
}

// The pictures every bar's caption shows alike are made once and kept on the object they come
// from (the application, the style), so that they go with it.
template <class FMake> QIcon KeptIcon(QObject* pKeeper, const QByteArray& sName, FMake fnMake)
{
    if (!pKeeper)
        return fnMake();
    const QVariant kept = pKeeper->property(sName.constData());
    if (kept.canConvert<QIcon>())
        return kept.value<QIcon>();
    const QIcon icon = fnMake();
    pKeeper->setProperty(sName.constData(), QVariant::fromValue(icon));
    return icon;
}

QIcon PinIcon(bool bPinned, const QColor& colour)
{
    return KeptIcon(QCoreApplication::instance(),
                    "qmPinIcon" + QByteArray::number(int(bPinned)) + "_" + QByteArray::number(colour.rgba()),
                    [&] { return DrawPinIcon(bPinned, colour); });
}

QIcon CloseIcon(QStyle* pStyle)
{
    return KeptIcon(pStyle, "qmCloseIcon",
                    [pStyle] { return pStyle->standardIcon(QStyle::SP_TitleBarCloseButton); });
}

QToolButton* MakeCaptionButton(QWidget* pParent, const QString& sName, const QString& sTip)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(sName);
    pButton->setToolTip(sTip);
    pButton->setAutoRaise(true);
    pButton->setFocusPolicy(Qt::NoFocus);
    pButton->setIconSize(QSize(12, 12));
    pButton->setFixedSize(18, 18);
    return pButton;
}

} // namespace

// The caption strip of a bar: its caption, the pin that auto-hides it (only while docked) and
// its close button. It is the bar's title in its dock and in its own window while it floats.
// Presses the strip does not use go on to the dock, which moves, floats and docks the bar.
class CBarCaption : public QWidget
{
public:
    CBarCaption(QDockWidget* pDock, std::function<void()> fnPin) : QWidget(pDock)
    {
        setObjectName(QStringLiteral("QmBarCaption"));
        auto* pLayout = new QHBoxLayout(this);
        pLayout->setContentsMargins(6, 2, 2, 2);
        pLayout->setSpacing(1);
        m_pLabel = new QLabel(pDock->windowTitle(), this);
        m_pLabel->setObjectName(QStringLiteral("QmBarCaptionText"));
        pLayout->addWidget(m_pLabel, 1);
        m_pPin = MakeCaptionButton(this, QStringLiteral("QmBarPin"), QStringLiteral("Auto Hide"));
        m_pPin->setIcon(PinIcon(true, palette().color(QPalette::WindowText)));
        QObject::connect(m_pPin, &QToolButton::clicked, this, std::move(fnPin));
        pLayout->addWidget(m_pPin);
        auto* pClose = MakeCaptionButton(this, QStringLiteral("QmBarClose"), QStringLiteral("Close"));
        pClose->setIcon(CloseIcon(style()));
        QObject::connect(pClose, &QToolButton::clicked, pDock, &QDockWidget::close);
        pLayout->addWidget(pClose);
        QObject::connect(pDock, &QDockWidget::windowTitleChanged, m_pLabel, &QLabel::setText);
        QObject::connect(pDock, &QDockWidget::topLevelChanged, m_pPin,
                         [this](bool bFloating) { m_pPin->setVisible(!bFloating); });
    }

    // Wide enough for the whole caption and the buttons.
    QSize minimumSizeHint() const override
    {
        const QSize hint = QWidget::minimumSizeHint();
        return QSize(std::max(hint.width(), TextWidth() + 6 + 2 + 2 * 19 + 8), hint.height());
    }

private:
    // The dock asks for the hint on every layout pass: the text is measured again only when it
    // or its font changed.
    int TextWidth() const
    {
        const QString sText = m_pLabel->text();
        const QFont font = m_pLabel->font();
        if (m_nTextWidth < 0 || sText != m_sMeasured || font != m_measuredFont)
        {
            m_nTextWidth = QFontMetrics(font, m_pLabel).horizontalAdvance(sText);
            m_sMeasured = sText;
            m_measuredFont = font;
        }
        return m_nTextWidth;
    }

    QLabel* m_pLabel;
    QToolButton* m_pPin;
    mutable int m_nTextWidth = -1;
    mutable QString m_sMeasured;
    mutable QFont m_measuredFont;
};

struct CDockingBar::SPrivate
{
    QPointer<QDockWidget> pDock;
    SIZE sizeDefault{200, 200};
};

struct CDockManager::SPrivate
{
    struct SBar
    {
        CDockingBar* pBar = nullptr;
        DWORD dwSide = DOCK_LEFT;
        bool bAutoHide = false;
        QPointer<QToolButton> pTab;
    };
    std::vector<SBar> bars;
    std::map<DWORD, QPointer<QToolBar>> strips;
    QPointer<QFrame> pPanel;
    QPointer<QLabel> pPanelCaption;
    CDockingBar* pSlid = nullptr;
    int nPlacing = 0; // > 0 while the kit itself docks or restores bars
    QObject* pClickWatcher = nullptr;
    // The watch of the arrangement: its call, and the timer that waits out a run of changes.
    std::function<void()> fnLayoutChanged;
    QObject* pLayoutWatcher = nullptr;
    QPointer<QTimer> pLayoutTimer;

    SBar* Find(const CDockingBar* pBar)
    {
        for (SBar& b : bars)
            if (b.pBar == pBar)
                return &b;
        return nullptr;
    }
    const SBar* Find(const CDockingBar* pBar) const { return const_cast<SPrivate*>(this)->Find(pBar); }
};

// Slides the bar that is out back in when the user presses the mouse anywhere else.
class CSlideWatcher : public QObject
{
public:
    explicit CSlideWatcher(CDockManager* pManager) : m_pManager(pManager) {}
    bool eventFilter(QObject* pObj, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress || !m_pManager->GetSlidOutBar())
            return false;
        // A press reaches the window first, then the widget under the mouse: only the widget
        // tells whether it is on the slid-out bar.
        auto* pWidget = qobject_cast<QWidget*>(pObj);
        if (!pWidget)
            return false;
        for (QWidget* p = pWidget; p; p = p->parentWidget())
            if (p->objectName() == QLatin1String("QmSlidePanel") ||
                p->objectName().startsWith(QLatin1String("QmAutoHide")))
                return false;
        m_pManager->SlideIn();
        return false;
    }

private:
    CDockManager* m_pManager;
};

// While it lives, the toolkit's warning that a saved toolbar has no name is dropped; every other
// message goes where it went before.
class CUnnamedToolBarsQuiet
{
public:
    CUnnamedToolBarsQuiet() { s_previous = qInstallMessageHandler(&Filter); }
    ~CUnnamedToolBarsQuiet() { qInstallMessageHandler(s_previous); }
    CUnnamedToolBarsQuiet(const CUnnamedToolBarsQuiet&) = delete;
    CUnnamedToolBarsQuiet& operator=(const CUnnamedToolBarsQuiet&) = delete;

private:
    static void Filter(QtMsgType eType, const QMessageLogContext& context, const QString& sText)
    {
        if (eType == QtWarningMsg && sText.contains(QLatin1String("'objectName' not set for QToolBar")))
            return;
        // The toolkit answers its default handler when none was installed: never null.
        if (s_previous)
            s_previous(eType, context, sText);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// Hears what changes the arrangement on the frame and its bars' docks.
class CDockManager::CLayoutWatcher : public QObject
{
public:
    explicit CLayoutWatcher(CDockManager* pManager) : m_pManager(pManager) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type())
        {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            m_pManager->OnLayoutChanged();
            break;
        default:
            break;
        }
        return false;
    }

private:
    CDockManager* m_pManager;
};

// CDockingBar ------------------------------------------------------------------------------------

CDockingBar::CDockingBar() : m_p(std::make_unique<SPrivate>()) {}

CDockingBar::~CDockingBar()
{
    if (m_pManager)
        m_pManager->Unregister(this);
    if (IsWindow())
        DestroyWindow();
    delete m_p->pDock.data();
}

bool CDockingBar::CreateBar(CDockManager* pManager, const std::wstring& sCaption, UINT nID, DWORD dwSide,
                            SIZE sizeDefault, CDockingBar* pTabOf)
{
    if (!pManager || !pManager->GetFrame() || IsWindow())
        return false;
    if (pTabOf && (pTabOf->m_pManager != pManager || !pManager->m_p->Find(pTabOf)))
        pTabOf = nullptr;
    QMainWindow* pMain = pManager->GetFrame()->GetMainWindow();
    if (!pMain)
        return false;
    m_sCaption = sCaption;
    m_p->sizeDefault = sizeDefault;
    if (!Create(pManager->GetFrame(), nID, RECT{0, 0, sizeDefault.cx, sizeDefault.cy}, WS_CHILD | WS_VISIBLE,
                sCaption))
        return false;
    auto* pDock = new QDockWidget(ToQString(sCaption), pMain);
    pDock->setObjectName(QStringLiteral("QmBar%1").arg(nID));
    pDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                       QDockWidget::DockWidgetFloatable);
    pDock->setWidget(GetWidget());
    pDock->setTitleBarWidget(new CBarCaption(pDock, [pManager, this] { pManager->SetAutoHide(this, true); }));
    m_p->pDock = pDock;
    m_pManager = pManager;
    pManager->Register(this);
    if (pTabOf)
    {
        // Docking it at the side first would lay the frame out for a place it leaves at once.
        pManager->AttachAsTab(this, pTabOf, false);
        return true;
    }
    // Its width at a side is set here, so the frame need not be laid out to fit it first.
    pManager->DockBar(this, dwSide, false);
    const bool bVertical = IsSide(dwSide);
    pMain->resizeDocks({pDock}, {bVertical ? pManager->SideWidth(this) : int(sizeDefault.cy)},
                       bVertical ? Qt::Horizontal : Qt::Vertical);
    return true;
}

void CDockingBar::SetCaption(const std::wstring& sCaption)
{
    m_sCaption = sCaption;
    if (m_p->pDock)
        m_p->pDock->setWindowTitle(ToQString(sCaption));
    if (m_pManager)
        if (auto* b = m_pManager->m_p->Find(this); b && b->pTab)
            b->pTab->setText(ToQString(sCaption));
}

QDockWidget* CDockingBar::GetDockWidget() const
{
    return m_p->pDock.data();
}

void CDockingBar::PostNcDestroy() {}

// CDockManager -----------------------------------------------------------------------------------

CDockManager::CDockManager(CMDIFrameWnd* pFrame) : m_pFrame(pFrame), m_p(std::make_unique<SPrivate>())
{
    m_p->pClickWatcher = new CSlideWatcher(this);
    qApp->installEventFilter(m_p->pClickWatcher);
}

CDockManager::~CDockManager()
{
    qApp->removeEventFilter(m_p->pClickWatcher);
    delete m_p->pClickWatcher;
    WatchLayout(0, {});
    for (auto& b : m_p->bars)
        b.pBar->m_pManager = nullptr;
    for (auto& [side, pStrip] : m_p->strips)
        delete pStrip.data();
    delete m_p->pPanel.data();
}

void CDockManager::Register(CDockingBar* pBar)
{
    SPrivate::SBar b;
    b.pBar = pBar;
    m_p->bars.push_back(b);
    if (m_p->pLayoutWatcher)
        pBar->GetDockWidget()->installEventFilter(m_p->pLayoutWatcher);
    QObject::connect(pBar->GetDockWidget(), &QDockWidget::topLevelChanged, pBar->GetDockWidget(),
                     [this] { OnLayoutChanged(); });
    QObject::connect(pBar->GetDockWidget(), &QDockWidget::dockLocationChanged, pBar->GetDockWidget(),
                     [this, pBar](Qt::DockWidgetArea area)
                     {
                         auto* p = m_p->Find(pBar);
                         if (!p || area == Qt::NoDockWidgetArea)
                             return;
                         p->dwSide = SideOf(area);
                         OnLayoutChanged();
                         // Dragged to a side by the user: the dock would give it only its
                         // smallest width. It gets its own, once the frame has laid it out.
                         if (m_p->nPlacing == 0 && IsSide(p->dwSide))
                             QTimer::singleShot(0, pBar->GetDockWidget(), [this, pBar] { FitToSide(pBar); });
                     });
}

void CDockManager::Unregister(CDockingBar* pBar)
{
    if (m_p->pSlid == pBar)
        SlideIn();
    if (auto* b = m_p->Find(pBar))
        delete b->pTab.data();
    auto& bars = m_p->bars;
    bars.erase(std::remove_if(bars.begin(), bars.end(), [pBar](const auto& b) { return b.pBar == pBar; }),
               bars.end());
}

std::vector<CDockingBar*> CDockManager::GetBars() const
{
    std::vector<CDockingBar*> a;
    for (const auto& b : m_p->bars)
        a.push_back(b.pBar);
    return a;
}

CDockingBar* CDockManager::FindBar(UINT nID) const
{
    for (const auto& b : m_p->bars)
        if (b.pBar->GetDlgCtrlID() == nID)
            return b.pBar;
    return nullptr;
}

void CDockManager::DockBar(CDockingBar* pBar, DWORD dwSide)
{
    DockBar(pBar, dwSide, true);
}

void CDockManager::DockBar(CDockingBar* pBar, DWORD dwSide, bool bFit)
{
    auto* b = m_p->Find(pBar);
    if (!b)
        return;
    if (b->bAutoHide)
        SetAutoHide(pBar, false);
    QDockWidget* pDock = pBar->GetDockWidget();
    ++m_p->nPlacing;
    pDock->setFloating(false);
    m_pFrame->GetMainWindow()->addDockWidget(AreaOf(dwSide), pDock);
    --m_p->nPlacing;
    b->dwSide = dwSide;
    pDock->show();
    if (bFit)
        FitToSide(pBar);
}

void CDockManager::FitToSide(CDockingBar* pBar)
{
    const auto* b = m_p->Find(pBar);
    QDockWidget* pDock = pBar->GetDockWidget();
    if (!b || b->bAutoHide || !IsSide(b->dwSide) || !pDock || pDock->isFloating() || pDock->isHidden())
        return;
    QMainWindow* pMain = m_pFrame->GetMainWindow();
    if (pMain->layout())
        pMain->layout()->activate();
    const int nWidth = SideWidth(pBar);
    if (pDock->width() < nWidth)
        pMain->resizeDocks({pDock}, {nWidth}, Qt::Horizontal);
}

int CDockManager::SideWidth(const CDockingBar* pBar) const
{
    // The bar's own width, or a quarter of the frame for a bar that has none.
    const int nOwn = pBar->m_p->sizeDefault.cx > 0 ? int(pBar->m_p->sizeDefault.cx)
                                                   : m_pFrame->GetMainWindow()->width() / 4;
    return std::max(nOwn, pBar->GetDockWidget()->minimumSizeHint().width());
}

DWORD CDockManager::GetSide(const CDockingBar* pBar) const
{
    const auto* b = m_p->Find(pBar);
    return b ? b->dwSide : DOCK_LEFT;
}

void CDockManager::AttachAsTab(CDockingBar* pBar, CDockingBar* pAnchor, bool bActivate)
{
    auto* b = m_p->Find(pBar);
    const auto* a = m_p->Find(pAnchor);
    if (!b || !a || pBar == pAnchor)
        return;
    QMainWindow* pMain = m_pFrame->GetMainWindow();
    ++m_p->nPlacing;
    pMain->tabifyDockWidget(pAnchor->GetDockWidget(), pBar->GetDockWidget());
    --m_p->nPlacing;
    b->dwSide = a->dwSide;
    pBar->GetDockWidget()->show();
    (bActivate ? pBar : pAnchor)->GetDockWidget()->raise();
}

std::vector<CDockingBar*> CDockManager::GetTabGroup(const CDockingBar* pBar) const
{
    std::vector<CDockingBar*> a;
    if (!m_p->Find(pBar))
        return a;
    const QList<QDockWidget*> tabbed = m_pFrame->GetMainWindow()->tabifiedDockWidgets(pBar->GetDockWidget());
    for (const auto& b : m_p->bars)
        if (b.pBar == pBar || tabbed.contains(b.pBar->GetDockWidget()))
            a.push_back(b.pBar);
    return a;
}

void CDockManager::FloatBar(CDockingBar* pBar, bool bFloat)
{
    auto* b = m_p->Find(pBar);
    if (!b)
        return;
    if (b->bAutoHide)
        SetAutoHide(pBar, false);
    ++m_p->nPlacing;
    pBar->GetDockWidget()->setFloating(bFloat);
    --m_p->nPlacing;
    pBar->GetDockWidget()->show();
    if (!bFloat)
        FitToSide(pBar);
}

bool CDockManager::IsFloating(const CDockingBar* pBar) const
{
    const auto* b = m_p->Find(pBar);
    return b && !b->bAutoHide && pBar->GetDockWidget()->isFloating();
}

void CDockManager::ShowBar(CDockingBar* pBar, bool bShow, bool bActivate)
{
    auto* b = m_p->Find(pBar);
    if (!b)
        return;
    if (b->bAutoHide)
    {
        if (bShow)
            SlideOut(pBar);
        else if (m_p->pSlid == pBar)
            SlideIn();
        return;
    }
    QDockWidget* pDock = pBar->GetDockWidget();
    pDock->setVisible(bShow);
    if (bShow && bActivate)
    {
        pDock->raise();
        pBar->SetFocus();
    }
}

bool CDockManager::IsBarVisible(const CDockingBar* pBar) const
{
    const auto* b = m_p->Find(pBar);
    if (!b)
        return false;
    if (b->bAutoHide)
        return m_p->pSlid == pBar;
    return !pBar->GetDockWidget()->isHidden();
}

SIZE CDockManager::GetBarSize(const CDockingBar* pBar) const
{
    const QDockWidget* pDock = m_p->Find(pBar) ? pBar->GetDockWidget() : nullptr;
    return pDock ? SIZE{pDock->width(), pDock->height()} : SIZE{};
}

void CDockManager::ResizeBar(CDockingBar* pBar, int nExtent)
{
    const auto* b = m_p->Find(pBar);
    if (!b || b->bAutoHide)
        return;
    const bool bVertical = b->dwSide == DOCK_LEFT || b->dwSide == DOCK_RIGHT;
    m_pFrame->GetMainWindow()->resizeDocks({pBar->GetDockWidget()}, {std::max(nExtent, 1)},
                                           bVertical ? Qt::Horizontal : Qt::Vertical);
}

void CDockManager::SetAutoHide(CDockingBar* pBar, bool bAutoHide)
{
    auto* b = m_p->Find(pBar);
    if (!b || b->bAutoHide == bAutoHide)
        return;
    QMainWindow* pMain = m_pFrame->GetMainWindow();
    QDockWidget* pDock = pBar->GetDockWidget();
    if (bAutoHide)
    {
        if (!pDock->isFloating())
            b->dwSide = SideOf(pMain->dockWidgetArea(pDock));
        pDock->hide();
        QPointer<QToolBar>& pStrip = m_p->strips[b->dwSide];
        if (!pStrip)
        {
            pStrip = new QToolBar(pMain);
            pStrip->setObjectName(QStringLiteral("QmAutoHide%1").arg(b->dwSide, 4, 16, QLatin1Char('0')));
            pStrip->setMovable(false);
            pStrip->setFloatable(false);
            pStrip->toggleViewAction()->setVisible(false);
            pMain->addToolBar(StripAreaOf(b->dwSide), pStrip);
        }
        auto* pTab = new QToolButton(pStrip);
        pTab->setText(ToQString(pBar->GetCaption()));
        pTab->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QObject::connect(pTab, &QToolButton::clicked, pTab,
                         [this, pBar] { m_p->pSlid == pBar ? SlideIn() : SlideOut(pBar); });
        pStrip->addWidget(pTab);
        pStrip->show();
        b->pTab = pTab;
        b->bAutoHide = true;
        OnLayoutChanged();
        return;
    }
    if (m_p->pSlid == pBar)
        SlideIn();
    b->bAutoHide = false;
    if (QToolBar* pStrip = m_p->strips[b->dwSide])
    {
        for (QAction* pAction : pStrip->actions())
            if (pStrip->widgetForAction(pAction) == b->pTab)
                pStrip->removeAction(pAction);
        delete b->pTab.data();
        if (pStrip->actions().isEmpty())
            pStrip->hide();
    }
    // The bar's window comes back from the slide panel into its dock.
    if (pDock->widget() != pBar->GetWidget())
        pDock->setWidget(pBar->GetWidget());
    pBar->GetWidget()->show();
    pDock->show();
    OnLayoutChanged();
}

bool CDockManager::IsAutoHide(const CDockingBar* pBar) const
{
    const auto* b = m_p->Find(pBar);
    return b && b->bAutoHide;
}

std::vector<std::wstring> CDockManager::GetAutoHideTabs(DWORD dwSide) const
{
    std::vector<std::wstring> a;
    const auto it = m_p->strips.find(dwSide);
    if (it == m_p->strips.end() || !it->second)
        return a;
    for (QAction* pAction : it->second->actions())
        if (auto* pTab = qobject_cast<QToolButton*>(it->second->widgetForAction(pAction)))
            a.push_back(FromQString(pTab->text()));
    return a;
}

void CDockManager::SlideOut(CDockingBar* pBar)
{
    auto* b = m_p->Find(pBar);
    if (!b)
        return;
    if (!b->bAutoHide)
    {
        ShowBar(pBar, true, true);
        return;
    }
    if (m_p->pSlid && m_p->pSlid != pBar)
        SlideIn();
    QMainWindow* pMain = m_pFrame->GetMainWindow();
    if (!m_p->pPanel)
    {
        m_p->pPanel = new QFrame(pMain);
        m_p->pPanel->setObjectName(QStringLiteral("QmSlidePanel"));
        m_p->pPanel->setFrameShape(QFrame::StyledPanel);
        m_p->pPanel->setAutoFillBackground(true);
        auto* pLayout = new QVBoxLayout(m_p->pPanel);
        pLayout->setContentsMargins(1, 1, 1, 1);
        pLayout->setSpacing(0);
        // The slid-out bar's caption, with the pin that puts it back into its dock.
        auto* pHeader = new QWidget(m_p->pPanel);
        pHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* pHeaderLayout = new QHBoxLayout(pHeader);
        pHeaderLayout->setContentsMargins(6, 2, 2, 2);
        m_p->pPanelCaption = new QLabel(pHeader);
        pHeaderLayout->addWidget(m_p->pPanelCaption, 1);
        QToolButton* pPin = MakeCaptionButton(pHeader, QStringLiteral("QmSlidePin"), QStringLiteral("Dock"));
        pPin->setIcon(PinIcon(false, pHeader->palette().color(QPalette::WindowText)));
        QObject::connect(pPin, &QToolButton::clicked, pPin,
                         [this]
                         {
                             if (CDockingBar* pSlid = m_p->pSlid)
                                 SetAutoHide(pSlid, false);
                         });
        pHeaderLayout->addWidget(pPin);
        pLayout->addWidget(pHeader);
    }
    QFrame* pPanel = m_p->pPanel;
    m_p->pPanelCaption->setText(ToQString(pBar->GetCaption()));
    QWidget* pWidget = pBar->GetWidget();
    if (pWidget->parentWidget() != pPanel)
        static_cast<QVBoxLayout*>(pPanel->layout())->addWidget(pWidget, 1);
    pWidget->show();
    // The bar slides over the client area, out of the strip along its side.
    QWidget* pCentral = pMain->centralWidget();
    const QRect area = pCentral ? pCentral->geometry() : pMain->rect();
    const SIZE size = pBar->m_p->sizeDefault;
    QRect target = area;
    QRect start = area;
    switch (b->dwSide)
    {
    case DOCK_RIGHT:
        target.setLeft(area.right() - std::min(int(size.cx), area.width()) + 1);
        start.setLeft(area.right());
        break;
    case DOCK_TOP:
        target.setHeight(std::min(int(size.cy), area.height()));
        start.setHeight(1);
        break;
    case DOCK_BOTTOM:
        target.setTop(area.bottom() - std::min(int(size.cy), area.height()) + 1);
        start.setTop(area.bottom());
        break;
    default:
        target.setWidth(std::min(int(size.cx), area.width()));
        start.setWidth(1);
        break;
    }
    m_p->pSlid = pBar;
    pPanel->raise();
    pPanel->show();
    if (m_nSlideMs <= 0)
    {
        pPanel->setGeometry(target);
        return;
    }
    pPanel->setGeometry(start);
    auto* pAnimation = new QPropertyAnimation(pPanel, "geometry", pPanel);
    pAnimation->setDuration(m_nSlideMs);
    pAnimation->setStartValue(start);
    pAnimation->setEndValue(target);
    pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CDockManager::SlideIn()
{
    if (m_p->pPanel)
        m_p->pPanel->hide();
    m_p->pSlid = nullptr;
}

CDockingBar* CDockManager::GetSlidOutBar() const
{
    return m_p->pSlid;
}

std::vector<unsigned char> CDockManager::SaveState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kStateMagic << kStateVersion;
    std::vector<const SPrivate::SBar*> hidden;
    for (const auto& b : m_p->bars)
        if (b.bAutoHide)
            hidden.push_back(&b);
    out << quint32(hidden.size());
    for (const auto* b : hidden)
        out << quint32(b->pBar->GetDlgCtrlID()) << quint32(b->dwSide);
    {
        // The toolbars go unnamed on purpose: every start builds them afresh where the program
        // puts them. The toolkit's word about each at every save is no news.
        CUnnamedToolBarsQuiet quiet;
        out << m_pFrame->GetMainWindow()->saveState(kStateVersion);
    }
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

bool CDockManager::LoadState(const std::vector<unsigned char>& state)
{
    const QByteArray bytes(reinterpret_cast<const char*>(state.data()), qsizetype(state.size()));
    QDataStream in(bytes);
    quint32 nMagic = 0, nHidden = 0;
    qint32 nVersion = 0;
    in >> nMagic >> nVersion >> nHidden;
    if (in.status() != QDataStream::Ok || nMagic != kStateMagic || nVersion != kStateVersion ||
        nHidden > 10000)
        return false;
    std::vector<std::pair<UINT, DWORD>> hidden;
    for (quint32 i = 0; i < nHidden; ++i)
    {
        quint32 nID = 0, nSide = 0;
        in >> nID >> nSide;
        hidden.emplace_back(nID, nSide);
    }
    QByteArray main;
    in >> main;
    if (in.status() != QDataStream::Ok)
        return false;
    // Every bar back in its dock first, so the docks' own arrangement applies to all of them.
    for (const auto& b : m_p->bars)
        if (b.bAutoHide)
            SetAutoHide(b.pBar, false);
    ++m_p->nPlacing;
    const bool bRestored = m_pFrame->GetMainWindow()->restoreState(main, kStateVersion);
    --m_p->nPlacing;
    if (!bRestored)
        return false;
    for (const auto& [nID, dwSide] : hidden)
        if (CDockingBar* pBar = FindBar(nID))
        {
            m_p->Find(pBar)->dwSide = dwSide;
            SetAutoHide(pBar, true);
        }
    return true;
}

std::vector<unsigned char> CDockManager::SavePlacement() const
{
    const QByteArray bytes = m_pFrame->GetMainWindow()->saveGeometry();
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

bool CDockManager::LoadPlacement(const std::vector<unsigned char>& placement)
{
    const QByteArray bytes(reinterpret_cast<const char*>(placement.data()), qsizetype(placement.size()));
    return !bytes.isEmpty() && m_pFrame->GetMainWindow()->restoreGeometry(bytes);
}

void CDockManager::WatchLayout(int nDelayMs, std::function<void()> fnChanged)
{
    m_p->fnLayoutChanged = std::move(fnChanged);
    if (!m_p->fnLayoutChanged)
    {
        delete m_p->pLayoutTimer.data();
        if (m_p->pLayoutWatcher)
        {
            if (QMainWindow* pMain = m_pFrame->GetMainWindow())
                pMain->removeEventFilter(m_p->pLayoutWatcher);
            for (const auto& b : m_p->bars)
                if (QDockWidget* pDock = b.pBar->GetDockWidget())
                    pDock->removeEventFilter(m_p->pLayoutWatcher);
        }
        delete m_p->pLayoutWatcher;
        m_p->pLayoutWatcher = nullptr;
        return;
    }
    QMainWindow* pMain = m_pFrame->GetMainWindow();
    if (!m_p->pLayoutTimer)
    {
        m_p->pLayoutTimer = new QTimer(pMain);
        m_p->pLayoutTimer->setSingleShot(true);
        QObject::connect(m_p->pLayoutTimer, &QTimer::timeout, m_p->pLayoutTimer,
                         [this]
                         {
                             if (m_p->fnLayoutChanged)
                                 m_p->fnLayoutChanged();
                         });
    }
    m_p->pLayoutTimer->setInterval(std::max(nDelayMs, 0));
    if (!m_p->pLayoutWatcher)
    {
        m_p->pLayoutWatcher = new CLayoutWatcher(this);
        if (pMain)
            pMain->installEventFilter(m_p->pLayoutWatcher);
        for (const auto& b : m_p->bars)
            if (QDockWidget* pDock = b.pBar->GetDockWidget())
                pDock->installEventFilter(m_p->pLayoutWatcher);
    }
}

void CDockManager::OnLayoutChanged()
{
    // Each change starts the wait again, so a run of changes ends in one call.
    if (m_p->fnLayoutChanged && m_p->pLayoutTimer)
        m_p->pLayoutTimer->start();
}

void CDockManager::FlushLayoutChange()
{
    if (!m_p->pLayoutTimer || !m_p->pLayoutTimer->isActive())
        return;
    m_p->pLayoutTimer->stop();
    if (m_p->fnLayoutChanged)
        m_p->fnLayoutChanged();
}

} // namespace Kit
