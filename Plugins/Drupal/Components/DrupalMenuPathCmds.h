#pragma once
// The two menu-path searches of "Plug&ins" > "Drupal": "Search Menu Path" (Ctrl+Shift+R) picks
// a function and opens its file with the path's string selected; "Search Menu Function"
// (Ctrl+Shift+D) picks a path and goes to the definition of the function that serves it.

#include "Interface/SDK/ICommand.h"
#include "Plugins/Drupal/Components/DrupalMenuDataKeeper.h"

#include <string>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace Drupal
{

// Opens the file through the document manager and selects (x1, y1) to (x2, y2) in its active
// edit view, brought into view. Null when the file gives no text document; a range past the
// file's end (it was shortened outside the program) selects nothing, and the document is
// still answered.
QM::SDK::IDocument* OpenAndSelect(QM::SDK::IApplication* pApp, const std::wstring& sFile, int x1, int y1, int x2, int y2);

// What the two searches share: the index, the host, and a hot key of Ctrl+Shift with a letter.
class CMenuPathSearchCmd : public QM::SDK::CEmptyCmd
{
public:
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override
    {
        return {{m_nKey, QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}};
    }
    std::wstring GetCommandName() override { return m_sName; }

protected:
    CMenuPathSearchCmd(const wchar_t* szCaption, const wchar_t* szName, int nKey, QM::SDK::IApplication* pApp,
                       CDrupalMenuDataKeeper* pStore)
        : CEmptyCmd(szCaption), m_sName(szName), m_nKey(nKey), m_pApp(pApp), m_pStore(pStore)
    {
    }

    std::wstring m_sName;
    int m_nKey;
    QM::SDK::IApplication* m_pApp;
    CDrupalMenuDataKeeper* m_pStore;
};

class CFunctionToMenuPathCmd final : public CMenuPathSearchCmd
{
public:
    CFunctionToMenuPathCmd(QM::SDK::IApplication* pApp, CDrupalMenuDataKeeper* pStore)
        : CMenuPathSearchCmd(L"Search Menu Path", L"CFunctionToMenuPathCmd", 'R', pApp, pStore)
    {
    }
    void Execute(int) override;
};

class CMenuPathToFunctionCmd final : public CMenuPathSearchCmd
{
public:
    CMenuPathToFunctionCmd(QM::SDK::IApplication* pApp, CDrupalMenuDataKeeper* pStore)
        : CMenuPathSearchCmd(L"Search Menu Function", L"CMenuPathToFunctionCmd", 'D', pApp, pStore)
    {
    }
    void Execute(int) override;
};

} // namespace Drupal
