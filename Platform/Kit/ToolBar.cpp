#include "Kit/ToolBar.h"

#include "Kit/MDIFrameWnd.h"
#include "Kit/ToolBarImages.h"
#include "Kit/VisualManager.h"
#include "Win/Color.h"
#include "Win/Gui/App.h"
#include "Win/Gui/BoundedWait.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Mnemonic.h"
#include "Win/Gui/QtConvert.h"

#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace Win;

namespace Kit
{

namespace
{

Qt::ToolBarArea ToolBarAreaOf(DWORD dwStyle)
{
    if (dwStyle & CBRS_ALIGN_TOP)
        return Qt::TopToolBarArea;
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    if (dwStyle & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    if (dwStyle & CBRS_ALIGN_RIGHT)
        return Qt::RightToolBarArea;
    return Qt::TopToolBarArea;
}

Qt::ToolBarAreas AreasOf(DWORD dwStyle)
{
    Qt::ToolBarAreas areas;
    if (dwStyle & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    if (dwStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwStyle & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    return areas;
}

QMainWindow* MainWindowOf(QWidget* pBar)
{
    return pBar ? qobject_cast<QMainWindow*>(pBar->parentWidget()) : nullptr;
}

std::map<std::wstring, std::map<UINT, SToolBarResource>>& Resources()
{
    static std::map<std::wstring, std::map<UINT, SToolBarResource>> s_resources;
    return s_resources;
}

// The cells of each registered resource's strip as a bar that keeps its images to itself cuts
// them, cut at the first such bar: a document window makes its bars each time it opens, and
// their lists share these pixels instead of each cutting a copy.
std::map<const SToolBarResource*, std::unique_ptr<CImageList>>& OwnImageCells()
{
    static std::map<const SToolBarResource*, std::unique_ptr<CImageList>> s_cells;
    return s_cells;
}

const CImageList* OwnImageCellsOf(const SToolBarResource& res)
{
    std::unique_ptr<CImageList>& pCells = OwnImageCells()[&res];
    if (!pCells)
    {
        pCells = std::make_unique<CImageList>();
        CBitmap strip;
        if (res.bmImages.GetImage())
            strip.CreateFromImage(*res.bmImages.GetImage());
        pCells->Create(res.cxImage, res.cyImage, ILC_COLOR32 | ILC_MASK, 0, 4);
        pCells->Add(&strip, res.crMask);
    }
    return pCells.get();
}

} // namespace

// ---- Toolbar resources ----------------------------------------------------------------------

void RegisterToolBarResource(UINT nID, SToolBarResource res, std::wstring_view sModule)
{
    SToolBarResource& entry = Resources()[std::wstring(sModule)][nID];
    entry = std::move(res);
    // A resource registered again under its number is cut again from its new strip.
    OwnImageCells().erase(&entry);
}

const SToolBarResource* FindToolBarResource(UINT nID, std::wstring_view sModule)
{
    auto& all = Resources();
    if (!sModule.empty())
    {
        const auto itModule = all.find(std::wstring(sModule));
        if (itModule != all.end())
        {
            const auto it = itModule->second.find(nID);
            if (it != itModule->second.end())
                return &it->second;
        }
    }
    for (auto& [sName, byId] : all)
    {
        const auto it = byId.find(nID);
        if (it != byId.end())
            return &it->second;
    }
    return nullptr;
}

// ---- CToolBarButton ---------------------------------------------------------------------------

CToolBarButton::CToolBarButton(UINT nID, int nImage, const std::wstring& sText, bool bUserButton,
                               bool bLocked)
    : m_nID(nID), m_nImage(nImage), m_sText(sText), m_bUserButton(bUserButton), m_bLocked(bLocked)
{
}

CToolBarButton::~CToolBarButton()
{
    // The handler outlives its button (only its owner releases it); it must not keep
    // reaching a button that is gone.
    if (m_pHandler)
        m_pHandler->AttachButton(nullptr);
}

std::unique_ptr<CToolBarButton> CToolBarButton::Copy() const
{
    std::unique_ptr<CToolBarButton> pCopy = CreateEmpty();
    pCopy->CopyFrom(*this);
    return pCopy;
}

std::unique_ptr<CToolBarButton> CToolBarButton::CreateEmpty() const
{
    return std::make_unique<CToolBarButton>();
}

void CToolBarButton::CopyFrom(const CToolBarButton& src)
{
    m_nID = src.m_nID;
    m_nImage = src.m_nImage;
    m_sText = src.m_sText;
    m_sShownText = src.m_sShownText;
    m_nStyle = src.m_nStyle;
    m_bText = src.m_bText;
    m_crTransparent = src.m_crTransparent;
    m_bUserButton = src.m_bUserButton;
    m_bLocked = src.m_bLocked;
    m_bPlacedByUser = src.m_bPlacedByUser;
    m_rcUser = src.m_rcUser;
    // The copy is the button from now on; the handler follows it.
    m_pHandler = std::exchange(src.m_pHandler, nullptr);
    if (m_pHandler)
        m_pHandler->AttachButton(this);
}

void CToolBarButton::SetHandler(IToolBarControlHandler* pHandler)
{
    m_pHandler = pHandler;
    if (m_pHandler)
        m_pHandler->AttachButton(this);
}

void CToolBarButton::SetImage(int nImage)
{
    Change(m_nImage, nImage);
}

void CToolBarButton::SetText(const std::wstring& sText)
{
    Change(m_sText, sText);
}

void CToolBarButton::SetShownText(const std::wstring& sText)
{
    if (sText != m_sShownText)
        Change(m_sShownText, sText);
}

void CToolBarButton::SetStopsWaits(bool bStops)
{
    Change(m_bStopsWaits, bStops);
}

void CToolBarButton::SetStyle(UINT nStyle)
{
    Change(m_nStyle, nStyle);
}

void CToolBarButton::ShowText(bool bShow)
{
    Change(m_bText, bShow);
}

void CToolBarButton::SetTransparentColor(COLORREF cr)
{
    Change(m_crTransparent, cr);
}

QImage CToolBarButton::ButtonImage() const
{
    if (m_nImage < 0)
        return QImage();
    if (m_bLocked && m_pBar)
        return MakeColourTransparent(m_pBar->GetLockedImages().GetImage(m_nImage), m_crTransparent);
    return CToolBarImages::Get().GetImage(m_nImage, m_crTransparent);
}

namespace
{

// A toolbar button takes no Alt+letter: the mnemonic mark of its caption belongs to the command's
// menu entry, and as the button's own it would take the key from the menu bar ("Sav&e All" on the
// toolbar and "&Edit" in the bar made Alt+E ambiguous once the button was enabled, and every
// other Alt+E went to the button).
QString ButtonText(const std::wstring& sCaption)
{
    QString sText = ToQString(StripMnemonics(sCaption));
    sText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return sText;
}

// The action of a button on the bar, which makes the button's widget inside the bar (the
// toolkit deletes it when the bar lets it go). A widget handed to the toolkit's own widget
// action is taken out of its parent when placed and out of the bar when the bar goes (as is
// the control put into a box with it), and taking a widget out of a window walks every widget
// the window holds: with a toolbar per document, opening and closing thousands of documents
// cost the square of their number.
class CButtonAction : public QWidgetAction
{
public:
    CButtonAction(QToolBar* pBar, std::function<QWidget*(QWidget*)> fnCreate)
        : QWidgetAction(pBar), m_fnCreate(std::move(fnCreate))
    {
    }

protected:
    // One bar shows it, once.
    QWidget* createWidget(QWidget* pParent) override
    {
        const std::function<QWidget*(QWidget*)> fnCreate = std::exchange(m_fnCreate, nullptr);
        return fnCreate ? fnCreate(pParent) : nullptr;
    }

private:
    std::function<QWidget*(QWidget*)> m_fnCreate;
};

} // namespace

QWidget* CToolBarButton::CreateButtonWidget(CToolBar* pBar, QWidget* pParent)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setAutoRaise((pBar->m_dwCtrlStyle & TBSTYLE_FLAT) != 0);
    pButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(pButton, &QToolButton::clicked, pButton,
                     [pBar, this]
                     {
                         // A check box, or a marked button, keeps its own mark; the command sets
                         // it on the next update.
                         if (m_nStyle & (TBBS_CHECKBOX | TBBS_CHECKED))
                             UpdateButtonWidget();
                         pBar->SendCommand(m_nID);
                     });
    return pButton;
}

bool CToolBarButton::IsOnBar() const
{
    if (m_nStyle & TBBS_HIDDEN)
        return false;
    return !m_bPlacedByUser || m_rcUser.right >= 0 || m_rcUser.bottom >= 0;
}

void CToolBarButton::ShowOnBar()
{
    // The empty space before a button goes off the bar with it: it would keep its width there.
    if (m_pAction)
        m_pAction->setVisible(IsOnBar());
    if (m_pGapAction)
        m_pGapAction->setVisible(IsOnBar());
}

namespace
{

// The face of a button with a picture of the shared list, taken from the list when the button is
// first painted (or its pixmap first asked for), not when the button is made: a program makes
// every bar's buttons at its start, those of the bars behind tabs and the hidden ones among them,
// and the list reads a picture from its resource only when it is first wanted.
class CPendingPictureEngine : public QIconEngine
{
public:
    CPendingPictureEngine(int nImage, COLORREF crTransparent) : m_nImage(nImage), m_crTransparent(crTransparent) {}

    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode eMode, QIcon::State eState) override
    {
        Icon().paint(pPainter, rect, Qt::AlignCenter, eMode, eState);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode eMode, QIcon::State eState) override
    {
        return Icon().pixmap(size, eMode, eState);
    }
    QSize actualSize(const QSize& size, QIcon::Mode eMode, QIcon::State eState) override
    {
        if (m_bRead)
            return m_icon.actualSize(size, eMode, eState);
        // The list's picture size, as a pixmap's icon gives it, without reading the picture.
        QSize actual(CToolBarImages::kImageSize, CToolBarImages::kImageSize);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QList<QSize> availableSizes(QIcon::Mode eMode, QIcon::State eState) override
    {
        return Icon().availableSizes(eMode, eState);
    }
    bool isNull() override { return m_bRead ? m_icon.isNull() : false; }
    QIconEngine* clone() const override { return new CPendingPictureEngine(*this); }

private:
    const QIcon& Icon()
    {
        if (!m_bRead)
        {
            const QImage image = CToolBarImages::Get().GetImage(m_nImage, m_crTransparent);
            m_icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
            m_bRead = true;
        }
        return m_icon;
    }

    int m_nImage;
    COLORREF m_crTransparent;
    bool m_bRead = false;
    QIcon m_icon;
};

} // namespace

void CToolBarButton::UpdateButtonWidget()
{
    // A button placed off the bar stays off it when its text or state changes.
    ShowOnBar();
    auto* pButton = qobject_cast<QToolButton*>(m_pWidget);
    if (!pButton)
    {
        if (m_pWidget)
            m_pWidget->setEnabled(!(m_nStyle & TBBS_DISABLED));
        return;
    }
    const int cxPlaced = int(m_rcUser.right - m_rcUser.left);
    const bool bClipped = m_bPlacedByUser && cxPlaced > 2 && cxPlaced < CToolBarImages::kImageSize;
    QImage image;
    bool bPicture = false;
    if (!m_bLocked && !bClipped && m_nImage >= 0 && m_nImage < CToolBarImages::Get().GetCount())
    {
        pButton->setIcon(QIcon(new CPendingPictureEngine(m_nImage, m_crTransparent)));
        bPicture = true;
    }
    else
    {
        image = ButtonImage();
        // A button placed narrower than its picture shows the middle of it, as a bar draws a picture
        // clipped to its button, rather than the whole picture shrunk to a smudge.
        if (!image.isNull() && m_bPlacedByUser && cxPlaced > 2 && image.width() > cxPlaced)
            image = image.copy((image.width() - (cxPlaced - 2)) / 2, 0, cxPlaced - 2, image.height());
        pButton->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        bPicture = !image.isNull();
    }
    pButton->setText(ButtonText(GetShownText()));
    if (!bPicture)
        pButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        pButton->setToolButtonStyle(m_bText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // A button its command marks (the update's SetCheck or SetRadio) is drawn pressed, as a
    // check box is: the mode or the view that is on reads as on.
    pButton->setCheckable((m_nStyle & (TBBS_CHECKBOX | TBBS_CHECKED)) != 0);
    pButton->setChecked((m_nStyle & TBBS_CHECKED) != 0);
    pButton->setEnabled(!(m_nStyle & TBBS_DISABLED));
    pButton->setToolTip(ToolTipFor(GetShownText()));
    CBoundedWait::SetStopControl(pButton, m_bStopsWaits);
}

Win::SIZE CToolBarButton::GetNeededSize() const
{
    if (!m_pWidget)
        return Win::SIZE{0, 0};
    const QSize size = m_pWidget->sizeHint();
    return Win::SIZE{size.width(), size.height()};
}

QString CToolBarButton::ToolTipFor(const std::wstring& sText) const
{
    // Tool tips show a caption without its mnemonic marks ("&&" stays one '&').
    if (!m_pBar || !(m_pBar->GetBarStyle() & CBRS_TOOLTIPS))
        return QString();
    QString s;
    const QString sIn = ToQString(sText);
    for (qsizetype i = 0; i < sIn.size(); ++i)
    {
        if (sIn[i] == QLatin1Char('&') && i + 1 < sIn.size())
            ++i;
        else if (sIn[i] == QLatin1Char('&'))
            continue;
        s += sIn[i];
    }
    return s;
}

void CToolBarButton::OnMove()
{
    ShowOnBar();
    if (m_pWidget && m_bPlacedByUser)
    {
        const int cx = m_rcUser.right - m_rcUser.left;
        const int cy = m_rcUser.bottom - m_rcUser.top;
        if (cx > 0 && cy > 0)
        {
            const bool bResized = m_pWidget->width() != cx;
            m_pWidget->setFixedSize(cx, cy);
            // Its picture is cut to the new width.
            if (bResized && qobject_cast<QToolButton*>(m_pWidget))
                UpdateButtonWidget();
        }
    }
}

void CToolBarButton::ReportMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (m_pHandler)
        m_pHandler->OnControlMessage(message, wParam, lParam);
}

void CToolBarButton::ReportNotify(UINT nCode) const
{
    if (m_pHandler)
        m_pHandler->OnControlNotify(nCode);
}

// ---- CToolBar -------------------------------------------------------------------------------

CToolBar::CToolBar() = default;

CToolBar::~CToolBar()
{
    if (m_nIdleHandler >= 0 && CApp::Get())
        CApp::Get()->RemoveIdleHandler(m_nIdleHandler);
    m_nIdleHandler = -1;
    if (IsWindow())
        DestroyWindow();
}

QWidget* CToolBar::CreateWidget(QWidget* pParent)
{
    auto* pBar = new QToolBar(pParent);
    pBar->setIconSize(QSize(CToolBarImages::kImageSize, CToolBarImages::kImageSize));
    pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return pBar;
}

void CToolBar::SetCompact(bool bCompact)
{
    if (QToolBar* pBar = GetToolBarWidget())
    {
        pBar->setProperty(kCompactBarProperty, bCompact);
        if (QLayout* pLayout = pBar->layout())
            pLayout->invalidate();
        pBar->updateGeometry();
    }
}

bool CToolBar::IsCompact() const
{
    const QToolBar* pBar = GetToolBarWidget();
    return pBar && pBar->property(kCompactBarProperty).toBool();
}

QToolBar* CToolBar::GetToolBarWidget() const
{
    return qobject_cast<QToolBar*>(GetWidget());
}

bool CToolBar::CreateEx(CWnd* pParent, DWORD dwCtrlStyle, DWORD dwStyle, RECT rcBorders, UINT nID)
{
    m_dwBarStyle = dwStyle;
    m_dwCtrlStyle = dwCtrlStyle;
    // The bar styles share the style word with the window styles; the window is told only its own.
    const DWORD dwWndStyle = (dwStyle & 0xFFFF0000u & ~CBRS_GRIPPER) | WS_CHILD;
    if (!CWnd::Create(pParent, nID, RECT{0, 0, 0, 0}, dwWndStyle))
        return false;
    QToolBar* pBar = GetToolBarWidget();
    pBar->setContentsMargins(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    pBar->setMovable((dwStyle & CBRS_GRIPPER) != 0);
    pBar->setFloatable((dwStyle & CBRS_GRIPPER) != 0);
    if (QMainWindow* pMain = MainWindowOf(pBar))
    {
        pMain->addToolBar(ToolBarAreaOf(dwStyle), pBar);
        if (dwStyle & WS_VISIBLE)
            pBar->show();
    }
    if (CApp::Get() && m_nIdleHandler < 0)
        m_nIdleHandler = CApp::Get()->AddIdleHandler(
            [this](long)
            {
                UpdateButtons();
                return false;
            });
    return true;
}

void CToolBar::EnableDocking(DWORD dwDockStyle)
{
    if (QToolBar* pBar = GetToolBarWidget())
    {
        const Qt::ToolBarAreas areas = AreasOf(dwDockStyle);
        pBar->setAllowedAreas(areas ? areas : Qt::ToolBarAreas(Qt::NoToolBarArea));
        pBar->setFloatable(true);
    }
}

void CToolBar::DockInFrame()
{
    QToolBar* pBar = GetToolBarWidget();
    QMainWindow* pMain = pBar ? qobject_cast<QMainWindow*>(pBar->window()) : nullptr;
    if (!pMain)
        return;
    if (pBar->isFloating() || pMain->toolBarArea(pBar) == Qt::NoToolBarArea)
        pMain->addToolBar(ToolBarAreaOf(m_dwBarStyle), pBar);
}

bool CToolBar::LoadToolBar(UINT nResourceID, UINT /*nHotBitmap*/, bool bLocked, std::wstring_view sModule)
{
    // The hot images only change how the look draws a button under the mouse; every look
    // here highlights the button itself, so they are not needed.
    const SToolBarResource* pRes = FindToolBarResource(nResourceID, sModule);
    if (!pRes || !IsWindow())
        return false;
    RemoveAllButtons();
    int nFirst = -1;
    if (bLocked)
    {
        m_lockedImages.Create(pRes->cxImage, pRes->cyImage, ILC_COLOR32 | ILC_MASK, 0, 4);
        nFirst = m_lockedImages.Add(*OwnImageCellsOf(*pRes));
        // The bar's own images keep their size (a mode button's picture is wider than high).
        if (QToolBar* pBar = GetToolBarWidget())
            pBar->setIconSize(QSize(pRes->cxImage, pRes->cyImage));
    }
    else
    {
        CBitmap strip;
        if (pRes->bmImages.GetImage())
            strip.CreateFromImage(*pRes->bmImages.GetImage());
        nFirst = CToolBarImages::Get().AddBitmap(&strip, pRes->crMask);
    }
    int nImage = 0;
    for (const UINT nID : pRes->aIDs)
    {
        if (nID == 0)
        {
            InsertSeparator();
            continue;
        }
        const int nIndex = nFirst >= 0 ? nFirst + nImage : -1;
        ++nImage;
        if (!bLocked && nIndex >= 0)
            CToolBarImages::Get().SetCommandImage(nID, nIndex, false);
        InsertButton(CToolBarButton(nID, nIndex, {}, false, bLocked));
    }
    return true;
}

CToolBarButton* CToolBar::GetButton(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_aButtons[std::size_t(nIndex)].get() : nullptr;
}

int CToolBar::InsertButton(const CToolBarButton& button, int nPos)
{
    if (!IsWindow())
        return -1;
    if (nPos < 0 || nPos > GetCount())
        nPos = GetCount();
    std::unique_ptr<CToolBarButton> pCopy = button.Copy();
    CToolBarButton* pButton = pCopy.get();
    m_aButtons.insert(m_aButtons.begin() + nPos, std::move(pCopy));
    ShowButton(pButton, nPos);
    return nPos;
}

int CToolBar::InsertSeparator(int nPos)
{
    CToolBarButton separator;
    separator.SetStyle(TBBS_SEPARATOR);
    return InsertButton(separator, nPos);
}

void CToolBar::ShowButton(CToolBarButton* pButton, int nPos)
{
    QToolBar* pBar = GetToolBarWidget();
    pButton->m_pBar = this;
    QAction* pBefore = nPos + 1 < GetCount() ? FrontAction(m_aButtons[std::size_t(nPos) + 1].get()) : nullptr;
    if (pButton->IsSeparator())
    {
        pButton->m_pAction = pBar->insertSeparator(pBefore);
        pButton->m_pWidget = pBar->widgetForAction(pButton->m_pAction);
        return;
    }
    auto* pAction = new CButtonAction(pBar, [this, pButton](QWidget* pParent)
                                      { return pButton->CreateButtonWidget(this, pParent); });
    pBar->insertAction(pBefore, pAction);
    pButton->m_pAction = pAction;
    pButton->m_pWidget = pBar->widgetForAction(pAction);
    pButton->UpdateButtonWidget();
    if (pButton->m_bPlacedByUser)
        pButton->OnMove();
}

QAction* CToolBar::FrontAction(const CToolBarButton* pButton)
{
    return pButton->m_pGapAction ? pButton->m_pGapAction : pButton->m_pAction;
}

void CToolBar::HideButton(CToolBarButton* pButton)
{
    if (QAction* pGap = std::exchange(pButton->m_pGapAction, nullptr))
    {
        if (QToolBar* pBar = GetToolBarWidget())
            pBar->removeAction(pGap);
        delete pGap;
        delete std::exchange(pButton->m_pGap, nullptr);
    }
    pButton->DestroyButtonWidget();
    QAction* pAction = std::exchange(pButton->m_pAction, nullptr);
    const QPointer<QWidget> pWidget = std::exchange(pButton->m_pWidget, nullptr);
    if (pAction)
    {
        if (QToolBar* pBar = GetToolBarWidget())
            pBar->removeAction(pAction);
        delete pAction;
    }
    // The bar lets it go to a later deletion; it goes with its button.
    delete pWidget.data();
}

bool CToolBar::RemoveButton(int nIndex)
{
    CToolBarButton* pButton = GetButton(nIndex);
    if (!pButton)
        return false;
    HideButton(pButton);
    m_aButtons.erase(m_aButtons.begin() + nIndex);
    return true;
}

void CToolBar::RemoveAllButtons()
{
    while (GetCount() > 0)
        RemoveButton(GetCount() - 1);
}

int CToolBar::CommandToIndex(UINT nID) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_aButtons[std::size_t(i)]->GetID() == nID)
            return i;
    return -1;
}

int CToolBar::HandlerToIndex(const IToolBarControlHandler* pHandler) const
{
    if (!pHandler)
        return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (m_aButtons[std::size_t(i)]->GetHandler() == pHandler)
            return i;
    return -1;
}

bool CToolBar::SetButtonIcon(int nIndex, HICON hIcon)
{
    CToolBarButton* pButton = GetButton(nIndex);
    if (!pButton || !hIcon)
        return false;
    int nImage = -1;
    if (pButton->IsLocked())
    {
        if (!m_lockedImages.IsCreated())
            m_lockedImages.Create(CToolBarImages::kImageSize, CToolBarImages::kImageSize, ILC_COLOR32 | ILC_MASK, 0, 4);
        nImage = m_lockedImages.Add(hIcon);
    }
    else
        nImage = CToolBarImages::Get().AddIcon(hIcon);
    if (nImage < 0)
        return false;
    pButton->SetImage(nImage);
    return true;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (CToolBarButton* pButton = GetButton(nIndex))
    {
        pButton->SetStyle(nStyle);
        if (pButton->m_pWidget)
            pButton->m_pWidget->update();
    }
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    const CToolBarButton* pButton = GetButton(nIndex);
    return pButton ? pButton->GetStyle() : 0;
}

RECT CToolBar::GetItemRect(int nIndex) const
{
    const CToolBarButton* pButton = GetButton(nIndex);
    QToolBar* pBar = GetToolBarWidget();
    if (!pButton || !pButton->m_pAction || !pBar)
        return RECT{};
    QWidget* pWidget = pBar->widgetForAction(pButton->m_pAction);
    return pWidget ? ToRECT(pWidget->geometry()) : RECT{};
}

bool CToolBar::SetButtonRect(int nIndex, const RECT& rect)
{
    CToolBarButton* pButton = GetButton(nIndex);
    if (!pButton)
        return false;
    pButton->m_bPlacedByUser = true;
    const RECT rcNow = GetItemRect(nIndex);
    const bool bChanged = rcNow.left != rect.left || rcNow.top != rect.top || rcNow.right != rect.right ||
                          rcNow.bottom != rect.bottom;
    if (bChanged)
    {
        pButton->m_rcUser = rect;
        pButton->OnMove();
        PlaceAtLeftEdges();
    }
    return true;
}

namespace
{

// The width the bar's layout gives the widget: its own while it is shown, else the one it asks
// for (a widget in the overflow keeps the geometry it last had on the bar).
int LaidOutWidth(const QWidget* pWidget)
{
    if (pWidget->isVisible())
        return pWidget->width();
    const int cxHint = pWidget->sizeHint().expandedTo(pWidget->minimumSizeHint()).width();
    return std::clamp(cxHint, pWidget->minimumWidth(), pWidget->maximumWidth());
}

} // namespace

void CToolBar::PlaceAtLeftEdges()
{
    QToolBar* pBar = GetToolBarWidget();
    // Where the layout puts the buttons is known only on a bar that is laid out; a bar shown
    // later is placed when it gets its size.
    if (!pBar || !pBar->isVisible() || pBar->orientation() != Qt::Horizontal || !pBar->layout())
        return;
    QLayout* pLayout = pBar->layout();
    pLayout->activate();
    // The gaps are worked out afresh from the bar's items each time (the same rectangles give the
    // same gaps): the layout places its items one after another, each followed by the spacing,
    // a gap being an item of its own. Measuring a button's place on the bar instead reads a
    // stale place for a button the bar has moved into its overflow list, and the gap before it
    // grew with every layout.
    const int cxSpacing = std::max(0, pLayout->spacing());
    // The room the layout gives its items: its rectangle less its margins and the handle a bar
    // in a main window has, counted from where the first item starts.
    const QMargins margins = pLayout->contentsMargins();
    const int cxHandle = pBar->isMovable() && qobject_cast<QMainWindow*>(pBar->parentWidget())
                             ? pBar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, pBar)
                             : 0;
    const int cxRoom = pLayout->geometry().width() - margins.left() - margins.right() - cxHandle;
    std::map<const QAction*, CToolBarButton*> buttonOf;
    std::map<const QAction*, CToolBarButton*> gapOf;
    for (const auto& pButton : m_aButtons)
    {
        if (pButton->m_pAction)
            buttonOf[pButton->m_pAction] = pButton.get();
        if (pButton->m_pGapAction)
            gapOf[pButton->m_pGapAction] = pButton.get();
    }
    struct SGap
    {
        CToolBarButton* pButton;
        int cxWanted;
    };
    std::vector<SGap> aGaps;
    int x = -1;
    int xEnd = 0;
    int xLimit = 0;
    for (QAction* pAction : pBar->actions())
    {
        if (!pAction->isVisible())
            continue;
        QWidget* pWidget = pBar->widgetForAction(pAction);
        if (!pWidget)
            continue;
        if (x < 0)
        {
            x = pWidget->isVisible() ? pWidget->geometry().left() : margins.left() + cxHandle;
            xLimit = x + cxRoom;
        }
        if (gapOf.count(pAction))
            continue; // counted with its button, below
        auto itButton = buttonOf.find(pAction);
        CToolBarButton* pButton = itButton != buttonOf.end() ? itButton->second : nullptr;
        if (pButton && pButton->m_bPlacedByUser && pButton->m_rcUser.left > 0)
        {
            // A gap (new or kept) is an item with the spacing after it.
            const int cxGap = std::max(0, int(pButton->m_rcUser.left) - x - cxSpacing);
            if (pButton->m_pGap || cxGap > 0)
            {
                aGaps.push_back(SGap{pButton, cxGap});
                x += cxGap + cxSpacing;
            }
        }
        else if (pButton && pButton->m_pGap)
            aGaps.push_back(SGap{pButton, 0});
        x += LaidOutWidth(pWidget);
        xEnd = x;
        x += cxSpacing;
    }
    // Past the bar's room a button would go into the overflow list: the gaps give way, the last
    // first, and the buttons placed at the right edge end where the room does.
    for (int nExcess = xEnd - xLimit; nExcess > 0 && !aGaps.empty();)
    {
        auto it = std::find_if(aGaps.rbegin(), aGaps.rend(), [](const SGap& g) { return g.cxWanted > 0; });
        if (it == aGaps.rend())
            break;
        const int nCut = std::min(nExcess, it->cxWanted);
        it->cxWanted -= nCut;
        nExcess -= nCut;
    }
    bool bChanged = false;
    for (const SGap& gap : aGaps)
    {
        CToolBarButton* pButton = gap.pButton;
        if (!pButton->m_pGap)
        {
            // Made by its action inside the bar, as the buttons are: a widget handed to the
            // bar (insertWidget) leaves the window when it is set and again when the bar goes,
            // and each time Qt walks the focus chain of the whole main window, which holds
            // every open document's widgets.
            auto* pGapAction = new CButtonAction(pBar,
                                                 [](QWidget* pParent)
                                                 {
                                                     auto* pGap = new QWidget(pParent);
                                                     pGap->setFixedHeight(1);
                                                     return pGap;
                                                 });
            pBar->insertAction(pButton->m_pAction, pGapAction);
            pButton->m_pGapAction = pGapAction;
            pButton->m_pGap = pBar->widgetForAction(pGapAction);
            if (!pButton->m_pGap)
                continue;
            bChanged = true;
        }
        if (pButton->m_pGap->minimumWidth() != gap.cxWanted || pButton->m_pGap->maximumWidth() != gap.cxWanted)
        {
            pButton->m_pGap->setFixedWidth(gap.cxWanted);
            bChanged = true;
        }
    }
    if (!bChanged)
        return;
    pLayout->invalidate();
    pLayout->activate();
}

void CToolBar::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    PlaceAtLeftEdges();
}

void CToolBar::AdjustLayout()
{
    QToolBar* pBar = GetToolBarWidget();
    if (!pBar)
        return;
    pBar->updateGeometry();
    if (pBar->layout())
    {
        pBar->layout()->invalidate();
        pBar->layout()->activate();
    }
    if (QMainWindow* pMain = MainWindowOf(pBar))
        if (pMain->layout())
            pMain->layout()->activate();
    if (pBar->layout())
        pBar->layout()->activate();
}

int CToolBar::CalcFixedHeight() const
{
    QToolBar* pBar = GetToolBarWidget();
    return pBar ? pBar->sizeHint().height() : 0;
}

void CToolBar::RedrawNow()
{
    if (QToolBar* pBar = GetToolBarWidget())
        pBar->repaint();
}

CWnd* CToolBar::GetCommandTarget() const
{
    return m_pTarget ? m_pTarget : GetTopLevelParent();
}

void CToolBar::SendCommand(UINT nID)
{
    // Posted: the command may change or destroy this very bar, which must not happen while
    // the click that sent it is still being handled.
    if (CWnd* pTarget = GetCommandTarget(); pTarget && nID != 0)
        pTarget->PostMessage(WM_COMMAND, MAKEWPARAM(int(nID), 0), 0);
}

void CToolBar::UpdateButtons()
{
    CWnd* pTarget = GetCommandTarget();
    if (!pTarget || !IsWindow())
        return;
    for (const auto& pButton : m_aButtons)
    {
        if (pButton->GetID() == 0 || pButton->IsSeparator() || !pButton->m_pWidget ||
            !qobject_cast<QToolButton*>(pButton->m_pWidget))
            continue;
        CCmdUI ui(pButton->GetID());
        // The update starts from what the button shows: a command can tell when it is stale.
        ui.m_nCheck = (pButton->GetStyle() & TBBS_CHECKED) ? 1 : 0;
        if (pTarget->SendMessage(WM_UPDATECOMMANDUI, 0, reinterpret_cast<LPARAM>(&ui)) == 0)
            continue;
        UINT nStyle = pButton->GetStyle();
        if (ui.m_bEnableChanged)
            nStyle = ui.m_bEnabled ? (nStyle & ~TBBS_DISABLED) : (nStyle | TBBS_DISABLED);
        if (ui.m_bCheckChanged)
            nStyle = ui.m_nCheck != 0 ? (nStyle | TBBS_CHECKED) : (nStyle & ~TBBS_CHECKED);
        if (nStyle != pButton->GetStyle())
            pButton->SetStyle(nStyle);
        if (ui.m_bTextChanged)
            pButton->SetShownText(ui.m_sText);
    }
}

bool CToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Notifications of the bar's own controls go to their buttons.
    CWnd* pControl = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
    if (!pControl)
        return false;
    const UINT nCode = HIWORD(wParam);
    for (const auto& pButton : m_aButtons)
        if (pButton->OnControlCommand(nCode, pControl))
            return true;
    return false;
}

void CToolBar::OnDestroy()
{
    // The widgets go with the window; the buttons stay, without them.
    for (const auto& pButton : m_aButtons)
    {
        pButton->DestroyButtonWidget();
        pButton->m_pAction = nullptr;
        pButton->m_pWidget = nullptr;
        pButton->m_pGapAction = nullptr;
        pButton->m_pGap = nullptr;
    }
    if (m_nIdleHandler >= 0 && CApp::Get())
        CApp::Get()->RemoveIdleHandler(m_nIdleHandler);
    m_nIdleHandler = -1;
}

} // namespace Kit
