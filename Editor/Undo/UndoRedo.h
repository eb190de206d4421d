#pragma once
// The undo stack of one document. It keeps the groups of the live history,
// the index of the last one in effect and the index at which the text was
// last saved; it can put the live history aside under an identifier and bring
// it back later for the same text.

#include "Interface/Editor/IUndoRedo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::Editor
{

class IControllerOwner;

// A record may be held by the live list and by saved histories at once; it is
// released when the last of them lets it go.
using CRecordPtr = std::shared_ptr<IUndoRedoRecord>;

// What a history is kept for: the text it was made on. The hash and the length
// are compared together, so a history is never restored onto a different text
// by a chance collision of a weak sum.
struct STextChecksum
{
    std::uint64_t nHash = 0;
    std::size_t nLength = 0;

    bool operator==(const STextChecksum&) const = default;

    static STextChecksum Of(const std::wstring& sText);
};

struct SUndoHistory
{
    std::vector<CRecordPtr> records;
    int nCurrent = 0;
    int nSavePoint = -1;
    STextChecksum checksum;
};

class CUndoRedo : public IUndoRedo
{
public:
    // The save point of a text that no record of the list can lead back to:
    // its record was dropped. Every state then counts as modified.
    static constexpr int kSavePointLost = -2;

    explicit CUndoRedo(IControllerOwner* pEditor);
    ~CUndoRedo() override;

    // IUndoRedo
    void SetSavePoint() override;
    void AddRecord(IUndoRedoRecord* pRecord) override;
    void Undo(IViewEdit* pView) override;
    void Redo(IViewEdit* pView) override;
    bool CanUndo() override;
    bool CanRedo() override;
    std::wstring ToXml() override;
    void SetLinkedViewEdit(IViewEdit* pView) override;
    void SwitchHistory(std::wstring newText, std::wstring oldText, int nId) override;
    void SetCurrentSelection(IViewEdit* pView) override;

    // Empties the live list after the whole text was replaced; the saved
    // histories and the history identifier stay.
    void Reset();
    void SetUndoFlag(int nFlag) { m_nUndoFlag = nFlag; }

    // For the controller's owner and for diagnosis.
    int GetCurrent() const { return m_nCurrent; }
    int GetSavePoint() const { return m_nSavePoint; }
    int GetHistoryId() const { return m_nHistoryId; }
    int GetRecordsCount() const { return static_cast<int>(m_records.size()); }
    IUndoRedoRecord* GetRecord(int nIndex) const { return m_records.at(nIndex).get(); }
    bool HasSavedHistory(int nId) const { return m_histories.count(nId) != 0; }

    // The shared hold the stack takes on a record: releasing the last hold
    // calls Release, and only on a record that is still alive.
    static CRecordPtr Hold(IUndoRedoRecord* pRecord);

private:
    // Fires the closing signals of an Undo or Redo that failed, without letting
    // a failing listener hide the error that ended the step.
    void CloseFailedStep() noexcept;

    std::vector<CRecordPtr> m_records;
    int m_nCurrent = 0;
    int m_nSavePoint = -1;
    int m_nUndoFlag = 0;
    IControllerOwner* m_pEditor = nullptr;
    int m_nHistoryId = -1;
    std::map<int, SUndoHistory> m_histories;
};

} // namespace QM::Editor
