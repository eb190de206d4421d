#pragma once
// The folding margin of an edit view: a 10-pixel strip with a box on the first line of every
// foldable block (a minus when open, a plus when collapsed), guide lines down to each block's
// end, and a click on a box that collapses or expands the block.

#include "Interface/Editor/IViewScreen.h"

namespace QM::SDK
{
class ICodeColapsingManager;
}

class CccViewItem : public QM::Editor::IViewScreenItem
{
public:
    explicit CccViewItem(QM::SDK::ICodeColapsingManager* pManager);
    ~CccViewItem() override;

    void Release() override { delete this; }
    int GetWidth() override { return 10; }
    void SetScreen(QM::Editor::IViewScreen* pScreen) override { m_pScreen = pScreen; }
    void SetRect(const Win::RECT& rc) override { m_rc = rc; }
    // Where the screen laid the margin out last, among the others the view has.
    const Win::RECT& GetRect() const { return m_rc; }
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override;
    int OnLButtonDown(int x, int y, int nMods) override;
    void OnContextMenu(int, int) override {}
    int OnLButtonUp(int, int, int) override { return 0; }
    int OnMouseMove(int, int, int) override { return 0; }
    std::wstring GetName() override { return L"CccViewItem"; }

private:
    QM::Editor::IViewScreen* m_pScreen = nullptr;
    QM::SDK::ICodeColapsingManager* m_pManager;
    Win::RECT m_rc{};
};
