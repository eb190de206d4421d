#pragma once
// For tests: a document window that answers every question of IChildFrame with
// nothing (no view, no document, no toolbar, no window) and does nothing when
// told to act. Fakes derive from it and override only what their test watches.

#include "Interface/SDK/IChildFrame.h"

#include <string>

namespace QM::Testing
{

class CNullChildFrame : public QM::SDK::IChildFrame
{
public:
    // The frame lives in the test unless a derived fake says otherwise.
    void Release() override {}
    void RecalcLayout() override {}
    void ActivateFrame(int) override {}
    QM::SDK::IStandartView* GetActiveStandartView() override { return nullptr; }
    QM::SDK::IView* GetActiveView() override { return nullptr; }
    QM::SDK::IDocument* GetDocument() override { return nullptr; }
    void SetActiveView(QM::SDK::IView*) override {}
    QM::SDK::IMainFrame* GetMainFrame() override { return nullptr; }
    void SetHideOnClose(bool) override {}
    QM::SDK::IToolBar* AddToolBar(int, const std::wstring&) override { return nullptr; }
    Win::CWnd* GetSplitter() override { return nullptr; }
    QM::SDK::IStandartView* CreateStandartView() override { return nullptr; }
    void AddCommand(QM::SDK::ICommand*) override {}
    void ExecuteCommand(int) override {}
    void UpdateCommandUI(Win::CCmdUI*) override {}
    QM::SDK::IGridControl* CreateGridControl(Win::CWnd*) override { return nullptr; }
    Win::CWnd* CreateListControl(Win::CWnd*) override { return nullptr; }
    Win::CWnd* CreateSplitter(int, int) override { return nullptr; }
};

} // namespace QM::Testing
