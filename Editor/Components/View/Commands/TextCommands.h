#pragma once
// Typing, deleting, undo and redo: the commands that change the text, each
// one user action and one undo step.

#include "Editor/Components/View/Commands/Commands.h"

namespace QM::Editor
{

// Typed characters; the insert and the overwrite command share the overwrite
// flag of the editor settings, so exactly one of them acts.
class CCharBase : public CInternalCommand
{
public:
    explicit CCharBase(IViewEdit* pView);
    virtual bool IsActive() = 0;
    int OnChar(wchar_t ch);
    void Type(wchar_t ch);

protected:
    // Makes room for the character in the range (deletes what it replaces).
    virtual void PrepareInsert(CEditAction& action, SViewRange& range);
};

class CChar : public CCharBase
{
public:
    using CCharBase::CCharBase;
    bool IsActive() override;
};

class CCharIns : public CCharBase
{
public:
    using CCharBase::CCharBase;
    bool IsActive() override;

protected:
    void PrepareInsert(CEditAction& action, SViewRange& range) override;
};

// What one delete command removes, worked out on the selection copy.
class IDeleteRange
{
public:
    virtual ~IDeleteRange() = default;
    virtual void AdjustRange(IViewEdit* pView, SViewRange& range) = 0;
    virtual void AfterDelete(IViewEdit*, SViewRange&) {}
};

// The word around the range: ToWordStart on begin, ToWordEnd on end; when
// that is empty, the next word (or, at the text's end, the one before).
void SelectWordAround(SViewRange& range);

// Runs a deletion as one undo step.
void RunDelete(IViewEdit* pView, IDeleteRange& rule);

class CDeleteOnKeyBase : public CKeySelCommand, public IDeleteRange
{
public:
    using CKeySelCommand::CKeySelCommand;
    void Execute() override { RunDelete(m_pView, *this); }
};

class CDeleteBase : public CEditCommand, public IDeleteRange
{
public:
    using CEditCommand::CEditCommand;
    void Execute() override { RunDelete(m_pView, *this); }
    void UpdateUI(Win::CCmdUI*) override {}
};

#define QM_DELETE_COMMAND(Name, Base)                                                                        \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
        void AdjustRange(IViewEdit* pView, SViewRange& range) override;                                      \
    };

QM_DELETE_COMMAND(CDelete, CDeleteOnKeyBase)
QM_DELETE_COMMAND(CDeleteWW, CDeleteOnKeyBase)
QM_DELETE_COMMAND(CDeleteLine, CDeleteBase)
QM_DELETE_COMMAND(CDeleteWord, CDeleteBase)
QM_DELETE_COMMAND(CDeleteToWordStart, CDeleteBase)
QM_DELETE_COMMAND(CDeleteToWordEnd, CDeleteBase)
QM_DELETE_COMMAND(CDeleteToLineEnd, CDeleteBase)
QM_DELETE_COMMAND(CDeleteToLineStart, CDeleteBase)
#undef QM_DELETE_COMMAND

class CBackSp : public CDeleteOnKeyBase
{
public:
    using CDeleteOnKeyBase::CDeleteOnKeyBase;
    void AdjustRange(IViewEdit* pView, SViewRange& range) override;
    void AfterDelete(IViewEdit* pView, SViewRange& range) override;
};

// Backspace under word wrap: also steps off the start of a wrapped row.
class CBackSpWW : public CBackSp
{
public:
    using CBackSp::CBackSp;
    void AdjustRange(IViewEdit* pView, SViewRange& range) override;
};

// Inserts a copy of the selected text after it, or with no selection a copy
// of the caret's line below it, as one undo step; the selection stays.
void DuplicateLine(IViewEdit* pView);

class COnUndo : public CEditCommand
{
public:
    using CEditCommand::CEditCommand;
    void Execute() override;
    void UpdateUI(Win::CCmdUI* pItem) override;
};

class COnRedo : public CEditCommand
{
public:
    using CEditCommand::CEditCommand;
    void Execute() override;
    void UpdateUI(Win::CCmdUI* pItem) override;
};

} // namespace QM::Editor
