#pragma once
// The two scroll bars of a text view as the edit view scrolls through them: ranges, line and
// page sizes come from the edit view, and the position is mirrored into the view window's own
// scroll bar of that kind. Member objects of the text view.

#include "Interface/Editor/IScrollBar.h"

namespace Win
{
class CWnd;
}
namespace QM::Editor
{
class IViewEdit;
}

class CBaseScrollBar : public QM::Editor::IScrollBar
{
public:
    // nBar: the window bar addressed, 0 horizontal (SB_HORZ), 1 vertical (SB_VERT).
    CBaseScrollBar(Win::CWnd* pOwner, int nBar) : m_pOwner(pOwner), m_nBar(nBar) {}

    // QM::Base::CAccessViolation for an edit view that is not alive.
    void Attach(QM::Editor::IViewEdit* pView);
    bool IsAttached() const { return m_bAttached; }

    int GetPos() override { return m_nPos; }
    // Rounded up to a multiple of the line size, then mirrored into the window's bar.
    void SetPos(int nPos) override;
    // Range 0 to GetMax, page and position into the window's bar (disabled, not hidden, when it
    // has nothing to scroll); nothing before Attach.
    void Update() override;

protected:
    QM::Editor::IViewEdit* m_pView = nullptr;

private:
    int m_nPos = 0;
    Win::CWnd* m_pOwner;
    int m_nBar;
    bool m_bAttached = false;
};

class CHorzScrollBar : public CBaseScrollBar
{
public:
    explicit CHorzScrollBar(Win::CWnd* pOwner);
    // The width of the text, in pixels.
    int GetMax() override;
    int GetLineSize() override;
    int GetPageSize() override;
};

class CVertScrollBar : public CBaseScrollBar
{
public:
    explicit CVertScrollBar(Win::CWnd* pOwner);
    // View lines times the line height.
    int GetMax() override;
    int GetLineSize() override;
    int GetPageSize() override;
};
