#pragma once
// The two buttons of the "Debugger/Settings" page: "AutoDetect", which fires a signal the
// settings hear, and "Install Debugger", which asks the preparation to install the engine.

#include "Interface/SDK/IPreferenceTab.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Gdi.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Stepper
{

class IStepperPreparativeOwner;

// A push button of the page in the dialog font, with its caption and rectangle.
class CSettingsButton : public Win::CButton, public QM::SDK::IPFCustomControl
{
public:
    CSettingsButton(std::wstring sCaption, const Win::RECT& rc) : m_sCaption(std::move(sCaption)), m_rc(rc) {}

    using Win::CButton::Create;
    int Create(Win::CWnd* pParent, int nId) override;
    void Apply() override {}
    void Cancel() override {}
    void Show() override {}
    void Release() override;

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    virtual void OnClicked() = 0;

private:
    std::wstring m_sCaption;
    Win::RECT m_rc;
    std::unique_ptr<Win::CFont> m_pFont;
};

class CAutoDetectBtn : public CSettingsButton
{
public:
    CAutoDetectBtn();
    boost::signals2::signal<void()> m_sigClicked;

protected:
    void OnClicked() override { m_sigClicked(); }
};

class CInstallDebuggerBtn : public CSettingsButton
{
public:
    CInstallDebuggerBtn(IStepperPreparativeOwner* pOwner, QM::SDK::IApplication* pApp);
    // Installs the engine: "Done", or the preparation's message in the message box with links.
    void OnClicked() override;

private:
    IStepperPreparativeOwner* m_pOwner;
    QM::SDK::IApplication* m_pApp;
};

} // namespace QM::Stepper
