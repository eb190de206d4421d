#pragma once
// The view screen: divides the host window into margins (left to right in
// list order) and the text area, paints them and routes the window's mouse
// events to the strip under the pointer.

#include "Editor/Components/View/ViewScreenItem.h"

#include <boost/signals2/trackable.hpp>

#include <list>

namespace QM::Editor
{

class IViewEdit;

class CViewScreen : public IViewScreen
{
public:
    int AddItem(IViewScreenItem* pItem, int nPos) override;
    Win::RECT GetClientRect() override;
    void OnDraw(Win::CDC* pDC) override;
    void UpdateTextRect() override;
    int RecalcLayout() override;
    void OnLButtonDblClk(int x, int y, int nMods) override;
    void OnContextMenu(int x, int y) override;
    Win::RECT GetTextAreaRect() override;
    void Release() override { delete this; }

    // Window events, routed to the margin under x or the text area.
    void OnLButtonDown(int x, int y, int nMods);
    void OnLButtonUp(int x, int y, int nMods);
    void OnMouseMove(int x, int y, int nMods);

    int m_nValid = QM::Base::kValidAlive;

protected:
    struct SNode
    {
        IViewScreenItem* pItem;
        Win::RECT rc;
    };

    explicit CViewScreen(IViewEdit* pView) : m_pView(pView) {}
    ~CViewScreen() override;
    // Releases every margin and empties the list.
    void ReleaseItems();
    // A margin's rectangle differs from what RecalcLayout would give it now.
    bool IsLayoutStale();
    // The margin under client x, or null.
    IViewScreenItem* ItemAt(int x);
    using TItemHandler = int (IViewScreenItem::*)(int, int, int);
    using TTextHandler = void (CViewScreen::*)(int, int, int);
    // To pActive, else to the margin under x, else to the text area.
    void Route(IViewScreenItem* pActive, int x, int y, int nMods, TItemHandler fnItem, TTextHandler fnText);
    virtual IViewScreenItem* TextItem() = 0;
    virtual void DrawText(Win::CDC* pDC, const Win::RECT& rc) = 0;

    std::list<SNode> m_items;
    IViewScreenItem* m_pActive = nullptr;
    IViewEdit* m_pView;
};

class CViewScreenImpl : public CViewScreen, public boost::signals2::trackable
{
public:
    // Raises CAccessViolation for a dead view.
    explicit CViewScreenImpl(IViewEdit* pView);

    ITextScreenArea* GetTextScreen() override { return &m_textScreen; }
    void OnTextLButtonDown(int x, int y, int nMods) override;
    void OnTextLButtonDblClk(int x, int y, int nMods) override;
    void OnTextLButtonUp(int x, int y, int nMods) override;
    void OnTextMouseMove(int x, int y, int nMods) override;
    void UpdateTextRect() override;

    CLineNumbersMargin& LineNumbers() { return m_lineNumbers; }

protected:
    ~CViewScreenImpl() override;
    IViewScreenItem* TextItem() override { return &m_textScreen; }
    void DrawText(Win::CDC* pDC, const Win::RECT& rc) override { m_textScreen.Draw(pDC, rc); }

private:
    void OnSize();

    CLineNumbersMargin m_lineNumbers;
    CTextScreen m_textScreen;
    Win::RECT m_rcText{0, 0, 0, 0};
};

} // namespace QM::Editor
