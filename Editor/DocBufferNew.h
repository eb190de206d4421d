#pragma once
// The document buffer: the text of one open document as lines of cells. It is
// the only way the text changes, and it tells every change to its listeners
// (see IDocBuffer); the highlighter writes colours through IFontColorBuffer.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Lib/buffer/DocText.h"
#include "Lib/buffer/LineHashes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace QM::Editor
{

class CDocSnapshotLines;

class CDocBufferNew : public CDocTextBuffer, public IDocBuffer, public IFontColorBuffer
{
public:
    explicit CDocBufferNew(const std::wstring& sText);
    // Takes lines split beforehand; none makes one empty line.
    explicit CDocBufferNew(CDocLines&& lines);
    ~CDocBufferNew() override;

    // IDocBuffer
    CTextIterator Begin() override;
    CTextIterator End() override;
    CLineIterator LineBegin() override;
    CLineIterator LineEnd() override;
    std::wstring GetText(const SDocRange& range, const std::wstring& sLineBreak) override;
    std::wstring GetText(const CTextIterator& from, const CTextIterator& to,
                         const std::wstring& sLineBreak) override;
    std::wstring GetText(const std::wstring& sLineBreak) override;
    void DeleteText(SDocRange& range) override;
    void DeleteText(CTextIterator& from, CTextIterator& to) override;
    void Reserved(const CTextIterator& from, const CTextIterator& to, const std::wstring& sText) override;
    CTextIterator InsertText(const CTextIterator& pos, const std::wstring& sText) override;
    int GetLinesCount() override;
    // Notes the lines and leaves the copy to the reader (Editor/DocTextSnapshot.h); while one
    // snapshot is unread, the next is a copy made here.
    std::shared_ptr<ITextSnapshot> TakeSnapshot(const std::wstring& sLineBreak) override;
    // The room the last snapshot taken without a copy still holds (CDocSnapshotLines::HeldBytes).
    std::size_t SnapshotBytes();
    std::wstring GetFileText(const std::wstring& sDefault) override;
    std::vector<QM::Base::ELineBreak> GetLineBreaks(int nFirst, int nCount) override;
    void SetLineBreaks(int nFirst, const std::vector<QM::Base::ELineBreak>& aBreaks) override;
    std::array<int, QM::Base::kLineBreakKinds> CountLineBreaks() override;
    void TakeLineBreakCounts(const std::array<int, QM::Base::kLineBreakKinds>& anCounts) override;
    CLineHashes* GetLineHashes() override { return &m_lineHashes; }

    // IFontColorBuffer
    void SetFontColor(int x1, int y1, int x2, int y2, int nFlags, Win::COLORREF crBack,
                      Win::COLORREF crText) override;
    void SetCharTag(int x1, int y1, int x2, int y2, int nStyleTag) override;
    bool TakeRecolouredLines(int* pnFirst, int* pnEnd) override;

    // Replaces the whole text (at least one line remains) and fires
    // sigTextReset alone: no other signal, no change context.
    void SetText(const std::wstring& sText);

    int m_nValid = QM::Base::kValidAlive;

private:
    // The snapshot whose reader may still read lines of this buffer; null once it is done.
    CDocSnapshotLines* LiveSnapshot();
    // Before a line's cells change: what an unread snapshot needs of it is kept first.
    void KeepForSnapshot(CDocLine& line);
    // Before lines are deleted: those an unread snapshot may still read are handed to it (their
    // entries in the list become null), within the room ReserveForDeleted made before the text
    // was touched.
    void ReserveForDeleted(std::size_t nLines);
    void HandOverDeleted(CDocLine*& pLine) noexcept;

    // One insertion or deletion with its signals, inside RunChange.
    CTextIterator Insert(const CTextIterator& pos, const std::wstring& sText);
    void Delete(CTextIterator& from, CTextIterator& to);
    // Removes the text from start up to stop (both on the text, start first)
    // and returns how many characters went, each line end counting one.
    int RemoveSpan(const QM::Base::CTextPoint& start, const QM::Base::CTextPoint& stop);

    // Refuses, before any cell is written, a span the walk from (x1, y1) to
    // (x2, y2) could not finish; calls fnWrite on every cell of the span, which says whether it
    // changed the cell, and notes the lines where one did.
    // The whole text, each line followed by the break fnBreakAfter gives for it (the last by none).
    template <class TBreakOf> std::wstring JoinLines(TBreakOf&& fnBreakAfter) const;
    template <class TWrite> void ForEachCellOfSpan(int x1, int y1, int x2, int y2, TWrite&& fnWrite);

    // The recoloured lines follow the text: nCount lines made after line y (it split), or the
    // lines after y up to y + nCount joined into y.
    void ShiftRecoloured(int y, int nCount);
    void NoteRecoloured(int y)
    {
        m_nRecolouredFirst = std::min(m_nRecolouredFirst, y);
        m_nRecolouredLast = std::max(m_nRecolouredLast, y);
    }

    void RecountLineBreaks();
    void CountBreak(QM::Base::ELineBreak eBreak, int nDelta)
    {
        if (!m_bBreaksCounted)
        {
            m_bChangedUncounted = true;
            return;
        }
        m_anLineBreaks[static_cast<std::size_t>(eBreak)] += nDelta;
    }

    // The breaks of every line, the last one's included, so that an edit only adds and
    // subtracts the lines it touches. A buffer made of lines split elsewhere counts them when
    // first asked (reading millions of lines holds the window), unless it is given the counts.
    std::array<int, QM::Base::kLineBreakKinds> m_anLineBreaks{};
    bool m_bBreaksCounted = false;
    bool m_bChangedUncounted = false;
    // The first and last line a colour or style write changed a cell of since the last
    // TakeRecolouredLines; none while the last is before the first.
    int m_nRecolouredFirst = INT_MAX;
    int m_nRecolouredLast = -1;
    std::shared_ptr<CDocSnapshotLines> m_pSnapshot;
    // Every change of a line's text passes here first, and every line made or deleted.
    CLineHashes m_lineHashes;
};

} // namespace QM::Editor
