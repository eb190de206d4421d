#pragma once
// The undo records. Making a record performs its edit through the document
// buffer; the record keeps what it needs to take the edit back and to do it
// again. A record either completes or, when it fails, leaves the text as it
// found it: the parts it had already applied are taken back before the error
// goes on, whether it fails while it is made, undone or redone.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace QM::Editor
{

class CViewTextIterator;
class ISettings;
struct SViewRange;

// The blanks that fill nColumns columns of virtual space: tabs and then spaces, or spaces only
// when the user indents with spaces.
std::wstring VirtualSpaceFill(ISettings* pSettings, int nColumns);

// One insertion: the text m_text at m_sel.begin. Made from a selection (the
// text goes where an edit of the selection acts, and the selection then covers
// it) or from a view position (the selection is not touched).
class CURInsertImpl : public IUndoRedoRecord
{
public:
    CURInsertImpl(IViewEdit* pView, SViewRange& sel, const std::wstring& sText);
    CURInsertImpl(IViewEdit* pView, const CViewTextIterator& pos, const std::wstring& sText);

    void Release() override;
    void Undo(IViewEdit* pView) override;
    void Redo(IViewEdit* pView) override;
    std::wstring ToXml() override;
    void SetLinkedViewEdit(IViewEdit* pView) override;

    // What the change covered before and after it ran (for the dump), and its
    // live range, on which undo and redo work.
    SDocRange m_range1;
    SDocRange m_range2;
    SDocRange m_sel;
    // Line breaks as single line feeds.
    std::wstring m_text;

private:
    // Stored for the caller; nothing reads it.
    std::intptr_t m_nLinked = 0;
};

// One deletion of the text of a (non-block) selection.
class CURDeleteImpl : public IUndoRedoRecord
{
public:
    CURDeleteImpl(IViewEdit* pView, SViewRange& sel);

    void Release() override;
    void Undo(IViewEdit* pView) override;
    void Redo(IViewEdit* pView) override;
    std::wstring ToXml() override;
    void SetLinkedViewEdit(IViewEdit* pView) override;

    SDocRange m_range1;
    SDocRange m_range2;
    SDocRange m_sel;
    std::wstring m_text;
    // The breaks of the lines the deletion joined (from its first line on), put back by Undo.
    std::vector<QM::Base::ELineBreak> m_aBreaks;

private:
    std::intptr_t m_nLinked = 0;
};

// A record made of parts: undone last part first, redone first part first.
class CUR : public IUndoRedoRecord
{
public:
    CUR() = default;
    CUR(const CUR&) = delete;
    CUR& operator=(const CUR&) = delete;

    void Release() override;
    void Undo(IViewEdit* pView) override;
    void Redo(IViewEdit* pView) override;
    std::wstring ToXml() override;
    void SetLinkedViewEdit(IViewEdit* pView) override;

    ~CUR() override;

    const std::vector<IUndoRedoRecord*>& GetParts() const { return m_parts; }

protected:
    // Takes the part over; a part that cannot be stored is taken back and
    // released before the error goes on.
    void AddPart(IViewEdit* pView, IUndoRedoRecord* pPart);
    // For a constructor that fails half-way: takes back the parts made so far,
    // last first, and releases them.
    void AbandonParts(IViewEdit* pView) noexcept;
    // Undo or redo of the parts; on a failure the parts already run are put
    // back, so the text is as it was before the call when the error leaves.
    void UndoParts(IViewEdit* pView);
    void RedoParts(IViewEdit* pView);

    std::vector<IUndoRedoRecord*> m_parts;
    IViewEdit* m_pLinked = nullptr;
};

// Typing or pasting: the fill of virtual space when the position lies beyond
// its line's end, then the insertion.
class CURInsert : public CUR
{
public:
    CURInsert(IViewEdit* pView, SViewRange& sel, const std::wstring& sText);
    CURInsert(IViewEdit* pView, const CViewTextIterator& pos, const std::wstring& sText);
};

// Deleting a selection: the fill of virtual space at its begin when needed,
// then the deletion.
class CURDelete : public CUR
{
public:
    CURDelete(IViewEdit* pView, SViewRange& sel);
};

// Column insertion: the records the edit view's block-insertion service makes.
class CURBlockInsert : public CUR
{
public:
    // The block-insertion service: the records that insert sText as a column
    // at the (empty) selection. The edit view provides it; until it does, a
    // column insertion raises CNotImplementedYetError.
    using TColumnInserter = std::function<std::vector<IUndoRedoRecord*>(
        IViewEdit* pView, const SViewRange& sel, const std::wstring&)>;
    static void SetColumnInserter(TColumnInserter fnInserter);

    CURBlockInsert(IViewEdit* pView, SViewRange& sel, const std::wstring& sText);
};

// Deleting a block selection: one deletion per line, the bottom line first, so
// that the lines above keep their positions; the caret ends at the block's
// top-left.
class CURBlockDelete : public CUR
{
public:
    CURBlockDelete(IViewEdit* pView, SViewRange& sel);
};

// The group of one user action, with the selection before and after it.
class CURBase : public CUR, public IURBase
{
public:
    CURBase() = default;

    // IURBase
    void Begin(IViewEdit* pView, int nValue) override;
    void End(bool bAdd) override;
    void Add(IUndoRedoRecord* pRecord) override;

    void Undo(IViewEdit* pView) override;
    void Redo(IViewEdit* pView) override;
    // The view's present selection as the one after the group.
    void NoteSelectionAfter(IViewEdit* pView);

    ~CURBase() override;

private:
    // The parts are in the text already; restores the selection the group
    // noted and brings it into view, then follows the linked view.
    void Restore(IViewEdit* pView, const SDocRange& range, bool bBlock, bool bUndo);
    static SDocRange* NoteSelection(IViewEdit* pView, bool& bBlock);

    SDocRange* m_pBefore = nullptr;
    SDocRange* m_pAfter = nullptr;
    bool m_bBlockBefore = false;
    bool m_bBlockAfter = false;
    IViewEdit* m_pView = nullptr;
    // Stored for the caller; nothing reads it.
    int m_nValue = 0;
};

} // namespace QM::Editor
