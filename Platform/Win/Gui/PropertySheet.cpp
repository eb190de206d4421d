// The wizard sheet over the toolkit's wizard: the toolkit paints the banner (its modern style's
// header: the title in bold, the subtitle under it, the picture at the right) and lays out the
// buttons; the order of the pages and the way from one to the next are the sheet's own, since
// pages come and go while the user moves through them. Every move shows its page as the
// toolkit's one start page, so the toolkit's history never decides where Back leads.
#include "Win/Gui/PropertySheet.h"

#include "Private/Win/Gui/DialogPrivate.h"
#include "Win/Gui/Image.h"

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>

#include <map>

namespace Win
{

namespace
{

// The toolkit's wizard as a plain part of the sheet's window: it never ends itself (the sheet
// does), and Escape inside it is the sheet's Cancel.
class CWizardWidget final : public QWizard
{
public:
    CWizardWidget(CPropertySheet* pSheet, QWidget* pParent) : QWizard(pParent), m_pSheet(pSheet)
    {
        // A dialog's constructor makes it a window whatever it is told; it is a plain part here.
        setWindowFlags(Qt::Widget);
    }
    int nextId() const override { return -1; }
    void done(int) override {}
    void reject() override
    {
        if (m_pSheet->IsWindow())
            m_pSheet->SendMessage(WM_COMMAND, MAKEWPARAM(int(IDCANCEL), int(BN_CLICKED)), 0);
    }

private:
    CPropertySheet* m_pSheet;
};

const struct
{
    UINT nID;
    const wchar_t* pszText;
    QWizard::WizardButton eWhich;
} kButtons[] = {{ID_WIZBACK, L"< &Back", QWizard::CustomButton1},
                {ID_WIZNEXT, L"&Next >", QWizard::CustomButton2},
                {ID_WIZFINISH, L"&Finish", QWizard::CustomButton3},
                {IDCANCEL, L"Cancel", QWizard::CancelButton}};

} // namespace

struct CPropertySheet::SPrivate
{
    CWizardWidget* pWizard = nullptr;
    // The toolkit's page around each page window, by the id it has in the toolkit's wizard.
    std::map<CPropertyPage*, int> ids;
    int nNextId = 1;
};

// CPropertyPage -------------------------------------------------------------------------------

CPropertyPage::CPropertyPage(const std::wstring& sTitle, int cx, int cy) : CDialog(sTitle, cx, cy), m_sTitle(sTitle) {}

CPropertyPage::~CPropertyPage()
{
    if (m_pSheet)
        m_pSheet->RemovePage(this);
}

void CPropertyPage::SetTitle(const std::wstring& sTitle)
{
    m_sTitle = sTitle;
    if (m_pSheet && m_pSheet->GetActivePage() == this && m_pSheet->IsWindow())
        m_pSheet->SetWindowText(sTitle);
}

void CPropertyPage::SetHeaderSubTitle(const std::wstring& sText)
{
    m_sHeaderSubTitle = sText;
    if (!m_pSheet || !m_pSheet->m_p->pWizard)
        return;
    auto it = m_pSheet->m_p->ids.find(this);
    if (it != m_pSheet->m_p->ids.end())
        if (QWizardPage* pPage = m_pSheet->m_p->pWizard->page(it->second))
            pPage->setSubTitle(ToQString(sText));
}

void CPropertyPage::OnOK()
{
    if (m_pSheet)
        m_pSheet->SendMessage(WM_COMMAND, MAKEWPARAM(int(IDOK), int(BN_CLICKED)), 0);
}

void CPropertyPage::OnCancel()
{
    if (m_pSheet)
        m_pSheet->PressButton(PSBTN_CANCEL);
}

// CPropertySheet ------------------------------------------------------------------------------

CPropertySheet::CPropertySheet(const std::wstring& sBannerTitle, int cx, int cy, CWnd* pParent)
    : CDialog(sBannerTitle, cx, cy, pParent), m_sBannerTitle(sBannerTitle), m_p(std::make_unique<SPrivate>())
{
}

CPropertySheet::~CPropertySheet()
{
    if (IsWindow())
        DestroyWindow();
    for (CPropertyPage* pPage : m_aPages)
        pPage->m_pSheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage || GetPageIndex(pPage) >= 0)
        return;
    pPage->m_pSheet = this;
    m_aPages.push_back(pPage);
}

bool CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    return RemovePage(GetPageIndex(pPage));
}

bool CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount() || (nPage == m_nActive && IsWindow()))
        return false;
    CPropertyPage* pPage = m_aPages[std::size_t(nPage)];
    ForgetPageWindow(pPage);
    pPage->m_pSheet = nullptr;
    m_aPages.erase(m_aPages.begin() + nPage);
    if (m_nActive > nPage)
        --m_nActive;
    return true;
}

void CPropertySheet::ForgetPageWindow(CPropertyPage* pPage)
{
    auto it = m_p->ids.find(pPage);
    if (it == m_p->ids.end())
        return;
    QWizardPage* pHolder = m_p->pWizard ? m_p->pWizard->page(it->second) : nullptr;
    if (m_p->pWizard)
        m_p->pWizard->removePage(it->second);
    m_p->ids.erase(it);
    // The page's window goes before the holder the toolkit would delete it with.
    if (pPage->IsWindow())
        pPage->DestroyWindow();
    delete pHolder;
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_aPages[std::size_t(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const
{
    for (std::size_t i = 0; i < m_aPages.size(); ++i)
        if (m_aPages[i] == pPage)
            return int(i);
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_nActive);
}

void CPropertySheet::SetBannerTitle(const std::wstring& sTitle)
{
    m_sBannerTitle = sTitle;
    if (m_p->pWizard)
        for (const auto& [pPage, nId] : m_p->ids)
            if (QWizardPage* pHolder = m_p->pWizard->page(nId))
                pHolder->setTitle(ToQString(sTitle));
}

void CPropertySheet::SetBannerBitmap(CBitmap* pBitmap)
{
    m_pBannerBitmap = pBitmap;
    if (!m_p->pWizard)
        return;
    QImage* pImage = pBitmap ? pBitmap->GetImage() : nullptr;
    m_p->pWizard->setPixmap(QWizard::LogoPixmap, pImage ? QPixmap::fromImage(*pImage) : QPixmap());
}

void CPropertySheet::SetSheetFont(const std::wstring& sFamily, int nPixelHeight)
{
    m_sFontFamily = sFamily;
    m_nFontHeight = nPixelHeight;
    if (!m_p->pWizard || sFamily.empty())
        return;
    QFont font(ToQString(sFamily));
    if (nPixelHeight > 0)
        font.setPixelSize(nPixelHeight);
    m_p->pWizard->setFont(font);
}

std::wstring CPropertySheet::GetShownBannerTitle() const
{
    const QWizardPage* pPage = m_p->pWizard ? m_p->pWizard->currentPage() : nullptr;
    return pPage ? FromQString(pPage->title()) : std::wstring();
}

std::wstring CPropertySheet::GetShownBannerSubTitle() const
{
    const QWizardPage* pPage = m_p->pWizard ? m_p->pWizard->currentPage() : nullptr;
    return pPage ? FromQString(pPage->subTitle()) : std::wstring();
}

bool CPropertySheet::OnInitDialog()
{
    QWidget* pWindow = GetWidget();
    auto* pLayout = new QVBoxLayout(pWindow);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pWizard = new CWizardWidget(this, pWindow);
    m_p->pWizard = pWizard;
    pWizard->setWizardStyle(QWizard::ModernStyle);
    pWizard->setTitleFormat(Qt::PlainText);
    pWizard->setSubTitleFormat(Qt::PlainText);
    pWizard->setOptions(QWizard::HaveCustomButton1 | QWizard::HaveCustomButton2 | QWizard::HaveCustomButton3 |
                        QWizard::NoDefaultButton);
    pLayout->addWidget(pWizard);
    QList<QWizard::WizardButton> layout{QWizard::Stretch};
    static_assert(std::size(kButtons) == 4);
    for (const auto& button : kButtons)
    {
        // The buttons are the sheet's own controls: their clicks and keys come to the sheet as
        // to any dialog.
        CButton* pButton = AddButton(button.nID, button.pszText, RECT{0, 0, 88, 26});
        if (auto* pWidget = pButton ? qobject_cast<QAbstractButton*>(pButton->GetWidget()) : nullptr)
        {
            pWizard->setButton(button.eWhich, pWidget);
            layout.append(button.eWhich);
        }
    }
    pWizard->setButtonLayout(layout);
    SetSheetFont(m_sFontFamily, m_nFontHeight);
    SetBannerBitmap(m_pBannerBitmap);
    m_nActive = -1;
    if (!Activate(0, 1, true))
        ApplyButtons();
    return true;
}

void CPropertySheet::OnDestroy()
{
    for (CPropertyPage* pPage : m_aPages)
        if (pPage->IsWindow())
            pPage->DestroyWindow();
    m_p->ids.clear();
    m_p->pWizard = nullptr;
    m_nActive = -1;
    CDialog::OnDestroy();
}

bool CPropertySheet::Activate(int nPage, int nStep, bool bAsk)
{
    if (!m_p->pWizard)
        return false;
    const int nOld = m_nActive;
    for (int n = nPage; n >= 0 && n < GetPageCount(); n += nStep)
    {
        CPropertyPage* pPage = m_aPages[std::size_t(n)];
        if (!m_p->ids.count(pPage))
        {
            if (!pPage->IsWindow() && !pPage->CreateModeless(this, WS_CHILD))
                continue;
            auto* pHolder = new QWizardPage;
            auto* pLayout = new QVBoxLayout(pHolder);
            pLayout->setContentsMargins(0, 0, 0, 0);
            pLayout->addWidget(pPage->GetWidget(), 0, Qt::AlignLeft | Qt::AlignTop);
            pHolder->setTitle(ToQString(m_sBannerTitle));
            pHolder->setSubTitle(ToQString(pPage->m_sHeaderSubTitle));
            const int nId = m_p->nNextId++;
            m_p->pWizard->setPage(nId, pHolder);
            m_p->ids[pPage] = nId;
        }
        m_nActive = n;
        if (bAsk && !pPage->OnSetActive())
            continue;
        // The page may have moved in the list while it was asked.
        m_nActive = GetPageIndex(pPage);
        m_p->pWizard->setStartId(m_p->ids[pPage]);
        m_p->pWizard->restart();
        pPage->ShowWindow(SW_SHOW);
        SetWindowText(pPage->m_sTitle);
        ApplyButtons();
        return true;
    }
    m_nActive = nOld;
    return false;
}

bool CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return false;
    if (!IsWindow())
    {
        m_nActive = nPage;
        return true;
    }
    return Activate(nPage, 1, false);
}

bool CPropertySheet::Go(int nStep)
{
    CPropertyPage* pPage = GetActivePage();
    if (!pPage)
        return false;
    const LRESULT r = nStep > 0 ? pPage->OnWizardNext() : pPage->OnWizardBack();
    if (r == -1 || !pPage->OnKillActive())
    {
        ApplyButtons();
        return false;
    }
    // Leaving may have changed the pages after this one.
    const int nFrom = GetPageIndex(pPage);
    if (!Activate(nFrom + nStep, nStep, true))
    {
        m_nActive = nFrom;
        ApplyButtons();
        return false;
    }
    return true;
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    m_dwButtons = dwFlags;
    ApplyButtons();
}

void CPropertySheet::ApplyButtons()
{
    if (!IsWindow())
        return;
    const bool bFinish = (m_dwButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    auto set = [this](UINT nID, bool bShow, bool bEnable)
    {
        if (CWnd* pButton = GetDlgItem(nID))
        {
            pButton->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
            pButton->EnableWindow(bEnable);
        }
    };
    set(ID_WIZBACK, true, (m_dwButtons & PSWIZB_BACK) != 0);
    set(ID_WIZNEXT, !bFinish, !bFinish && (m_dwButtons & PSWIZB_NEXT) != 0);
    set(ID_WIZFINISH, bFinish, (m_dwButtons & PSWIZB_FINISH) != 0);
    set(IDCANCEL, true, true);
    if (auto* pNext = qobject_cast<QPushButton*>(GetDlgItem(ID_WIZNEXT) ? GetDlgItem(ID_WIZNEXT)->GetWidget() : nullptr))
        pNext->setDefault(!bFinish);
    if (auto* pEnd = qobject_cast<QPushButton*>(GetDlgItem(ID_WIZFINISH) ? GetDlgItem(ID_WIZFINISH)->GetWidget() : nullptr))
        pEnd->setDefault(bFinish);
}

bool CPropertySheet::PressButton(int nButton)
{
    UINT nID = 0;
    switch (nButton)
    {
    case PSBTN_BACK:
        nID = ID_WIZBACK;
        break;
    case PSBTN_NEXT:
        nID = ID_WIZNEXT;
        break;
    case PSBTN_FINISH:
        nID = ID_WIZFINISH;
        break;
    case PSBTN_CANCEL:
        nID = IDCANCEL;
        break;
    default:
        return false;
    }
    auto* pButton = dynamic_cast<CButton*>(GetDlgItem(nID));
    return pButton && pButton->Click();
}

bool CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return CDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam))
    {
    case ID_WIZBACK:
        Go(-1);
        return true;
    case ID_WIZNEXT:
        Go(1);
        return true;
    case ID_WIZFINISH:
        if (CPropertyPage* pPage = GetActivePage(); pPage && pPage->OnWizardFinish())
            EndDialog(int(ID_WIZFINISH));
        return true;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

} // namespace Win
