#include "Stepper/Components/StepperSettings/SettingsButtons.h"

#include "Stepper/Components/StepperSettings/StepperPreparative.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Reflect.h"

namespace QM::Stepper
{

int CSettingsButton::Create(Win::CWnd* pParent, int nId)
{
    // The page makes its controls each time it is shown: what was left from last time goes first.
    if (IsWindow())
        DestroyWindow();
    m_pFont = std::make_unique<Win::CFont>();
    m_pFont->CreatePointFont(90, L"MS Shell Dlg");
    if (!Win::CButton::Create(QM::Polyglot::CPolyglot::LoadStr(m_sCaption),
                              Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::BS_PUSHBUTTON, m_rc, pParent,
                              Win::UINT(nId)))
        return 0;
    SendMessage(Win::WM_SETFONT, Win::WPARAM(m_pFont->GetSafeHandle()), 1);
    return 1;
}

void CSettingsButton::Release()
{
    if (IsWindow())
        DestroyWindow();
    delete this;
}

Win::LRESULT CSettingsButton::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::OCM_COMMAND && Win::HIWORD(wParam) == Win::BN_CLICKED)
    {
        OnClicked();
        return 1;
    }
    return Win::CButton::WindowProc(message, wParam, lParam);
}

CAutoDetectBtn::CAutoDetectBtn() : CSettingsButton(L"AutoDetect", Win::RECT{10, 280, 300, 300}) {}

CInstallDebuggerBtn::CInstallDebuggerBtn(IStepperPreparativeOwner* pOwner, QM::SDK::IApplication* pApp)
    : CSettingsButton(L"Install Debugger", Win::RECT{10, 320, 300, 340}), m_pOwner(pOwner), m_pApp(pApp)
{
}

void CInstallDebuggerBtn::OnClicked()
{
    QM_CHECK(m_pOwner != nullptr);
    IStepperPreparative* pPreparative = m_pOwner->GetStepperPreparative();
    QM_CHECK(pPreparative != nullptr);
    try
    {
        pPreparative->Prepare(m_pApp);
    }
    catch (const CStepperPreparativeExeption& e)
    {
        m_pApp->GetMainFrame()->MessageBoxWithLink(e.GetMessage(), 0, L"");
        return;
    }
    Win::MessageBox(GetParent(), L"Done", {}, Win::MB_OK);
}

} // namespace QM::Stepper
