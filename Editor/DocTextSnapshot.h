#pragma once
// A snapshot of a document buffer's text that the buffer's thread takes without copying the text:
// it notes the lines as they are, and a reader on another thread copies them later. Until the
// reader has read a line, the buffer keeps what the snapshot needs of it: before it changes the
// line's cells it copies the line's text for the reader (one line, not the whole text), and a line
// it deletes goes to the snapshot, which frees it once read.
//
// Each line's mark (CDocLine::m_snapshot) tells the two threads apart:
//   kFree    the line is in no snapshot, or the reader is done with it;
//   kUnread  the reader has still to read it from its cells;
//   kReading the reader reads its cells now (the buffer's thread waits for that one line);
//   kKept    the buffer's thread copied its text for the reader before changing it.

#include "Interface/Editor/IDocBuffer.h"
#include "Lib/buffer/DocText.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QM::Editor
{

// A text of nChars characters, to be written through in place: a text of megabytes lands in fresh
// pages, which are made present in one call instead of trap by trap.
std::wstring PresizedText(std::size_t nChars);

class CDocSnapshotLines
{
public:
    enum EMark : std::uint8_t
    {
        kFree = 0,
        kUnread = 1,
        kReading = 2,
        kKept = 3,
    };

    // The buffer's thread: the lines in text order, each marked unread.
    CDocSnapshotLines(const std::vector<CDocLine*>& aLines, std::wstring sLineBreak);
    ~CDocSnapshotLines();
    CDocSnapshotLines(const CDocSnapshotLines&) = delete;
    CDocSnapshotLines& operator=(const CDocSnapshotLines&) = delete;

    // The buffer's thread, before the line's cells change: an unread line's text is copied for
    // the reader first. May raise (no memory) before anything was changed.
    void KeepBeforeChange(CDocLine& line);
    // The buffer's thread, before it deletes lines: room for that many to be handed over, made
    // before the text is touched.
    void ReserveDeleted(std::size_t nLines);
    // The buffer's thread, for a line it is about to delete: true when the snapshot takes the line
    // (the reader may still read it) and frees it itself; false when the buffer deletes it.
    // Within the room ReserveDeleted made.
    bool TakeDeleted(CDocLine* pLine) noexcept;
    // Whether the reader is done: the snapshot needs nothing of the buffer any more.
    bool IsDone() const { return m_bDone.load(std::memory_order_acquire); }

    // Any thread, once: the text as it was taken. bCopy false only lets the lines go (nobody
    // reads the text) and gives nothing.
    std::wstring Read(bool bCopy);
    // The room its lists and kept texts take (none once read, though the buffer keeps the
    // snapshot until its next edit). Not while the reader reads.
    std::size_t HeldBytes();

private:
    static std::atomic_ref<std::uint8_t> Mark(CDocLine& line) { return std::atomic_ref(line.m_snapshot.nState); }

    std::vector<CDocLine*> m_aLines;
    std::size_t m_nChars = 0;
    const std::wstring m_sLineBreak;
    std::mutex m_mutex;
    // Under m_mutex: the texts the buffer's thread kept, and the lines it handed over.
    std::unordered_map<const CDocLine*, std::wstring> m_kept;
    std::vector<CDocLine*> m_aDeleted;
    std::atomic<bool> m_bRead{false};
    std::atomic<bool> m_bDone{false};
};

// What a buffer hands the reader: the text once, through the lines it shares with the buffer. A
// snapshot dropped unread lets its lines go.
class CDocTextSnapshot final : public ITextSnapshot
{
public:
    explicit CDocTextSnapshot(std::shared_ptr<CDocSnapshotLines> pLines) : m_pLines(std::move(pLines)) {}
    ~CDocTextSnapshot() override;
    CDocTextSnapshot(const CDocTextSnapshot&) = delete;
    CDocTextSnapshot& operator=(const CDocTextSnapshot&) = delete;

    std::wstring Read() override;

private:
    std::shared_ptr<CDocSnapshotLines> m_pLines;
};

} // namespace QM::Editor
