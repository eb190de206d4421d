#pragma once
// The parser library's small commands of its menus: "Parameter Info" (Ctrl+Shift+Space) shows
// the signature of the call around the caret as the typing tooltip does, and the "Go to site"
// entries of "&Tools" > "SCSS" and "LESS" open the languages' web sites in the desktop's browser.

#include "Interface/SDK/ICommand.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CToolTipHelpCmd : public QM::SDK::CEmptyCmd
{
public:
    // The icon is not owned (the component keeps its command images for the run).
    CToolTipHelpCmd(QM::SDK::IApplication* pApplication, Win::HICON hIcon);

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CToolTipHelpCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    // The help of the call around the caret of the active text view, at the call's start; nothing
    // without a text view, outside a call, or in a document the parser library does not read.
    void Execute(int nArg) override;
    // Always enabled, with or without a document.
    void UpdateUI(Win::CCmdUI*) override {}

private:
    QM::SDK::IApplication* m_pApplication;
};

// Opens one web address with the desktop's default browser, the address as the one argument.
class CGotoSiteCmd : public QM::SDK::CEmptyCmd
{
public:
    std::wstring GetCategory() override { return L"-"; }
    void Execute(int nArg) override;
    // Left enabled.
    void UpdateUI(Win::CCmdUI*) override {}

    const std::wstring& GetAddress() const { return m_sAddress; }

protected:
    CGotoSiteCmd(QM::SDK::IApplication* pApplication, std::wstring sAddress);

private:
    QM::SDK::IApplication* m_pApplication;
    std::wstring m_sAddress;
};

class CLESSGotoSiteCmd : public CGotoSiteCmd
{
public:
    explicit CLESSGotoSiteCmd(QM::SDK::IApplication* pApplication);
    std::wstring GetCommandName() override { return L"CLESSGotoSiteCmd"; }
};

class CSCSSGotoSiteCmd : public CGotoSiteCmd
{
public:
    explicit CSCSSGotoSiteCmd(QM::SDK::IApplication* pApplication);
    std::wstring GetCommandName() override { return L"CSCSSGotoSiteCmd"; }
};

} // namespace QM::SyntaxParser
