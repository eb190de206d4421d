#pragma once
// What the changed-lines margin compares each document line with: the hash (CDocLine::TextHash)
// of the line's text when the document was opened and when it was last saved. Kept beside the
// lines, not in them: a line whose text is what it was at open and at the last save (nearly
// every line of a large file) has no entry, and its hashes are those of its text now. The
// document buffer, the only way the text changes, makes an entry before a line's text first
// changes and one for each line an edit makes, and forgets the lines it deletes. Two hashes in
// every line cost a 10 MB file's 300,000 lines 2.4 MB; an entry costs only a line typed into.

#include "Lib/buffer/DocText.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <unordered_map>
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
        if (m_kept.empty())
            return nullptr;
        const auto it = m_kept.find(&line);
        return it == m_kept.end() ? nullptr : &it->second;
    }

    // Before the line's text changes: without an entry, its text now is its text at open and at
    // the last save.
    void BeforeChange(const CDocLine& line)
    {
        if (m_kept.find(&line) != m_kept.end())
            return;
        const std::uint32_t nNow = line.TextHash();
        m_kept.emplace(&line, SHashes{nNow, nNow});
    }
    // Lines an edit made, which had no text at open nor at the last save. All or none: a line
    // that could not be entered takes the others' entries away again.
    void Made(const std::vector<CDocLine*>& aLines)
    {
        std::size_t nDone = 0;
        try
        {
            for (; nDone < aLines.size(); ++nDone)
                m_kept.insert_or_assign(aLines[nDone], SHashes{kNoText, kNoText});
        }
        catch (...)
        {
            for (std::size_t i = 0; i < nDone; ++i)
                m_kept.erase(aLines[i]);
            throw;
        }
    }
    // A line that leaves the document: its block may be a new line's later.
    void Forget(const CDocLine* pLine) noexcept
    {
        if (!m_kept.empty())
            m_kept.erase(pLine);
    }

    // Every line's text now is its text at open and at the last save (a whole new text).
    void TakeAllAsOpened() noexcept { m_kept.clear(); }
    // The lines that had no text at open (made by edits, or empty then) and have some now take it
    // as their text at open and at the last save.
    void TakeNewTextsAsOpened()
    {
        std::erase_if(m_kept, [](const auto& entry)
                      { return entry.second.nAtOpen == kNoText && entry.first->GetLength() > 0; });
    }
    // A save: every line's text now is its text at the last save.
    void TakeAsSaved()
    {
        for (auto it = m_kept.begin(); it != m_kept.end();)
        {
            it->second.nAtSave = it->first->TextHash();
            it = it->second.nAtSave == it->second.nAtOpen ? m_kept.erase(it) : std::next(it);
        }
    }

    // The lines with an entry.
    std::size_t size() const { return m_kept.size(); }

private:
    std::unordered_map<const CDocLine*, SHashes> m_kept;
};

} // namespace QM::Editor
