#pragma once
// What the changed-lines margin compares each document line with: the hash (CDocLine::TextHash)
// of the line's text when the document was opened and when it was last saved. Kept beside the
// lines, not in them: a line whose text is what it was at open and at the last save (nearly
// every line of a large file) has no entry, and its hashes are those of its text now. The
// document buffer, the only way the text changes, makes an entry before a line's text first
// changes and one for each line an edit makes, and forgets the lines it deletes. Two hashes in
// every line cost a 10 MB file's 300,000 lines 2.4 MB; an entry costs only a line typed into.
//
// The entries lie in one open-addressed table of 16-byte slots (the line's address and its two
// hashes), at most three quarters full: an edit that makes every line of a large file anew (a
// whole text pasted over) costs some 21 to 43 bytes a line, not the 40 of a node map and its
// buckets.

#include "Lib/buffer/DocText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QM::Editor
{

class CLineHashes
{
public:
    struct SHashes
    {
        std::uint32_t nAtOpen = 0;
        std::uint32_t nAtSave = 0;
    };
    // The hash of no text: what a line an edit made had at open.
    static constexpr std::uint32_t kNoText = CDocLine::TextHash({});

    // The line's hashes at open and at the last save.
    SHashes Of(const CDocLine& line) const
    {
        if (const SHashes* pKept = Kept(line))
            return *pKept;
        const std::uint32_t nNow = line.TextHash();
        return SHashes{nNow, nNow};
    }
    // The entry of a line whose text may differ from its text at open or at the last save; null
    // for a line whose text is both (nothing to hash).
    const SHashes* Kept(const CDocLine& line) const
    {
        const SSlot* pSlot = Find(&line);
        return pSlot ? &pSlot->hashes : nullptr;
    }

    // Before the line's text changes: without an entry, its text now is its text at open and at
    // the last save.
    void BeforeChange(const CDocLine& line)
    {
        if (Find(&line))
            return;
        const std::uint32_t nNow = line.TextHash();
        Put(&line, SHashes{nNow, nNow});
    }
    // Lines an edit made, which had no text at open nor at the last save. All or none: the room
    // for them is made first.
    void Made(const std::vector<CDocLine*>& aLines)
    {
        Reserve(m_nCount + aLines.size());
        for (const CDocLine* pLine : aLines)
            Put(pLine, SHashes{kNoText, kNoText});
    }
    // A line that leaves the document: its block may be a new line's later.
    void Forget(const CDocLine* pLine) noexcept
    {
        if (m_nCount == 0)
            return;
        SSlot* pSlot = Find(pLine);
        if (!pSlot)
            return;
        // The slots after it that would not be found past the hole move back into it.
        const std::size_t nMask = m_aSlots.size() - 1;
        std::size_t nHole = static_cast<std::size_t>(pSlot - m_aSlots.data());
        for (std::size_t n = (nHole + 1) & nMask; m_aSlots[n].pLine; n = (n + 1) & nMask)
        {
            const std::size_t nHome = Home(m_aSlots[n].pLine, nMask);
            if (((n - nHome) & nMask) >= ((n - nHole) & nMask))
            {
                m_aSlots[nHole] = m_aSlots[n];
                nHole = n;
            }
        }
        m_aSlots[nHole] = SSlot{};
        --m_nCount;
        // Many lines gone (a large paste deleted again): the table is made smaller when it can be.
        if (m_aSlots.size() > kFewest && m_nCount * 8 < m_aSlots.size())
        {
            try
            {
                Rebuild(m_nCount);
            }
            catch (...)
            {
                // No room for a smaller table: this one serves.
            }
        }
    }

    // Every line's text now is its text at open and at the last save (a whole new text).
    void TakeAllAsOpened() noexcept
    {
        std::vector<SSlot>().swap(m_aSlots);
        m_nCount = 0;
    }
    // The lines that had no text at open (made by edits, or empty then) and have some now take it
    // as their text at open and at the last save.
    void TakeNewTextsAsOpened()
    {
        KeepOnly([](SSlot& slot) { return !(slot.hashes.nAtOpen == kNoText && slot.pLine->GetLength() > 0); });
    }
    // A save: every line's text now is its text at the last save.
    void TakeAsSaved()
    {
        KeepOnly(
            [](SSlot& slot)
            {
                slot.hashes.nAtSave = slot.pLine->TextHash();
                return slot.hashes.nAtSave != slot.hashes.nAtOpen;
            });
    }

    // The lines with an entry, and the slots the table holds for them.
    std::size_t size() const { return m_nCount; }
    std::size_t SlotsHeld() const { return m_aSlots.size(); }

private:
    struct SSlot
    {
        const CDocLine* pLine = nullptr;
        SHashes hashes;
    };
    static constexpr std::size_t kFewest = 16;

    static std::size_t Home(const CDocLine* pLine, std::size_t nMask)
    {
        // Lines are pool blocks 16 bytes apart: the bits below are the same in every address.
        const auto nKey = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pLine)) >> 4;
        return static_cast<std::size_t>((nKey * 0x9E3779B97F4A7C15ull) >> 32) & nMask;
    }
    SSlot* Find(const CDocLine* pLine)
    {
        return const_cast<SSlot*>(static_cast<const CLineHashes*>(this)->Find(pLine));
    }
    const SSlot* Find(const CDocLine* pLine) const
    {
        if (m_nCount == 0)
            return nullptr;
        const std::size_t nMask = m_aSlots.size() - 1;
        for (std::size_t n = Home(pLine, nMask);; n = (n + 1) & nMask)
        {
            if (m_aSlots[n].pLine == pLine)
                return &m_aSlots[n];
            if (!m_aSlots[n].pLine)
                return nullptr;
        }
    }
    // Room for nCount entries at most three quarters full; the table is made anew when it has less,
    // for twice its entries at least, so that entries added one by one move each one a few times.
    void Reserve(std::size_t nCount)
    {
        if (nCount * 4 > m_aSlots.size() * 3)
            Rebuild(std::max(nCount, 2 * m_nCount));
    }
    // A table of the least power of two (kFewest at least) that holds nCount at most three
    // quarters full, with every entry moved in.
    void Rebuild(std::size_t nCount)
    {
        std::size_t nSize = kFewest;
        while (nSize * 3 < nCount * 4)
            nSize *= 2;
        std::vector<SSlot> aOld(nSize);
        aOld.swap(m_aSlots);
        const std::size_t nMask = nSize - 1;
        for (const SSlot& slot : aOld)
            if (slot.pLine)
                Place(slot, nMask);
    }
    void Place(const SSlot& slot, std::size_t nMask)
    {
        std::size_t n = Home(slot.pLine, nMask);
        while (m_aSlots[n].pLine)
            n = (n + 1) & nMask;
        m_aSlots[n] = slot;
    }
    // The line's entry, made or set.
    void Put(const CDocLine* pLine, const SHashes& hashes)
    {
        if (SSlot* pSlot = Find(pLine))
        {
            pSlot->hashes = hashes;
            return;
        }
        Reserve(m_nCount + 1);
        Place(SSlot{pLine, hashes}, m_aSlots.size() - 1);
        ++m_nCount;
    }
    // The entries fnKeep (which may change them) keeps, in a table made anew for them; this one
    // stays as it was when there is no room for that.
    template <class TKeep> void KeepOnly(TKeep&& fnKeep)
    {
        std::vector<SSlot> aKept;
        for (SSlot& slot : m_aSlots)
            if (slot.pLine && fnKeep(slot))
                aKept.push_back(slot);
        CLineHashes fresh;
        if (!aKept.empty())
        {
            fresh.Rebuild(aKept.size());
            for (const SSlot& slot : aKept)
                fresh.Place(slot, fresh.m_aSlots.size() - 1);
            fresh.m_nCount = aKept.size();
        }
        m_aSlots.swap(fresh.m_aSlots);
        m_nCount = fresh.m_nCount;
    }

    // Empty, or a power of two of slots, the free ones with no line.
    std::vector<SSlot> m_aSlots;
    std::size_t m_nCount = 0;
};

} // namespace QM::Editor
