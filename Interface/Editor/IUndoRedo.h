#pragma once
// The undo stack of one document and its records. Every edit made in an edit
// view is a record whose constructor performs it; records are grouped, one
// group per user action, and the groups form the stack, which the document's
// controller owns and every edit view of the document shares.

#include "Interface/Base/IBase.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::Editor
{

class IViewEdit;

// One record: undoing and redoing it replays its edit on the document of the
// edit view given. Release frees it; the word of IBase says whether it lives.
class IUndoRedoRecord : public QM::Base::IBase
{
public:
    virtual void Undo(IViewEdit* pView) = 0;
    virtual void Redo(IViewEdit* pView) = 0;
    // The record's lines of the stack's XML dump.
    virtual std::wstring ToXml() = 0;
    // Another view whose own stack follows this record's undo and redo.
    virtual void SetLinkedViewEdit(IViewEdit* pView) = 0;
};

// The group face of a group record: an editing command begins it on its view,
// adds the records it makes and ends it, which puts the group on the stack.
class IURBase
{
public:
    virtual void Begin(IViewEdit* pView, int nValue) = 0;
    // Closes the group; with bAdd it goes onto the view's stack. A group that
    // holds no record releases itself here, so the caller must not use it after.
    virtual void End(bool bAdd) = 0;
    virtual void Add(IUndoRedoRecord* pRecord) = 0;

    int m_nValid = QM::Base::kValidAlive;

protected:
    IURBase() = default;
    IURBase(const IURBase&) = default;
    IURBase& operator=(const IURBase&) = default;
    virtual ~IURBase() { m_nValid = QM::Base::kValidDestroyed; }
};

class IUndoRedo
{
public:
    IUndoRedo() = default;
    IUndoRedo(const IUndoRedo&) = delete;
    IUndoRedo& operator=(const IUndoRedo&) = delete;

    // By Undo and Redo before the record runs, and by a group's Begin.
    boost::signals2::signal<void()> sigBeforeChange;
    // By AddRecord with true; by Undo and Redo with whether the text now
    // differs from the one last saved.
    boost::signals2::signal<void(bool bModified)> sigModified;
    // By Undo and Redo after the record ran, and by a group's End.
    boost::signals2::signal<void()> sigAfterChange;
    // First and last of every Undo and Redo.
    boost::signals2::signal<void()> sigBeforeUndoRedo;
    boost::signals2::signal<void()> sigAfterUndoRedo;
    // By a group's End, before it notes the selection after its change.
    boost::signals2::signal<void(IURBase* pGroup)> sigGroupEnded;

    int m_nValid = QM::Base::kValidAlive;

    // The text as it is now counts as saved.
    virtual void SetSavePoint() = 0;
    // Drops every record after the current one, appends pRecord (the stack
    // takes it over) and makes it current.
    virtual void AddRecord(IUndoRedoRecord* pRecord) = 0;
    virtual void Undo(IViewEdit* pView) = 0;
    virtual void Redo(IViewEdit* pView) = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanRedo() = 0;
    virtual std::wstring ToXml() = 0;
    virtual void SetLinkedViewEdit(IViewEdit* pView) = 0;
    // Keeps the history of the buffer's present content under the current
    // identifier and brings back the one kept under nId, if it was made on
    // newText.
    virtual void SwitchHistory(std::wstring newText, std::wstring oldText, int nId) = 0;
    // The view's present selection becomes the one the current step restores when it is
    // redone (an edit written into another view of the text than the user's); nothing when no
    // step is in effect or the step is no group.
    virtual void SetCurrentSelection(IViewEdit* pView) = 0;

protected:
    virtual ~IUndoRedo() { m_nValid = QM::Base::kValidDestroyed; }
};

} // namespace QM::Editor
