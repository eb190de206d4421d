#include "Win/Gui/FileDialogExtras.h"

#include "Win/Gui/FileDialogExtrasPrivate.h"
#include "Win/Gui/QtConvert.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>

namespace Win
{

namespace
{
// The preview's height without a window to measure: a usual dialog's worth of lines.
constexpr int kHeadlessPreviewLines = 25;
} // namespace

struct CFileDialogExtras::SImpl
{
    std::wstring sChoiceLabel;
    std::vector<std::wstring> aChoices;
    int nChoice = -1;
    std::wstring sRadioLabel;
    std::vector<std::wstring> aRadioCaptions;
    int nRadio = -1;
    bool bPreview = false;
    std::wstring sPreview;
    int nPreviewScroll = 0;

    // Set while the dialog runs.
    QPointer<QComboBox> pCombo;
    QPointer<QPlainTextEdit> pPreview;
    QPointer<QButtonGroup> pRadios;
    // Changes the program makes are not the user's: no notification.
    bool bQuiet = false;
};

CFileDialogExtras::CFileDialogExtras() : m_pImpl(std::make_unique<SImpl>()) {}
CFileDialogExtras::~CFileDialogExtras() = default;

void CFileDialogExtras::SetChoices(const std::wstring& sLabel, std::vector<std::wstring> aItems, int nSelected)
{
    m_pImpl->sChoiceLabel = sLabel;
    m_pImpl->aChoices = std::move(aItems);
    SetChoice(nSelected);
}

void CFileDialogExtras::SetRadioButtons(const std::wstring& sLabel, std::vector<std::wstring> aCaptions,
                                        int nChecked)
{
    m_pImpl->sRadioLabel = sLabel;
    m_pImpl->aRadioCaptions = std::move(aCaptions);
    SetRadioButton(nChecked);
}

void CFileDialogExtras::ShowPreview(bool bShow)
{
    m_pImpl->bPreview = bShow;
}

int CFileDialogExtras::GetChoice() const
{
    return m_pImpl->pCombo ? m_pImpl->pCombo->currentIndex() : m_pImpl->nChoice;
}

void CFileDialogExtras::SetChoice(int nIndex)
{
    if (nIndex < -1 || nIndex >= int(m_pImpl->aChoices.size()))
        nIndex = -1;
    m_pImpl->nChoice = nIndex;
    if (m_pImpl->pCombo)
    {
        m_pImpl->bQuiet = true;
        m_pImpl->pCombo->setCurrentIndex(nIndex);
        m_pImpl->bQuiet = false;
    }
}

const std::vector<std::wstring>& CFileDialogExtras::GetChoiceItems() const
{
    return m_pImpl->aChoices;
}

int CFileDialogExtras::GetRadioButton() const
{
    return m_pImpl->pRadios ? m_pImpl->pRadios->checkedId() : m_pImpl->nRadio;
}

void CFileDialogExtras::SetRadioButton(int nIndex)
{
    if (nIndex < -1 || nIndex >= int(m_pImpl->aRadioCaptions.size()))
        nIndex = -1;
    m_pImpl->nRadio = nIndex;
    if (m_pImpl->pRadios)
    {
        if (QAbstractButton* pButton = m_pImpl->pRadios->button(nIndex))
            pButton->setChecked(true);
        else if (QAbstractButton* pChecked = m_pImpl->pRadios->checkedButton())
        {
            m_pImpl->pRadios->setExclusive(false);
            pChecked->setChecked(false);
            m_pImpl->pRadios->setExclusive(true);
        }
    }
}

void CFileDialogExtras::SetPreviewText(const std::wstring& sText)
{
    m_pImpl->sPreview = sText;
    m_pImpl->nPreviewScroll = 0;
    if (m_pImpl->pPreview)
        m_pImpl->pPreview->setPlainText(ToQString(sText));
}

std::wstring CFileDialogExtras::GetPreviewText() const
{
    return m_pImpl->pPreview ? FromQString(m_pImpl->pPreview->toPlainText()) : m_pImpl->sPreview;
}

int CFileDialogExtras::GetPreviewScroll() const
{
    return m_pImpl->pPreview ? m_pImpl->pPreview->verticalScrollBar()->value() : m_pImpl->nPreviewScroll;
}

void CFileDialogExtras::SetPreviewScroll(int nLine)
{
    m_pImpl->nPreviewScroll = std::max(0, nLine);
    if (m_pImpl->pPreview)
        m_pImpl->pPreview->verticalScrollBar()->setValue(nLine);
}

int CFileDialogExtras::GetPreviewLineBudget() const
{
    int nLines = kHeadlessPreviewLines;
    if (m_pImpl->pPreview)
    {
        const int nSpacing = std::max(1, m_pImpl->pPreview->fontMetrics().lineSpacing());
        nLines = std::max(1, m_pImpl->pPreview->viewport()->height() / nSpacing);
    }
    return nLines * 4 + 1;
}

void CFileDialogExtras::SelectFile(const std::wstring& sPath)
{
    m_sSelected = sPath;
    if (fnFileSelected)
        fnFileSelected(sPath);
}

void CFileDialogExtras::PickChoice(int nIndex)
{
    SetChoice(nIndex);
    if (fnChoiceChanged)
        fnChoiceChanged();
}

void AttachFileDialogExtras(QFileDialog& dialog, CFileDialogExtras& extras)
{
    CFileDialogExtras::SImpl& impl = extras.Impl();
    auto* pGrid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!pGrid)
        return;
    const int nFirstRow = pGrid->rowCount();
    int nRow = nFirstRow;
    if (!impl.aChoices.empty())
    {
        auto* pCombo = new QComboBox(&dialog);
        for (const std::wstring& sItem : impl.aChoices)
            pCombo->addItem(ToQString(sItem));
        pCombo->setCurrentIndex(impl.nChoice);
        pCombo->setObjectName(QStringLiteral("choiceList"));
        auto* pLabel = new QLabel(ToQString(impl.sChoiceLabel), &dialog);
        pLabel->setBuddy(pCombo);
        pGrid->addWidget(pLabel, nRow, 0);
        pGrid->addWidget(pCombo, nRow, 1);
        ++nRow;
        impl.pCombo = pCombo;
        QObject::connect(pCombo, &QComboBox::currentIndexChanged, &dialog,
                         [&extras, &impl](int)
                         {
                             if (!impl.bQuiet && extras.fnChoiceChanged)
                                 extras.fnChoiceChanged();
                         });
    }
    if (!impl.aRadioCaptions.empty())
    {
        auto* pRow = new QHBoxLayout;
        auto* pGroup = new QButtonGroup(&dialog);
        for (std::size_t i = 0; i < impl.aRadioCaptions.size(); ++i)
        {
            auto* pButton = new QRadioButton(ToQString(impl.aRadioCaptions[i]), &dialog);
            pGroup->addButton(pButton, int(i));
            pRow->addWidget(pButton);
        }
        pRow->addStretch();
        pGrid->addWidget(new QLabel(ToQString(impl.sRadioLabel), &dialog), nRow, 0);
        pGrid->addLayout(pRow, nRow, 1);
        ++nRow;
        impl.pRadios = pGroup;
        extras.SetRadioButton(impl.nRadio);
    }
    if (impl.bPreview)
    {
        auto* pPreview = new QPlainTextEdit(&dialog);
        pPreview->setObjectName(QStringLiteral("preview"));
        pPreview->setReadOnly(true);
        pPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
        pPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        pPreview->setMinimumWidth(280);
        pPreview->setPlainText(ToQString(impl.sPreview));
        pGrid->addWidget(pPreview, 0, pGrid->columnCount(), nRow, 1);
        impl.pPreview = pPreview;
        dialog.resize(std::max(dialog.width(), 980), std::max(dialog.height(), 520));
    }
    // The file the user is on: with several selected, the first of them. The dialog says so
    // through its current item, its list's selection and its name box (typed, or filled by a
    // selection the program made); each change is passed on once.
    auto fnFollow = [&dialog, &extras]
    {
        const QStringList aSelected = dialog.selectedFiles();
        const std::wstring sPath =
            aSelected.isEmpty() ? std::wstring() : FromQString(QDir::cleanPath(aSelected.first()));
        if (sPath != extras.GetSelectedFile())
            extras.SelectFile(sPath);
    };
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, fnFollow);
    if (auto* pList = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")); pList && pList->selectionModel())
        QObject::connect(pList->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog, fnFollow);
    if (auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(pName, &QLineEdit::textChanged, &dialog, fnFollow);
}

void DetachFileDialogExtras(CFileDialogExtras& extras)
{
    CFileDialogExtras::SImpl& impl = extras.Impl();
    if (impl.pCombo)
        impl.nChoice = impl.pCombo->currentIndex();
    if (impl.pRadios)
        impl.nRadio = impl.pRadios->checkedId();
    if (impl.pPreview)
    {
        impl.sPreview = FromQString(impl.pPreview->toPlainText());
        impl.nPreviewScroll = impl.pPreview->verticalScrollBar()->value();
    }
    impl.pCombo = nullptr;
    impl.pRadios = nullptr;
    impl.pPreview = nullptr;
}

} // namespace Win
