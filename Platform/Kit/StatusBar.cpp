#include "Kit/StatusBar.h"

#include "Kit/MDIFrameWnd.h"
#include "Win/Gui/QtConvert.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Win;

namespace Kit
{

namespace
{

void RequireUIThread()
{
    if (!IsUIThread())
        throw std::logic_error("The status bar is changed only on the user-interface thread");
}

// Tells the bar when its panes have been laid out again, so windows over a pane follow it.
class CPaneWatcher : public QObject
{
public:
    explicit CPaneWatcher(CStatusBar* pBar) : m_pBar(pBar) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::Resize || e->type() == QEvent::Move) && m_pBar && m_pBar->IsWindow())
        {
            const RECT rc = m_pBar->GetClientRect();
            m_pBar->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
        }
        return false;
    }
    CStatusBar* m_pBar;
};

// A pane's text. A text wider than the pane (the message pane has what the others leave) is cut
// at the pane's right edge; its tooltip then shows it whole.
class CPaneLabel : public QLabel
{
public:
    explicit CPaneLabel(QWidget* pParent) : QLabel(pParent) { setTextFormat(Qt::PlainText); }

    void SetPaneText(const QString& sText)
    {
        if (text() != sText)
            setText(sText);
        FitToolTip();
    }

protected:
    void resizeEvent(QResizeEvent* pEvent) override
    {
        QLabel::resizeEvent(pEvent);
        FitToolTip();
    }

private:
    void FitToolTip()
    {
        const int nRoom = contentsRect().width() - 2 * std::max(0, indent());
        const bool bCut = !text().isEmpty() && fontMetrics().horizontalAdvance(text()) > nRoom;
        const QString sTip = bCut ? text() : QString();
        if (toolTip() != sTip)
            setToolTip(sTip);
    }
};

// A pane: a page with its text, and a page with a progress bar from the first time the pane
// shows progress. Until then it is sized as if that page were there: a layout gives it what it
// would give a stack of the text and a progress bar as it is when made, measured on a bar of
// the status bar's that is never shown (its hints kept until the font or style changes).
class CPaneStack : public QStackedWidget
{
public:
    CPaneStack(QWidget* pParent, const QProgressBar* pMeasure) : QStackedWidget(pParent), m_pMeasure(pMeasure) {}

    QSize sizeHint() const override
    {
        const QSize size = QStackedWidget::sizeHint();
        return Measured() ? size.expandedTo(m_measured->first) : size;
    }
    QSize minimumSizeHint() const override
    {
        const QSize size = QStackedWidget::minimumSizeHint();
        return Measured() ? size.expandedTo(m_measured->second) : size;
    }

protected:
    void changeEvent(QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange)
            m_measured.reset();
        QStackedWidget::changeEvent(pEvent);
    }

private:
    QPointer<const QProgressBar> m_pMeasure;
    // The bar's size hint and the least a layout gives it.
    mutable std::optional<std::pair<QSize, QSize>> m_measured;

    bool Measured() const
    {
        if (count() > 1 || !m_pMeasure)
            return false; // the pane's own progress bar counts now
        if (!m_measured)
            m_measured.emplace(m_pMeasure->sizeHint(), SmallestInALayout(*m_pMeasure));
        return true;
    }

    // As a stacked layout reckons the least each of its pages gets.
    static QSize SmallestInALayout(const QWidget& widget)
    {
        const QSize hint = widget.sizeHint();
        const QSize minimumHint = widget.minimumSizeHint();
        const QSizePolicy policy = widget.sizePolicy();
        QSize size(0, 0);
        if (policy.horizontalPolicy() != QSizePolicy::Ignored)
            size.setWidth((policy.horizontalPolicy() & QSizePolicy::ShrinkFlag)
                              ? minimumHint.width()
                              : std::max(hint.width(), minimumHint.width()));
        if (policy.verticalPolicy() != QSizePolicy::Ignored)
            size.setHeight((policy.verticalPolicy() & QSizePolicy::ShrinkFlag)
                               ? minimumHint.height()
                               : std::max(hint.height(), minimumHint.height()));
        size = size.boundedTo(widget.maximumSize());
        if (widget.minimumWidth() > 0)
            size.setWidth(widget.minimumWidth());
        if (widget.minimumHeight() > 0)
            size.setHeight(widget.minimumHeight());
        return size.expandedTo(QSize(0, 0));
    }
};

// Holds the row of panes. When the bar is narrower than the panes need, the row keeps the
// width it needs and is cut off at the right: panes never squeeze over one another.
class CPaneClip : public QWidget
{
public:
    explicit CPaneClip(QWidget* pParent) : QWidget(pParent) {}

    void SetRow(QWidget* pRow)
    {
        m_pRow = pRow;
        Place();
    }
    QSize sizeHint() const override { return QSize(0, m_pRow ? m_pRow->sizeHint().height() : 0); }
    QSize minimumSizeHint() const override
    {
        return QSize(0, m_pRow ? m_pRow->minimumSizeHint().height() : 0);
    }

protected:
    void resizeEvent(QResizeEvent* pEvent) override
    {
        QWidget::resizeEvent(pEvent);
        Place();
    }
    bool event(QEvent* pEvent) override
    {
        // The row's panes changed their sizes. Only a change of the row's height reaches the
        // status bar's layout: the clip's width is the bar's, and a pane's new text (each
        // keystroke's column) must not lay out the whole main window again.
        if (pEvent->type() == QEvent::LayoutRequest)
        {
            const std::pair<int, int> heights(sizeHint().height(), minimumSizeHint().height());
            if (heights != m_heights)
            {
                m_heights = heights;
                updateGeometry();
            }
            Place();
        }
        return QWidget::event(pEvent);
    }

public:
    // Lays the row out again, at the width its panes need now.
    void Place()
    {
        if (!m_pRow)
            return;
        const int nNeeded = m_pRow->layout() ? m_pRow->layout()->minimumSize().width() : 0;
        m_pRow->setGeometry(0, 0, std::max(width(), nNeeded), height());
    }

private:
    QPointer<QWidget> m_pRow;
    std::pair<int, int> m_heights{-1, -1}; // the hints the status bar's layout last took
};

} // namespace

struct CStatusBar::SPrivate
{
    struct SPane
    {
        UINT nID = 0;
        UINT nStyle = SBPS_NORMAL;
        int cx = 0;
        std::wstring sText;
        long nTotal = -1; // -1: a text pane
        long nPos = 0;
        bool bShowText = false;
        QStackedWidget* pStack = nullptr;
        CPaneLabel* pLabel = nullptr;
        QProgressBar* pProgress = nullptr; // made when the pane first shows progress
        std::wstring sLongest;             // the widest text the pane has shown
        // sLongest's width and the font it was measured in: each keystroke's new column is
        // measured once, not the widest text again with it.
        int nLongestWidth = 0;
        QFont longestFont;
    };
    std::vector<SPane> panes;
    QPointer<QWidget> pRow;
    QPointer<QProgressBar> pMeasure; // never shown: the panes' sizes until they show progress
    QPointer<CPaneWatcher> pWatcher;

    // A pane of a fixed width is never narrower than the widest text it has shown, at the
    // label's font: a text is never cut ("OV" for "OVR").
    static int FittingWidth(SPane& p)
    {
        const QFont font = p.pLabel->font();
        const QFontMetrics metrics(font);
        if (p.longestFont != font || p.sLongest.empty())
        {
            p.longestFont = font;
            p.nLongestWidth = metrics.horizontalAdvance(ToQString(p.sLongest));
        }
        // The label shows the pane's text: Apply has just set it.
        const int nText = metrics.horizontalAdvance(p.pLabel->text());
        if (nText > p.nLongestWidth)
        {
            p.sLongest = p.sText;
            p.nLongestWidth = nText;
        }
        if (p.sLongest.empty())
            return 0;
        // The label's frame and indent around its text, as it measures itself.
        const int nAround = p.pLabel->sizeHint().width() - nText;
        return p.nLongestWidth + std::max(0, nAround);
    }

    SPane* At(int n) { return n >= 0 && n < int(panes.size()) ? &panes[std::size_t(n)] : nullptr; }
    const SPane* At(int n) const
    {
        return n >= 0 && n < int(panes.size()) ? &panes[std::size_t(n)] : nullptr;
    }

    void Apply(SPane& p)
    {
        if (!p.pStack)
            return;
        p.pLabel->SetPaneText(ToQString(p.sText));
        // Each of these lays the row out again even when nothing changes: a new text (each
        // keystroke's column) sets only what differs.
        const QFrame::Shape eShape = (p.nStyle & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel;
        if (p.pLabel->frameShape() != eShape)
            p.pLabel->setFrameShape(eShape);
        if (p.pLabel->frameShadow() != QFrame::Sunken)
            p.pLabel->setFrameShadow(QFrame::Sunken);
        const bool bStretch = (p.nStyle & SBPS_STRETCH) != 0;
        p.pStack->setMinimumWidth(bStretch ? p.cx : 0);
        if (bStretch)
            p.pStack->setMaximumWidth(QWIDGETSIZE_MAX);
        else
            p.pStack->setFixedWidth(std::max(p.cx, FittingWidth(p)));
        if (auto* pLayout = qobject_cast<QHBoxLayout*>(pRow ? pRow->layout() : nullptr))
        {
            const int nAt = pLayout->indexOf(p.pStack);
            if (nAt < 0 || pLayout->stretch(nAt) != (bStretch ? 1 : 0))
                pLayout->setStretchFactor(p.pStack, bStretch ? 1 : 0);
        }
        const bool bProgress = p.nTotal >= 0;
        if (bProgress && !p.pProgress)
        {
            p.pProgress = new QProgressBar(p.pStack);
            p.pStack->addWidget(p.pProgress);
        }
        if (bProgress)
        {
            p.pProgress->setRange(0, int(p.nTotal));
            p.pProgress->setValue(int(p.nPos));
            p.pProgress->setTextVisible(p.bShowText);
            p.pProgress->setFormat(p.bShowText ? ToQString(p.sText) : QString());
        }
        p.pStack->setCurrentWidget(bProgress ? static_cast<QWidget*>(p.pProgress) : p.pLabel);
        if (auto* pClip = dynamic_cast<CPaneClip*>(pRow ? pRow->parentWidget() : nullptr))
            pClip->Place();
    }
};

CStatusBar::CStatusBar() : m_p(std::make_unique<SPrivate>()) {}

CStatusBar::~CStatusBar()
{
    if (m_p->pWatcher)
        m_p->pWatcher->m_pBar = nullptr;
}

QWidget* CStatusBar::CreateWidget(QWidget* pParent)
{
    auto* pBar = new QStatusBar(pParent);
    pBar->setSizeGripEnabled(false);
    // Panes that do not fit are cut off at the right, as a narrow window's status bar does;
    // they never make the frame wider.
    auto* pClip = new CPaneClip(pBar);
    pClip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* pRow = new QWidget(pClip);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(2);
    pClip->SetRow(pRow);
    pBar->addWidget(pClip, 1);
    m_p->pRow = pRow;
    m_p->pWatcher = new CPaneWatcher(this);
    m_p->pWatcher->setParent(pRow);
    pRow->installEventFilter(m_p->pWatcher);
    return pBar;
}

bool CStatusBar::CreateBar(CWnd* pParent, UINT nID)
{
    RequireUIThread();
    if (!Create(pParent, nID, RECT{0, 0, 0, 20}, WS_CHILD | WS_VISIBLE))
        return false;
    if (auto* pFrame = dynamic_cast<CMDIFrameWnd*>(pParent))
        if (QMainWindow* pMain = pFrame->GetMainWindow())
            pMain->setStatusBar(qobject_cast<QStatusBar*>(GetWidget()));
    return true;
}

bool CStatusBar::SetIndicators(int nCount)
{
    RequireUIThread();
    if (!m_p->pRow || nCount < 0)
        return false;
    for (auto& p : m_p->panes)
        delete p.pStack;
    m_p->panes.assign(std::size_t(nCount), SPrivate::SPane{});
    if (!m_p->pMeasure)
    {
        m_p->pMeasure = new QProgressBar(m_p->pRow);
        m_p->pMeasure->hide();
    }
    auto* pLayout = static_cast<QHBoxLayout*>(m_p->pRow->layout());
    for (auto& p : m_p->panes)
    {
        p.pStack = new CPaneStack(m_p->pRow, m_p->pMeasure);
        p.pLabel = new CPaneLabel(p.pStack);
        p.pStack->addWidget(p.pLabel);
        pLayout->addWidget(p.pStack);
        p.pStack->installEventFilter(m_p->pWatcher);
        m_p->Apply(p);
    }
    return true;
}

int CStatusBar::GetCount() const
{
    return int(m_p->panes.size());
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    RequireUIThread();
    if (auto* p = m_p->At(nIndex))
    {
        p->nID = nID;
        p->nStyle = nStyle;
        p->cx = cxWidth;
        m_p->Apply(*p);
    }
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    const auto* p = m_p->At(nIndex);
    return p ? p->nID : 0;
}

int CStatusBar::CommandToIndex(UINT nID) const
{
    for (std::size_t i = 0; i < m_p->panes.size(); ++i)
        if (m_p->panes[i].nID == nID)
            return int(i);
    return -1;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    const auto* p = m_p->At(nIndex);
    return p ? p->nStyle : 0;
}

int CStatusBar::GetPaneWidth(int nIndex) const
{
    const auto* p = m_p->At(nIndex);
    return p ? p->cx : 0;
}

void CStatusBar::SetPaneText(int nIndex, const std::wstring& sText)
{
    RequireUIThread();
    if (auto* p = m_p->At(nIndex))
    {
        p->sText = sText;
        m_p->Apply(*p);
    }
}

std::wstring CStatusBar::GetPaneText(int nIndex) const
{
    const auto* p = m_p->At(nIndex);
    return p ? p->sText : std::wstring();
}

void CStatusBar::EnablePaneProgressBar(int nIndex, long nTotal, bool bDisplayText)
{
    RequireUIThread();
    if (auto* p = m_p->At(nIndex))
    {
        p->nTotal = nTotal < 0 ? -1 : nTotal;
        p->nPos = 0;
        p->bShowText = bDisplayText;
        m_p->Apply(*p);
    }
}

bool CStatusBar::IsPaneProgressBar(int nIndex) const
{
    const auto* p = m_p->At(nIndex);
    return p && p->nTotal >= 0;
}

long CStatusBar::GetPaneProgressTotal(int nIndex) const
{
    const auto* p = m_p->At(nIndex);
    return p ? p->nTotal : -1;
}

void CStatusBar::SetPaneProgress(int nIndex, long nCurr)
{
    RequireUIThread();
    auto* p = m_p->At(nIndex);
    if (!p || p->nTotal < 0 || nCurr < 0 || nCurr > p->nTotal)
        return;
    p->nPos = nCurr;
    m_p->Apply(*p);
}

long CStatusBar::GetPaneProgress(int nIndex) const
{
    const auto* p = m_p->At(nIndex);
    return p && p->nTotal >= 0 ? p->nPos : 0;
}

RECT CStatusBar::GetItemRect(int nIndex) const
{
    const auto* p = m_p->At(nIndex);
    if (!p || !p->pStack || !GetWidget())
        return RECT{};
    const QRect rc(p->pStack->mapTo(GetWidget(), QPoint(0, 0)), p->pStack->size());
    return ToRECT(rc);
}

} // namespace Kit
