#include "Win/Gui/MessageBox.h"

#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <mutex>
#include <utility>

namespace Win
{

namespace
{

std::mutex g_textsMutex;
SMessageBoxButtonTexts g_texts;
std::wstring g_sAppName;

// A box without a Cancel button (and not MB_OK) cannot be escaped on Windows: the user has to
// choose. Qt would make "No" or "Abort" the escape button, so this box refuses Escape and the
// close button itself until a button has been clicked.
class CWinMessageBox final : public QMessageBox
{
public:
    CWinMessageBox(QWidget* pParent, UINT nType) : QMessageBox(pParent), m_nType(nType) {}

    UINT GetType() const { return m_nType; }
    bool IsEscapable() const
    {
        const UINT nButtons = m_nType & MB_TYPEMASK;
        return nButtons != MB_YESNO && nButtons != MB_ABORTRETRYIGNORE;
    }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        if (!IsEscapable() && pEvent->matches(QKeySequence::Cancel))
        {
            pEvent->accept();
            return;
        }
        QMessageBox::keyPressEvent(pEvent);
    }
    void closeEvent(QCloseEvent* pEvent) override
    {
        if (!IsEscapable() && clickedButton() == nullptr)
        {
            pEvent->ignore();
            return;
        }
        QMessageBox::closeEvent(pEvent);
    }

private:
    UINT m_nType;
};

struct SButton
{
    QMessageBox::StandardButton eButton;
    int nResult;
    std::wstring SMessageBoxButtonTexts::*pText;
};

// The buttons of each set in Windows order, which MB_DEFBUTTONn counts in.
std::vector<SButton> ButtonsOf(UINT nType)
{
    using B = QMessageBox;
    using T = SMessageBoxButtonTexts;
    switch (nType & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {{B::Ok, IDOK, &T::sOk}, {B::Cancel, IDCANCEL, &T::sCancel}};
    case MB_ABORTRETRYIGNORE:
        return {{B::Abort, IDABORT, &T::sAbort},
                {B::Retry, IDRETRY, &T::sRetry},
                {B::Ignore, IDIGNORE, &T::sIgnore}};
    case MB_YESNOCANCEL:
        return {{B::Yes, IDYES, &T::sYes}, {B::No, IDNO, &T::sNo}, {B::Cancel, IDCANCEL, &T::sCancel}};
    case MB_YESNO:
        return {{B::Yes, IDYES, &T::sYes}, {B::No, IDNO, &T::sNo}};
    case MB_RETRYCANCEL:
        return {{B::Retry, IDRETRY, &T::sRetry}, {B::Cancel, IDCANCEL, &T::sCancel}};
    default:
        return {{B::Ok, IDOK, &T::sOk}};
    }
}

QMessageBox::Icon IconOf(UINT nType)
{
    switch (nType & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Windows message texts often break lines with CR LF; a plain-text label would show the CR.
QString PlainMessageText(const std::wstring& sText)
{
    QString s = ToQString(sText);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

SMessageBoxButtonTexts SetMessageBoxButtonTexts(SMessageBoxButtonTexts texts)
{
    std::lock_guard lock(g_textsMutex);
    return std::exchange(g_texts, std::move(texts));
}

SMessageBoxButtonTexts GetMessageBoxButtonTexts()
{
    std::lock_guard lock(g_textsMutex);
    return g_texts;
}

std::wstring SetMessageBoxAppName(std::wstring sName)
{
    std::lock_guard lock(g_textsMutex);
    return std::exchange(g_sAppName, std::move(sName));
}

namespace
{

QString DefaultCaption()
{
    std::lock_guard lock(g_textsMutex);
    return g_sAppName.empty() ? QGuiApplication::applicationDisplayName() : ToQString(g_sAppName);
}

} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* pParent, const std::wstring& sText,
                                             const std::wstring& sCaption, UINT nType)
{
    auto pBox = std::make_unique<CWinMessageBox>(pParent, nType);
    // A message box going away is never the application's last window closing.
    pBox->setAttribute(Qt::WA_QuitOnClose, false);
    pBox->setTextFormat(Qt::PlainText);
    pBox->setText(PlainMessageText(sText));
    pBox->setWindowTitle(sCaption.empty() ? DefaultCaption() : ToQString(sCaption));
    pBox->setIcon(IconOf(nType));

    const SMessageBoxButtonTexts texts = GetMessageBoxButtonTexts();
    const std::vector<SButton> aButtons = ButtonsOf(nType);
    QPushButton* pEscape = nullptr;
    for (const SButton& button : aButtons)
    {
        QPushButton* pButton = pBox->addButton(button.eButton);
        pButton->setText(ToQString(texts.*button.pText));
        if (button.nResult == IDCANCEL || (button.nResult == IDOK && aButtons.size() == 1))
            pEscape = pButton;
    }
    if (pEscape != nullptr)
        pBox->setEscapeButton(pEscape);
    else
        pBox->setWindowFlags((pBox->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                             ~Qt::WindowCloseButtonHint);

    std::size_t nDefault = 0;
    switch (nType & MB_DEFMASK)
    {
    case MB_DEFBUTTON2:
        nDefault = 1;
        break;
    case MB_DEFBUTTON3:
        nDefault = 2;
        break;
    default:
        break;
    }
    if (nDefault >= aButtons.size())
        nDefault = 0; // Windows falls back to the first button too
    pBox->setDefaultButton(aButtons[nDefault].eButton);
    return pBox;
}

int MessageBoxResult(const QMessageBox& box)
{
    const auto* pWinBox = dynamic_cast<const CWinMessageBox*>(&box);
    const UINT nType = pWinBox != nullptr ? pWinBox->GetType() : MB_OK;
    if (QAbstractButton* pClicked = box.clickedButton())
    {
        const QMessageBox::StandardButton eClicked = box.standardButton(pClicked);
        for (const SButton& button : ButtonsOf(nType))
        {
            if (button.eButton == eClicked)
                return button.nResult;
        }
    }
    // Closed without a button (its owner went away, say): what Escape would have given.
    return (nType & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

int MessageBox(CWnd* pOwner, const std::wstring& sText, const std::wstring& sCaption, UINT nType)
{
    SDialogRequest request;
    request.eKind = EDialogKind::MessageBox;
    request.sCaption = sCaption;
    request.sText = sText;
    request.nType = nType;
    if (std::optional<SDialogAnswer> answer = ResolveDialogRequest(request))
        return answer->nResult;

    QWidget* pParent = pOwner != nullptr && pOwner->GetWidget() != nullptr ? pOwner->GetWidget()->window()
                                                                           : QApplication::activeWindow();
    std::unique_ptr<QMessageBox> pBox = BuildMessageBox(pParent, sText, sCaption, nType);
    QPointer<QMessageBox> guard(pBox.get());
    // A window that stays above the others (the splash while the program starts) would cover the
    // box, and the question would wait unseen: the box then stays above the others too.
    const QWidgetList aWindows = QApplication::topLevelWidgets();
    if (std::any_of(aWindows.cbegin(), aWindows.cend(), [](const QWidget* pWindow)
                    { return pWindow->isVisible() && pWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }))
        pBox->setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // A wait cursor left up by the caller would hide that the box wants an answer.
    const bool bOverride = QApplication::overrideCursor() != nullptr;
    if (bOverride)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    pBox->exec();
    if (bOverride)
        QApplication::restoreOverrideCursor();

    if (guard.isNull())
    {
        // The owner took the box with it while it was open.
        (void)pBox.release();
        return (nType & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
    return MessageBoxResult(*pBox);
}

} // namespace Win
