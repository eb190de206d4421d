#include "Editor/Undo/UndoRedo.h"

#include "Editor/Undo/URRecords.h"

#include "Interface/Base/Check.h"
#include "Logger/Logger.h"

#include <utility>

namespace QM::Editor
{

namespace
{

constexpr const char* kUndoRedoSource = "Components/Module/UndoRedo";

} // namespace

STextChecksum STextChecksum::Of(const std::wstring& sText)
{
    // FNV-1a over every byte of every code point: cheap, and unlike a sum of
    // code units it tells "ab" from "ba".
    std::uint64_t nHash = 14695981039346656037ull;
    for (const wchar_t ch : sText)
    {
        auto nCode = static_cast<std::uint32_t>(ch);
        for (int i = 0; i < 4; ++i)
        {
            nHash ^= nCode & 0xFFu;
            nHash *= 1099511628211ull;
            nCode >>= 8;
        }
    }
    return STextChecksum{nHash, sText.size()};
}

CUndoRedo::CUndoRedo(IControllerOwner* pEditor) : m_pEditor(pEditor) {}

CUndoRedo::~CUndoRedo()
{
    m_records.clear();
    m_histories.clear();
}

CRecordPtr CUndoRedo::Hold(IUndoRedoRecord* pRecord)
{
    return CRecordPtr(pRecord,
                      [](IUndoRedoRecord* p)
                      {
                          if (QM::Base::IsAlive(p))
                              p->Release();
                      });
}

void CUndoRedo::SetSavePoint()
{
    // An empty list has no current record whatever the index says (it reads 0
    // after a reset): the saved text is the one no record has touched.
    m_nSavePoint = m_records.empty() ? -1 : m_nCurrent;
}

void CUndoRedo::AddRecord(IUndoRedoRecord* pRecord)
{
    QM::Log::CLogIt::Inc();
    if (!QM::Base::IsAlive(pRecord))
        throw QM::Base::CAccessViolation(74, kUndoRedoSource);

    // Everything that can fail is done before the list changes.
    CRecordPtr hold = Hold(pRecord);
    m_records.reserve(m_records.size() + 1);

    const int nFirstDrop = m_nCurrent + 1;
    // The saved text was reached through a record about to go: no state of the
    // list can come back to it any more.
    if (m_nSavePoint >= nFirstDrop && m_nSavePoint < static_cast<int>(m_records.size()))
        m_nSavePoint = kSavePointLost;
    while (static_cast<int>(m_records.size()) > nFirstDrop && !m_records.empty())
        m_records.pop_back();

    m_records.push_back(std::move(hold));
    m_nCurrent = static_cast<int>(m_records.size()) - 1;
    sigModified(true);
}

void CUndoRedo::CloseFailedStep() noexcept
{
    // Listeners were told a change begins; they are told it is over, so that
    // whatever they opened (a batch, a saved selection) is closed again.
    try
    {
        sigAfterChange();
        sigAfterUndoRedo();
    }
    catch (...)
    {
        try
        {
            QM::Log::CMessageWriter(kUndoRedoSource, __LINE__,
                                    std::string("a listener failed after an undo step had failed"));
        }
        catch (...)
        {
        }
    }
}

void CUndoRedo::Undo(IViewEdit* pView)
{
    if (!CanUndo())
        return;
    sigBeforeUndoRedo();
    sigBeforeChange();
    // Our own hold: a listener may change the list while the record runs.
    const CRecordPtr pRecord = m_records.at(m_nCurrent);
    try
    {
        // A record that fails has taken back what it had done, so the index
        // stays on it.
        pRecord->Undo(pView);
    }
    catch (...)
    {
        CloseFailedStep();
        throw;
    }
    --m_nCurrent;
    sigModified(m_nCurrent != m_nSavePoint);
    sigAfterChange();
    sigAfterUndoRedo();
}

void CUndoRedo::Redo(IViewEdit* pView)
{
    if (!CanRedo())
        return;
    sigBeforeUndoRedo();
    sigBeforeChange();
    const int nNext = m_nCurrent + 1;
    const CRecordPtr pRecord = m_records.at(nNext);
    try
    {
        pRecord->Redo(pView);
    }
    catch (...)
    {
        // The record took its own parts back; the index never left the last
        // record in effect.
        CloseFailedStep();
        throw;
    }
    m_nCurrent = nNext;
    sigModified(m_nCurrent != m_nSavePoint);
    sigAfterChange();
    sigAfterUndoRedo();
}

void CUndoRedo::SetCurrentSelection(IViewEdit* pView)
{
    if (!pView || !CanUndo() || m_nCurrent >= static_cast<int>(m_records.size()))
        return;
    if (auto* pGroup = dynamic_cast<CURBase*>(m_records[static_cast<std::size_t>(m_nCurrent)].get()))
        pGroup->NoteSelectionAfter(pView);
}

bool CUndoRedo::CanUndo()
{
    return !m_records.empty() && m_nCurrent >= 0;
}

bool CUndoRedo::CanRedo()
{
    return !m_records.empty() && m_nCurrent < static_cast<int>(m_records.size()) - 1;
}

std::wstring CUndoRedo::ToXml()
{
    std::wstring sXml = L"<undoredo saved=\"" + std::to_wstring(m_nSavePoint) + L"\">\n";
    for (const CRecordPtr& pRecord : m_records)
        sXml += pRecord->ToXml();
    sXml += L"</undoredo>\n";
    return sXml;
}

void CUndoRedo::SetLinkedViewEdit(IViewEdit* pView)
{
    if (!m_records.empty() && m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_records.size()))
        m_records[m_nCurrent]->SetLinkedViewEdit(pView);
}

void CUndoRedo::SwitchHistory(std::wstring newText, std::wstring oldText, int nId)
{
    if (nId == m_nHistoryId)
        return;

    if (m_nHistoryId != -1 && !m_records.empty())
    {
        SUndoHistory& saved = m_histories[m_nHistoryId];
        saved.records = m_records;
        saved.nCurrent = m_nCurrent;
        saved.nSavePoint = m_nSavePoint;
        saved.checksum = STextChecksum::Of(oldText);
    }

    m_records.clear();
    m_nCurrent = 0;
    m_nSavePoint = -1;

    if (nId != -1)
    {
        const auto it = m_histories.find(nId);
        // A history made on another text would undo edits that are not there.
        if (it != m_histories.end() && it->second.checksum == STextChecksum::Of(newText))
        {
            m_records.insert(m_records.end(), it->second.records.begin(), it->second.records.end());
            m_nCurrent = it->second.nCurrent;
            m_nSavePoint = it->second.nSavePoint;
        }
    }
    m_nHistoryId = nId;
}

void CUndoRedo::Reset()
{
    m_records.clear();
    m_nCurrent = 0;
    m_nSavePoint = -1;
}

} // namespace QM::Editor
