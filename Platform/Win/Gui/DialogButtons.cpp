// Buttons (push, check, radio, group boxes) and static labels of dialogs.
#include "Win/Gui/DialogPrivate.h"

namespace Win
{

// CButton -------------------------------------------------------------------------------------

bool CButton::Create(const std::wstring& sText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateControl(pParent, nID, rect, dwStyle, sText);
}

bool CButton::IsRadio() const
{
    const DWORD nType = GetButtonType();
    return nType == BS_RADIOBUTTON || nType == BS_AUTORADIOBUTTON;
}

QWidget* CButton::CreateWidget(QWidget* pParent)
{
    const DWORD nType = GetButtonType();
    const QString sText = ToQString(GetInitialText());
    if (nType == BS_GROUPBOX)
    {
        // A group box only frames the controls inside it; as on Windows, a click on them goes to
        // them wherever the box stands in the order of creation.
        auto* pBox = new QGroupBox(sText, pParent);
        pBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        return pBox;
    }

    QAbstractButton* pButton = nullptr;
    switch (nType)
    {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    {
        auto* pCheck =
            new CManualButton<QCheckBox>(pParent, nType == BS_AUTOCHECKBOX || nType == BS_AUTO3STATE);
        pCheck->setTristate(nType == BS_3STATE || nType == BS_AUTO3STATE);
        pButton = pCheck;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    {
        auto* pRadio = new CManualButton<QRadioButton>(pParent, nType == BS_AUTORADIOBUTTON);
        pRadio->setAutoExclusive(false);
        if (pParent != nullptr)
            RadioGroupFor(pParent, (GetControlStyle() & WS_GROUP) != 0)->addButton(pRadio);
        pButton = pRadio;
        break;
    }
    default:
    {
        auto* pPush = new QPushButton(pParent);
        pPush->setAutoDefault(true);
        pPush->setDefault(nType == BS_DEFPUSHBUTTON);
        pButton = pPush;
        break;
    }
    }
    pButton->setText(sText);
    QObject::connect(pButton, &QAbstractButton::clicked, pButton, [this] { Notify(BN_CLICKED); });
    return pButton;
}

std::wstring CButton::GetControlText() const
{
    if (auto* pGroup = qobject_cast<QGroupBox*>(GetWidget()))
        return FromQString(pGroup->title());
    if (auto* pButton = qobject_cast<QAbstractButton*>(GetWidget()))
        return FromQString(pButton->text());
    return {};
}

void CButton::SetControlText(const std::wstring& sText)
{
    if (auto* pGroup = qobject_cast<QGroupBox*>(GetWidget()))
        pGroup->setTitle(ToQString(sText));
    else if (auto* pButton = qobject_cast<QAbstractButton*>(GetWidget()))
        pButton->setText(ToQString(sText));
}

int CButton::GetCheck() const
{
    if (auto* pCheck = qobject_cast<QCheckBox*>(GetWidget()))
    {
        switch (pCheck->checkState())
        {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        default:
            return BST_UNCHECKED;
        }
    }
    if (auto* pRadio = qobject_cast<QRadioButton*>(GetWidget()))
        return pRadio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    CQuiet quiet(this);
    if (auto* pCheck = qobject_cast<QCheckBox*>(GetWidget()))
    {
        if (nCheck == BST_INDETERMINATE && pCheck->isTristate())
            pCheck->setCheckState(Qt::PartiallyChecked);
        else
            pCheck->setCheckState(nCheck != BST_UNCHECKED ? Qt::Checked : Qt::Unchecked);
    }
    else if (auto* pRadio = qobject_cast<QRadioButton*>(GetWidget()))
    {
        QButtonGroup* pGroup = pRadio->group();
        if (nCheck == BST_UNCHECKED && pGroup != nullptr && pRadio->isChecked())
        {
            // An exclusive group never lets its checked button go by itself.
            pGroup->setExclusive(false);
            pRadio->setChecked(false);
            pGroup->setExclusive(true);
        }
        else
            pRadio->setChecked(nCheck != BST_UNCHECKED);
    }
}

bool CButton::Click()
{
    auto* pButton = qobject_cast<QAbstractButton*>(GetWidget());
    if (pButton == nullptr || !pButton->isEnabled() || pButton->isHidden())
        return false;
    pButton->click();
    return true;
}

// CStatic -------------------------------------------------------------------------------------

bool CStatic::Create(const std::wstring& sText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateControl(pParent, nID, rect, dwStyle, sText);
}

QWidget* CStatic::CreateWidget(QWidget* pParent)
{
    const DWORD dwStyle = GetControlStyle();
    m_sText = GetInitialText();
    auto* pLabel = new QLabel(pParent);
    pLabel->setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignLeft;
    switch (dwStyle & SS_TYPEMASK)
    {
    case SS_CENTER:
        align = Qt::AlignHCenter;
        break;
    case SS_RIGHT:
        align = Qt::AlignRight;
        break;
    default:
        break;
    }
    align |= (dwStyle & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    pLabel->setAlignment(align);
    pLabel->setWordWrap((dwStyle & SS_TYPEMASK) != SS_LEFTNOWORDWRAP);
    pLabel->setText((dwStyle & SS_NOPREFIX) ? ToQString(m_sText) : WithoutMnemonics(m_sText));
    return pLabel;
}

void CStatic::SetControlText(const std::wstring& sText)
{
    m_sText = sText;
    if (auto* pLabel = qobject_cast<QLabel*>(GetWidget()))
        pLabel->setText((GetControlStyle() & SS_NOPREFIX) ? ToQString(sText) : WithoutMnemonics(sText));
}

} // namespace Win
