#pragma once
// Cursor movers: where a caret key puts the caret, on view positions.
// Horizontal movers remember the caret's x; vertical movers go back to it.

#include "Win/Types.h"

namespace QM::Editor
{

class IViewEdit;
class CViewTextIterator;

class CMove
{
public:
    CMove() = default;
    virtual ~CMove() { m_nValid = 100; }
    CMove(const CMove&) = delete;
    CMove& operator=(const CMove&) = delete;

    void SetViewEdit(IViewEdit* pView);

    // Whole lines in the visible text rectangle.
    virtual int GetPageLines();
    virtual void Move(CViewTextIterator& it) = 0;
    virtual void AfterMove(CViewTextIterator& it);
    virtual Win::POINT ScrollOffset(Win::POINT offset) { return offset; }
    virtual void Apply(CViewTextIterator& it);

    int m_nValid = 10;
    IViewEdit* m_pView = nullptr;

protected:
    IViewEdit* View();
    int LineHeight();
};

// Vertical movers go back to the remembered x after moving.
class CMoveUpDown : public CMove
{
public:
    void AfterMove(CViewTextIterator& it) override;
};

#define QM_MOVER(Name, Base)                                                                                 \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        void Move(CViewTextIterator& it) override;                                                           \
    };

QM_MOVER(CMoveLeft, CMove)
QM_MOVER(CMoveRight, CMove)
QM_MOVER(CMoveHome, CMove)
QM_MOVER(CMoveHomeCtrl, CMove)
QM_MOVER(CMoveEndCtrl, CMove)
QM_MOVER(CMoveLeftSel, CMove)
QM_MOVER(CMoveRightSel, CMove)
QM_MOVER(CMoveRightCtrl, CMove)
QM_MOVER(CMoveLeftCtrl, CMove)
QM_MOVER(CBlockMoveLeft, CMove)
QM_MOVER(CBlockMoveRight, CMove)
QM_MOVER(CMoveUp, CMoveUpDown)
QM_MOVER(CMoveDown, CMoveUpDown)
QM_MOVER(CMoveUpSel, CMoveUpDown)
QM_MOVER(CMoveDownSel, CMoveUpDown)
QM_MOVER(CMovePageUpCtrl, CMoveUpDown)
QM_MOVER(CMovePageDownCtrl, CMoveUpDown)
#undef QM_MOVER

// Smart End: the plain caret move puts the caret of an empty line under the text of the line
// above, in virtual space; moving never changes the text.
class CMoveEnd : public CMove
{
public:
    explicit CMoveEnd(bool bVirtualIndent = false) : m_bVirtualIndent(bVirtualIndent) {}
    void Move(CViewTextIterator& it) override;
    void Apply(CViewTextIterator& it) override;

private:
    bool m_bVirtualIndent;
};

class CMovePageUp : public CMoveUpDown
{
public:
    void Move(CViewTextIterator& it) override;
    Win::POINT ScrollOffset(Win::POINT offset) override;
};

class CMovePageDown : public CMoveUpDown
{
public:
    void Move(CViewTextIterator& it) override;
    Win::POINT ScrollOffset(Win::POINT offset) override;
};

// Block Up and Down move by pixels, so the caret may stand past a line's end.
class CBaseBlockMove : public CMove
{
public:
    void Move(CViewTextIterator& it) override;
    virtual void AdjustPoint(Win::POINT& pt) = 0;
};

class CBlockMoveUp : public CBaseBlockMove
{
public:
    void AdjustPoint(Win::POINT& pt) override;
};

class CBlockMoveDown : public CBaseBlockMove
{
public:
    void AdjustPoint(Win::POINT& pt) override;
};

// Word moves of the view iterator.
namespace WordMove
{
void ToWordStart(CViewTextIterator& it);
void ToWordEnd(CViewTextIterator& it);
void NextWord(CViewTextIterator& it);
void PrevWord(CViewTextIterator& it);
bool AtTextEnd(const CViewTextIterator& it);
bool AtTextStart(const CViewTextIterator& it);
} // namespace WordMove

} // namespace QM::Editor
