#pragma once
// "Back" and "Forward" over the caret history, and the history's way into the application.

#include "Editor/Components/Editor/Commands/CursorHistory.h"
#include "Interface/SDK/ICommand.h"
#include "Lib/helpers/ConnectionList.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace QM::SDK
{
class IApplication;
class IView;
} // namespace QM::SDK

namespace QM::Editor
{

// The active standard view of the application as the history sees it; records the caret
// moves of every standard view created after Bind.
class CAppCursorPlace : public ICursorHistoryPlace
{
public:
    explicit CAppCursorPlace(CCursorHistory& history) : m_history(history) {}
    void Bind(QM::SDK::IApplication* pApp);

    std::wstring ActiveDocumentName() override;
    bool GetSelectionStart(int& nColumn, int& nLine) override;
    bool ActivateDocument(const std::wstring& sName) override;
    bool PutCaret(int nColumn, int nLine) override;
    void CentreSelection() override;

private:
    void OnViewCreated(QM::SDK::IView* pView);

    CCursorHistory& m_history;
    QM::SDK::IApplication* m_pApp = nullptr;
    boost::signals2::scoped_connection m_viewCreated;
    // One a view, each gone with its view.
    QM::Helpers::CConnectionList m_aSelections;
};

class CMoveCursorBackCmd : public QM::SDK::CEmptyCmd
{
public:
    CMoveCursorBackCmd(CCursorHistory& history, Win::HICON hIcon) : CEmptyCmd(L"Back", hIcon), m_history(history) {}
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {QM::SDK::SHotKey{40, QM::SDK::kHotKeyAlt}}; }
    std::wstring GetCommandName() override { return L"CMoveCursorBackCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override { m_history.Back(); }
    void UpdateUI(Win::CCmdUI* pItem) override;

private:
    CCursorHistory& m_history;
};

class CMoveCursorForwardCmd : public QM::SDK::CEmptyCmd
{
public:
    CMoveCursorForwardCmd(CCursorHistory& history, Win::HICON hIcon) : CEmptyCmd(L"Forward", hIcon), m_history(history) {}
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return {QM::SDK::SHotKey{38, QM::SDK::kHotKeyAlt}}; }
    std::wstring GetCommandName() override { return L"CMoveCursorForwardCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override { m_history.Forward(); }
    void UpdateUI(Win::CCmdUI* pItem) override;

private:
    CCursorHistory& m_history;
};

} // namespace QM::Editor
