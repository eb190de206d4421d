#pragma once
// Key commands that move the caret (with a mover) or scroll the view.

#include "Editor/Components/View/Commands/Commands.h"

namespace QM::Editor
{

class CMove;

class CSimpleMoveCommand : public CKeySelCommand
{
public:
    CSimpleMoveCommand(IViewEdit* pView, CMove* pMover, CKeySelComparer* pComparer);
    CSimpleMoveCommand(IViewEdit* pView, CMove* pMover, int nKey, int nMods);
    ~CSimpleMoveCommand() override;

    // A move that runs into the text's edge does nothing.
    void Execute() override;
    virtual void MoveSelection() = 0;
    virtual void AlignOffset();

    int m_nValid2 = 10;
    CMove* m_pMover;
};

// Moves the caret and drops the selection.
class CMoveCur : public CSimpleMoveCommand
{
public:
    using CSimpleMoveCommand::CSimpleMoveCommand;
    void MoveSelection() override;
};

// Extends a stream selection.
class CMoveSel : public CSimpleMoveCommand
{
public:
    using CSimpleMoveCommand::CSimpleMoveCommand;
    void MoveSelection() override;
    void AlignOffset() override {}
};

// Extends a block selection.
class CMoveBlockSel : public CSimpleMoveCommand
{
public:
    using CSimpleMoveCommand::CSimpleMoveCommand;
    void MoveSelection() override;
};

// Insert: toggles overwrite mode.
class COnIns : public CKeySelCommand
{
public:
    using CKeySelCommand::CKeySelCommand;
    void Execute() override;
};

// Ctrl+Up and Ctrl+Down: scroll one line; the caret moves only when it would
// leave the visible area.
class CMoveCurUpCtrl : public CKeySelCommand
{
public:
    using CKeySelCommand::CKeySelCommand;
    void Execute() override;
};

class CMoveCurDownCtrl : public CKeySelCommand
{
public:
    using CKeySelCommand::CKeySelCommand;
    void Execute() override;
};

} // namespace QM::Editor
