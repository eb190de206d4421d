#pragma once
// The handler objects of toolbar controls: the component that added an edit box, combo box or
// static text holds one and releases it when done. A handler follows its button when the kit
// copies it, and does nothing (answers empty) once the button is gone.

#include "Interface/IBCG/IBCGControls.h"
#include "Kit/ToolBarControls.h"

// What the edit and combo handlers share: the link to their button and the passing of the
// control's messages and notifications to the component's signals.
template <class TInterface, class TButton>
class CToolbarControlHandler : public Kit::IToolBarControlHandler, public TInterface
{
public:
    CToolbarControlHandler() = default;
    CToolbarControlHandler(const CToolbarControlHandler&) = delete;
    CToolbarControlHandler& operator=(const CToolbarControlHandler&) = delete;

    // Kit::IToolBarControlHandler
    void AttachButton(Kit::CToolBarButton* pButton) override { m_pButton = dynamic_cast<TButton*>(pButton); }
    void OnControlMessage(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override
    {
        this->sigControlMessage(message, lParam, wParam);
    }
    void OnControlNotify(Win::UINT nCode) override { this->sigControlNotify(int(nCode)); }

    void Release() override { delete this; }
    TButton* GetButton() const { return m_pButton; }

protected:
    ~CToolbarControlHandler() override
    {
        // The button must not report to a handler that is gone.
        if (m_pButton)
            m_pButton->SetHandler(nullptr);
    }

    TButton* m_pButton = nullptr;
};

class CBCGEditHandler : public CToolbarControlHandler<QM::IBCG::IBCGEditBoxHL, Kit::CToolBarEditBoxButton>
{
public:
    void SetText(std::wstring sText, Win::BOOL bSelectAll) override;
    std::wstring GetText() override;
    Win::BOOL HasFocus() override;
    void SetFocus() override;
    void SetAlert(Win::BOOL bAlert) override;
};

class CBCGComboBoxHandler
    : public CToolbarControlHandler<QM::IBCG::IBCGComboBoxHL, Kit::CToolBarComboBoxButton>
{
public:
    void SetText(std::wstring sText, Win::BOOL bSelectAll) override;
    std::wstring GetText() override;
    Win::BOOL HasFocus() override;
    void SetFocus() override;
    int AddItem(const wchar_t* pszText, std::uintptr_t nData) override;
    int FindItem(const wchar_t* pszText) override;
    int InsertItem(int nIndex, const wchar_t* pszText, std::uintptr_t nData) override;
    Win::BOOL SelectItem(const wchar_t* pszText) override;
    void ClearItems() override;
    void SetNoToolTip(Win::BOOL bNoToolTip) override;
    Win::BOOL IsTextClipped() override;
    void NotifySelection() override;
    Win::BOOL EditHasFocus() override;
    // The list's drop-down is told as kComboDropDown.
    void OnControlNotify(Win::UINT nCode) override;
};

// Holds only its static-text button.
class CBCGStaticHandler : public Kit::IToolBarControlHandler, public QM::IBCG::IBCGStaticHL
{
public:
    void AttachButton(Kit::CToolBarButton* pButton) override { m_pButton = pButton; }
    void OnControlMessage(Win::UINT, Win::WPARAM, Win::LPARAM) override {}
    void OnControlNotify(Win::UINT) override {}

    void SetText(std::wstring sText) override;
    void Release() override { delete this; }

protected:
    ~CBCGStaticHandler() override;

private:
    Kit::CToolBarButton* m_pButton = nullptr;
};
