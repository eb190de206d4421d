#pragma once
// For test fakes of an edit view's parts: the operations of the visible area
// and of the view screen that a fake does not need, answered with nothing
// (no scrolling, identity conversions). A fake derives from these instead of
// the interfaces and implements only what its tests reach.

#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"

namespace QM::Testing
{

class CVisibleStub : public QM::Editor::IVisible
{
public:
    void SetDesiredX(const QM::Editor::CViewTextIterator&) override {}
    void SetDesiredXValue(int) override {}
    void MoveToDesiredX(QM::Editor::CViewTextIterator&) override {}
    Win::POINT GetOffset() override { return Win::POINT{0, 0}; }
    void SetOffset(int, int) override {}
    Win::RECT GetTextRect() override { return Win::RECT{}; }
    void ScrollTo(const QM::Editor::CViewTextIterator&, int) override {}
    void EnsureVisible(const QM::Editor::CViewTextIterator&, int) override {}
    Win::RECT TextRectToClient(const Win::RECT& rc) override { return rc; }
    Win::POINT ClientToText(int x, int y) override { return Win::POINT{x, y}; }
    Win::RECT ClientRectToText(const Win::RECT& rc) override { return rc; }
    Win::POINT GetCaretClientPos() override { return Win::POINT{0, 0}; }
    Win::POINT GetMaxOffset() override { return Win::POINT{0, 0}; }
};

class CViewScreenStub : public QM::Editor::IViewScreen
{
public:
    int AddItem(QM::Editor::IViewScreenItem*, int) override { return 1; }
    int RecalcLayout() override { return 1; }
    void OnDraw(Win::CDC*) override {}
    void UpdateTextRect() override {}
    Win::RECT GetClientRect() override { return Win::RECT{}; }
    void OnLButtonDblClk(int, int, int) override {}
    void OnContextMenu(int, int) override {}
    void OnTextLButtonDown(int, int, int) override {}
    void OnTextLButtonDblClk(int, int, int) override {}
    void OnTextLButtonUp(int, int, int) override {}
    void OnTextMouseMove(int, int, int) override {}
    Win::RECT GetTextAreaRect() override { return Win::RECT{}; }
    void Release() override {}
};

} // namespace QM::Testing
