#pragma once
// Commands that move the caret without editing: "Go To Link" (the quoted path or address at the
// caret), "Next function" and "Prev function" (by the parser's structure of the document), and
// the menu entries that forward a caption to the active view's named editing command.

#include "Interface/SDK/ICommand.h"
#include "Lib/buffer/TextPoint.h"

#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class CDefRegions;
class ISynxStructuresKeeper;
} // namespace QM::SyntaxParser

namespace QM::Editor
{

class IEditor;
class IViewEdit;

// Where "Next function" (bNext) or "Prev function" goes from the reference position in the
// keeper's structures: the start of a function (PHP, JavaScript), a rule (CSS, SCSS, LESS) or,
// one character in, an element (HTML, XML). Nothing for another language or without a candidate.
std::optional<QM::Base::CTextPoint> FindFunctionTarget(QM::SyntaxParser::ISynxStructuresKeeper& keeper,
                                                       const QM::SyntaxParser::CDefRegions& regions,
                                                       const QM::Base::CTextPoint& reference, bool bNext);

class CGoToLinkCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CGoToLinkCmd(QM::SDK::IApplication* pApp) : CEmptyCmd(L"Go To Link"), m_pApp(pApp) {}
    std::wstring GetCommandName() override { return L"CGoToLinkCmd"; }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

    // Whether a quoted path or address lies at the view's caret; bOpen opens it too.
    static bool LinkAtCaret(IViewEdit* pView, bool bOpen);

private:
    QM::SDK::IApplication* m_pApp;
};

class CMoveCursorToFuncCmd : public QM::SDK::CEmptyCmd
{
public:
    CMoveCursorToFuncCmd(const std::wstring& sCaption, QM::SDK::IApplication* pApp, bool bNext)
        : CEmptyCmd(sCaption), m_pApp(pApp), m_bNext(bNext)
    {
    }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApp;
    bool m_bNext;
};

class CMoveCursorToNextFunc : public CMoveCursorToFuncCmd
{
public:
    explicit CMoveCursorToNextFunc(QM::SDK::IApplication* pApp)
        : CMoveCursorToFuncCmd(L"Next function", pApp, true)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override
    {
        return {QM::SDK::SHotKey{34, QM::SDK::kHotKeyAlt}};
    }
    std::wstring GetCommandName() override { return L"CMoveCursorToNextFunc"; }
};

class CMoveCursorToPrevFunc : public CMoveCursorToFuncCmd
{
public:
    explicit CMoveCursorToPrevFunc(QM::SDK::IApplication* pApp)
        : CMoveCursorToFuncCmd(L"Prev function", pApp, false)
    {
    }
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override
    {
        return {QM::SDK::SHotKey{33, QM::SDK::kHotKeyAlt}};
    }
    std::wstring GetCommandName() override { return L"CMoveCursorToPrevFunc"; }
};

// A menu entry that runs the active view's named editing command of the same caption.
class CMenuEditCmd : public QM::SDK::CEmptyCmd
{
public:
    CMenuEditCmd(IEditor* pEditor, const std::wstring& sCaption, Win::HICON hIcon,
                 std::vector<QM::SDK::SHotKey> aHotKeys);
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_aHotKeys; }
    std::wstring GetCommandName() override { return L"CMenuEditCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

private:
    IEditor* m_pEditor;
    std::vector<QM::SDK::SHotKey> m_aHotKeys;
};

// The same, listed under no category of the key settings.
class CUnSpecifycalMenuEditCmd : public CMenuEditCmd
{
public:
    using CMenuEditCmd::CMenuEditCmd;
    std::wstring GetCommandName() override { return L"CUnSpecifycalMenuEditCmd"; }
    std::wstring GetCategory() override { return L"-"; }
};

} // namespace QM::Editor
