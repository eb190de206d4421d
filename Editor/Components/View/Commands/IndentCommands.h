#pragma once
// Tab, Shift+Tab and the Increase/Decrease Indent commands: whole lines, or
// the left edge of a block, shift by one indentation unit (a tab, or a tab
// size of spaces), one undo step per run.

#include "Editor/Components/View/Commands/Commands.h"

namespace QM::Editor
{

// Which lines and which way.
enum class EIndent
{
    IncreaseML,      // the lines of a stream selection
    IncreaseBlockML, // the rows of a block selection, at its left edge
    DecreaseML,
    DecreaseBlockML,
    IncreaseSL, // the line of the selection begin
    DecreaseSL,
    TabDecreaseSL, // Shift+Tab on one line: the tab just before the caret
};

void RunIndent(IViewEdit* pView, EIndent eKind);

class CIndentKeyCommand : public CKeySelCommand
{
public:
    CIndentKeyCommand(IViewEdit* pView, CKeySelComparer* pComparer, EIndent eKind)
        : CKeySelCommand(pView, pComparer), m_eKind(eKind)
    {
    }
    void Execute() override { RunIndent(m_pView, m_eKind); }

private:
    EIndent m_eKind;
};

class CIndentNameCommand : public CEditCommand
{
public:
    CIndentNameCommand(IViewEdit* pView, CNameSelComparer* pComparer, EIndent eKind)
        : CEditCommand(pView, pComparer), m_eKind(eKind)
    {
    }
    void Execute() override { RunIndent(m_pView, m_eKind); }
    void UpdateUI(Win::CCmdUI*) override {}

private:
    EIndent m_eKind;
};

#define QM_INDENT_COMMAND(Name, Base, Comparer, Kind)                                                        \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        template <class... TArgs>                                                                            \
        Name(IViewEdit* pView, TArgs... args) : Base(pView, new Comparer(args...), EIndent::Kind)            \
        {                                                                                                    \
        }                                                                                                    \
    };

QM_INDENT_COMMAND(COnTabIncreaseIndent, CIndentKeyCommand, CMultilineSelComparer, IncreaseML)
QM_INDENT_COMMAND(COnTabIncreaseIndentBlock, CIndentKeyCommand, CMultilineBlockSelComparer, IncreaseBlockML)
QM_INDENT_COMMAND(COnSLTabDecreaseIndent, CIndentKeyCommand, CSingleLineSelComparer, TabDecreaseSL)
QM_INDENT_COMMAND(COnMLTabDecreaseIndent, CIndentKeyCommand, CMultilineSelComparer, DecreaseML)
QM_INDENT_COMMAND(CIncreaseIndendSL, CIndentNameCommand, CNameSLSelComparer, IncreaseSL)
QM_INDENT_COMMAND(CIncreaseIndendML, CIndentNameCommand, CNameMLSelComparer, IncreaseML)
QM_INDENT_COMMAND(CBlockIncreaseIndendML, CIndentNameCommand, CBlockNameMLSelComparer, IncreaseBlockML)
QM_INDENT_COMMAND(CDecreasIndentSL, CIndentNameCommand, CNameSLSelComparer, DecreaseSL)
QM_INDENT_COMMAND(CDecreasIndentML, CIndentNameCommand, CNameMLSelComparer, DecreaseML)
QM_INDENT_COMMAND(CBlockDecreasIndent, CIndentNameCommand, CBlockNameMLSelComparer, DecreaseBlockML)
#undef QM_INDENT_COMMAND

} // namespace QM::Editor
