#pragma once
// The application looks: the five visual styles the user picks under "&View" > "Visual Style".
// The choice is kept in the setting "ApplicationLook" of the workspace section "Settings" and
// applied again at the next start.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/ICommand.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IMainFrame;
class IMenuItem;
} // namespace QM::SDK

// Reads and writes the stored look code; the application's profile ("Settings",
// "ApplicationLook"), or nothing at all without an application.
class CAppLookStore
{
public:
    static constexpr const wchar_t* kSection = L"Settings";
    static constexpr const wchar_t* kEntry = L"ApplicationLook";
    static constexpr int kDefaultLook = 700;

    explicit CAppLookStore(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}
    // The stored code, or -1 when none is stored.
    int ReadStored() const;
    void Write(int nCode) const;

private:
    QM::SDK::IApplication* m_pApp;
};

class CAppLook : public QM::Base::IBase
{
public:
    // CAccessViolation for a frame that is not alive.
    CAppLook(QM::SDK::IMainFrame* pFrame, const CAppLookStore& store, int nCode);
    ~CAppLook() override = default;
    void Release() override { delete this; }

    // Stores the code (unless bStore is false: it is stored already), makes the look's visual
    // manager the default and refreshes the frame.
    virtual void Apply(bool bStore = true);
    virtual std::wstring GetName() { return {}; }
    int GetCode() const { return m_nCode; }

protected:
    // The kit's visual manager of the look.
    virtual void SetVisualManager() = 0;

private:
    QM::SDK::IMainFrame* m_pFrame;
    const CAppLookStore& m_store;
    int m_nCode;
};

class CAppLook2000 : public CAppLook
{
public:
    CAppLook2000(QM::SDK::IMainFrame* pFrame, const CAppLookStore& store) : CAppLook(pFrame, store, 400) {}
    std::wstring GetName() override { return L"Windows 2000"; }

protected:
    void SetVisualManager() override;
};

class CAppLook2003 : public CAppLook
{
public:
    CAppLook2003(QM::SDK::IMainFrame* pFrame, const CAppLookStore& store) : CAppLook(pFrame, store, 300) {}
    std::wstring GetName() override { return L"Office 2003"; }

protected:
    void SetVisualManager() override;
};

class CAppLookOfficeXP : public CAppLook
{
public:
    CAppLookOfficeXP(QM::SDK::IMainFrame* pFrame, const CAppLookStore& store) : CAppLook(pFrame, store, 600)
    {
    }
    std::wstring GetName() override { return L"Office XP"; }

protected:
    void SetVisualManager() override;
};

class CAppLookWinXP : public CAppLook
{
public:
    CAppLookWinXP(QM::SDK::IMainFrame* pFrame, const CAppLookStore& store) : CAppLook(pFrame, store, 500) {}
    std::wstring GetName() override { return L"Windows XP"; }

protected:
    void SetVisualManager() override;
};

class CAppLookVS2005 : public CAppLook
{
public:
    CAppLookVS2005(QM::SDK::IMainFrame* pFrame, const CAppLookStore& store) : CAppLook(pFrame, store, 700) {}
    std::wstring GetName() override { return L"VS 2005"; }

protected:
    void SetVisualManager() override;
};

class CAppLookManager
{
public:
    // CNoExistCommand for a null frame. The application (may be null) keeps the choice.
    CAppLookManager(QM::SDK::IMainFrame* pFrame, QM::SDK::IApplication* pApp);
    ~CAppLookManager();
    CAppLookManager(const CAppLookManager&) = delete;
    CAppLookManager& operator=(const CAppLookManager&) = delete;

    // Applies the look whose code is stored (700 when nothing is); a code of no look leaves
    // the kit's default and no current look.
    void SelectStoredLook();
    // "Visual Style" at the end of the popup, with one entry per look.
    void FillLookMenu(boost::shared_ptr<QM::SDK::IMenuItem> viewItem);

    // Applies the look and makes it the current one.
    void Select(CAppLook* pLook, bool bStore = true);
    CAppLook* GetCurrentLook() const { return m_pCurrent; }
    const std::vector<CAppLook*>& GetLooks() const { return m_aLooks; }

private:
    CAppLookStore m_store;
    std::vector<CAppLook*> m_aLooks;
    CAppLook* m_pCurrent = nullptr;
};

// One "Visual Style" entry: applies its look; checked while the look is the current one.
class CChangeAppLookCmd : public QM::SDK::CEmptyCmd
{
public:
    CChangeAppLookCmd(CAppLookManager* pManager, CAppLook* pLook);
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return L"CChangeAppLookCmd"; }

private:
    CAppLookManager* m_pManager;
    CAppLook* m_pLook;
};
