#include "Editor/DocTextSnapshot.h"

#include "Lib/buffer/Failure.h"
#include "Win/Heap.h"

#include <algorithm>
#include <thread>
#include <type_traits>

namespace QM::Editor
{

namespace
{

// From about a megabyte of text on, a copy's pages are made present at once.
constexpr std::size_t kPresentFromChars = std::size_t(1) << 18;

} // namespace

std::wstring PresizedText(std::size_t nChars)
{
    std::wstring sText;
    sText.reserve(nChars);
    if (nChars >= kPresentFromChars)
        Win::MakePresent(sText.data(), nChars * sizeof(wchar_t));
    sText.resize(nChars);
    return sText;
}

CDocSnapshotLines::CDocSnapshotLines(const std::vector<CDocLine*>& aLines, std::wstring sLineBreak)
    : m_aLines(aLines), m_sLineBreak(std::move(sLineBreak))
{
    for (CDocLine* pLine : m_aLines)
    {
        m_nChars += pLine->m_Chars.size();
        Mark(*pLine).store(kUnread, std::memory_order_relaxed);
    }
    if (!m_aLines.empty())
        m_nChars += (m_aLines.size() - 1) * m_sLineBreak.size();
    // No fence: the reader's thread is started, or handed the snapshot through a lock, after
    // this, and either orders the marks before its reads.
}

CDocSnapshotLines::~CDocSnapshotLines()
{
    // Unread, the marks come off here (the last holder ends it, on any thread).
    if (!m_bRead.load(std::memory_order_acquire))
        Read(false);
    for (CDocLine* pLine : m_aDeleted)
        delete pLine;
}

void CDocSnapshotLines::KeepBeforeChange(CDocLine& line)
{
    std::atomic_ref<std::uint8_t> mark = Mark(line);
    for (;;)
    {
        std::uint8_t nState = mark.load(std::memory_order_acquire);
        if (nState == kFree || nState == kKept)
            return;
        if (nState == kReading)
        {
            // The reader copies this one line now: a moment.
            std::this_thread::yield();
            continue;
        }
        // Made before the mark changes: a failure leaves the line unread and unchanged.
        std::wstring sText = line.GetText();
        std::lock_guard lock(m_mutex);
        auto [it, bNew] = m_kept.try_emplace(&line);
        if (mark.compare_exchange_strong(nState, kKept, std::memory_order_acq_rel))
        {
            it->second = std::move(sText);
            return;
        }
        if (bNew)
            m_kept.erase(it);
    }
}

void CDocSnapshotLines::ReserveDeleted(std::size_t nLines)
{
    std::lock_guard lock(m_mutex);
    m_aDeleted.reserve(m_aDeleted.size() + nLines);
}

bool CDocSnapshotLines::TakeDeleted(CDocLine* pLine) noexcept
{
    if (!pLine || Mark(*pLine).load(std::memory_order_acquire) == kFree)
        return false;
    std::lock_guard lock(m_mutex);
    if (IsDone())
        return false;
    m_aDeleted.push_back(pLine);
    return true;
}

std::wstring CDocSnapshotLines::Read(bool bCopy)
{
    if (m_bRead.exchange(true, std::memory_order_acq_rel))
        return {};
    std::wstring sText = bCopy ? PresizedText(m_nChars) : std::wstring();
    wchar_t* p = sText.data();
    wchar_t* const pEnd = p + sText.size();
    // A line that did not fit would mean a change the snapshot missed: the pass still goes to the
    // end, so that every mark comes off, and fails after it.
    bool bOverflow = false;
    const auto Append = [&](const auto& chars)
    {
        if (!bCopy || bOverflow)
            return;
        if (std::size_t(pEnd - p) < chars.size())
        {
            bOverflow = true;
            return;
        }
        for (const auto& c : chars)
        {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, wchar_t>)
                *p++ = c;
            else
                *p++ = c.ch;
        }
    };
    for (std::size_t i = 0; i < m_aLines.size(); ++i)
    {
        CDocLine& line = *m_aLines[i];
        if (i > 0)
            Append(m_sLineBreak);
        std::atomic_ref<std::uint8_t> mark = Mark(line);
        std::uint8_t nState = kUnread;
        if (mark.compare_exchange_strong(nState, kReading, std::memory_order_acq_rel))
            Append(line.m_Chars);
        else if (nState == kKept)
        {
            // Marked under the lock, with its text already there.
            std::wstring sKept;
            {
                std::lock_guard lock(m_mutex);
                const auto it = m_kept.find(&line);
                if (it != m_kept.end())
                {
                    sKept = std::move(it->second);
                    m_kept.erase(it);
                }
            }
            Append(sKept);
        }
        // The last the reader does with the line: the buffer may free it once it reads this.
        mark.store(kFree, std::memory_order_release);
    }
    std::vector<CDocLine*> aDeleted;
    {
        std::lock_guard lock(m_mutex);
        m_bDone.store(true, std::memory_order_release);
        aDeleted.swap(m_aDeleted);
        // Swapped with empty ones, not cleared (nor assigned "{}", which clears): the buffer keeps
        // a read snapshot until its next edit, and the list's room is 8 bytes a line of the text.
        std::unordered_map<const CDocLine*, std::wstring>().swap(m_kept);
    }
    // The lines the buffer deleted meanwhile go here, off its thread.
    for (CDocLine* pLine : aDeleted)
        delete pLine;
    std::vector<CDocLine*>().swap(m_aLines);
    QM_BUFFER_REQUIRE(!bOverflow && p == pEnd, "a snapshot's lines kept their length", __LINE__,
                      QM::Base::BufferFailure::kBufferSource);
    return sText;
}

std::size_t CDocSnapshotLines::HeldBytes()
{
    std::lock_guard lock(m_mutex);
    // A map that never grew has one bucket of its own, no block.
    std::size_t nBytes = m_aLines.capacity() * sizeof(CDocLine*) + m_aDeleted.capacity() * sizeof(CDocLine*) +
                         (m_kept.bucket_count() > 1 ? m_kept.bucket_count() * sizeof(void*) : 0);
    for (const auto& [pLine, sText] : m_kept)
        nBytes += sizeof(pLine) + sText.capacity() * sizeof(wchar_t);
    return nBytes;
}

CDocTextSnapshot::~CDocTextSnapshot()
{
    // Unread, its lines let go now: the buffer would keep copying lines for it otherwise.
    if (m_pLines)
        m_pLines->Read(false);
}

std::wstring CDocTextSnapshot::Read()
{
    return m_pLines ? m_pLines->Read(true) : std::wstring();
}

} // namespace QM::Editor
