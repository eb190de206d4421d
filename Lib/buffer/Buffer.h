#pragma once
// A buffer of editor text: owned lines in text order, in a vector (or in the store the kind of
// line names, see SLineStore). The same
// template serves the document buffer (which always holds at least one line)
// and the view buffer (which starts empty and is filled by its owner).

#include "Interface/Base/IBase.h"
#include "Lib/buffer/CharTypes.h"
#include "Lib/buffer/Failure.h"
#include "Lib/buffer/Iterator.h"
#include "Lib/buffer/LineBreak.h"
#include "Win/Reaper.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace QM::Base
{

// Calls fnPiece(first, count, break) for every line of text, in order, with
// the break that ends the line (Default for the last). A carriage return
// followed by a line feed, a lone carriage return and a lone line feed each
// end a line, the pair counting as one break; so an empty text is one empty
// line and a text ending with a break ends with an empty line.
template <class TFunc> void ForEachLineOfText(std::wstring_view sText, TFunc&& fnPiece)
{
    const size_t nSize = sText.size();
    size_t nStart = 0;
    for (size_t i = 0; i < nSize; ++i)
    {
        const wchar_t ch = sText[i];
        if (ch != L'\r' && ch != L'\n')
            continue;
        ELineBreak eBreak = ch == L'\n' ? ELineBreak::LF : ELineBreak::CR;
        if (ch == L'\r' && i + 1 < nSize && sText[i + 1] == L'\n')
            eBreak = ELineBreak::CRLF;
        fnPiece(nStart, i - nStart, eBreak);
        if (eBreak == ELineBreak::CRLF)
            ++i;
        nStart = i + 1;
    }
    fnPiece(nStart, nSize - nStart, ELineBreak::Default);
}

// The number of line breaks that splitting sText makes, and in *pnLast the
// number of characters after the last one (the whole length without a break).
inline int CountLineBreaks(const std::wstring& sText, int* pnLast)
{
    int nBreaks = -1;
    size_t nLast = 0;
    ForEachLineOfText(sText,
                      [&](size_t, size_t nCount, ELineBreak)
                      {
                          ++nBreaks;
                          nLast = nCount;
                      });
    if (pnLast)
        *pnLast = static_cast<int>(nLast);
    return nBreaks;
}

// Splits sText into new lines (at least one). A kind of line that keeps its break (the document
// line) gets the one its text had. fnGoOn, when given, hears every few thousand lines how many
// characters of the text are done; answering false stops the split, which then gives no lines
// (a large file is split on a worker thread that can be asked to stop).
template <class TLine>
std::vector<std::unique_ptr<TLine>> SplitTextIntoOwnedLines(const std::wstring& sText,
                                                            const std::function<bool(size_t)>& fnGoOn = {})
{
    std::vector<std::unique_ptr<TLine>> lines;
    bool bStopped = false;
    ForEachLineOfText(sText,
                      [&](size_t nFirst, size_t nCount, ELineBreak eBreak)
                      {
                          if (bStopped)
                              return;
                          if (fnGoOn && lines.size() % 4096 == 4095 && !fnGoOn(nFirst))
                          {
                              bStopped = true;
                              return;
                          }
                          const std::wstring_view sLine = std::wstring_view(sText).substr(nFirst, nCount);
                          if constexpr (std::is_constructible_v<TLine, std::wstring_view, ELineBreak>)
                              lines.push_back(std::make_unique<TLine>(sLine, eBreak));
                          else
                              lines.push_back(std::make_unique<TLine>(sLine));
                      });
    if (bStopped)
        lines.clear();
    return lines;
}

// The lines as the buffer keeps them: the caller owns them.
template <class TLine> std::vector<TLine*> ReleaseLines(std::vector<std::unique_ptr<TLine>>&& lines)
{
    std::vector<TLine*> result;
    result.reserve(lines.size());
    for (auto& pLine : lines)
        result.push_back(pLine.release());
    lines.clear();
    return result;
}

template <class TLine> std::vector<TLine*> SplitTextIntoLines(const std::wstring& sText)
{
    return ReleaseLines(SplitTextIntoOwnedLines<TLine>(sText));
}

template <class TChar, class TLine, class TTextIterator, class TLineIterator> class CBuffer
{
public:
    using TCharTypes = CCharTypes<CCommonCharTypesService>;
    using TLineStore = typename SLineStore<TLine>::type;

    // No lines: the view buffer's owner fills it.
    CBuffer() : m_pCharTypes(std::make_shared<TCharTypes>()) {}

    // The lines of sText (see ForEachLineOfText).
    explicit CBuffer(const std::wstring& sText) : CBuffer() { m_Text = SplitTextIntoLines<TLine>(sText); }
    // Lines split beforehand (SplitTextIntoOwnedLines); none makes one empty line.
    explicit CBuffer(std::vector<std::unique_ptr<TLine>>&& lines) : CBuffer()
    {
        if (lines.empty())
            lines.push_back(std::make_unique<TLine>());
        m_Text = ReleaseLines(std::move(lines));
    }

    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    virtual ~CBuffer()
    {
        if (m_Text.size() >= kReapFromLines)
            ReapLines();
        if constexpr (kOwnStore)
            m_Text.DeleteLines(0, m_Text.size());
        else
            DeleteOwnedLines(m_Text);
        m_Text.clear();
        m_pCharTypes.reset();
        m_nValid = kValidDestroyed;
    }

    // Deletes lines nStart to nEnd - 1.
    void DeleteLines(int nStart, int nEnd)
    {
        QM_BUFFER_REQUIRE(0 <= nEnd && nEnd <= (int)m_Text.size(), "0 <= nEnd && nEnd <= (int)m_Text.size()",
                          39, BufferFailure::kBufferSource);
        QM_BUFFER_REQUIRE(0 <= nStart && nStart < nEnd, "0 <= nStart && nStart < nEnd", 40,
                          BufferFailure::kBufferSource);
        if constexpr (kOwnStore)
            m_Text.DeleteLines(static_cast<size_t>(nStart), static_cast<size_t>(nEnd));
        else
        {
            for (int i = nStart; i < nEnd; ++i)
                if (IsLive(m_Text[i]))
                    delete m_Text[i];
            m_Text.erase(m_Text.begin() + nStart, m_Text.begin() + nEnd);
        }
    }

    TTextIterator Begin() { return TTextIterator(m_Text, true); }
    TTextIterator End() { return TTextIterator(m_Text, false); }
    TLineIterator LineBegin() { return TLineIterator(m_Text, 0); }
    TLineIterator LineEnd() { return TLineIterator(m_Text, static_cast<int>(m_Text.size())); }

    int GetLinesCount() const { return static_cast<int>(m_Text.size()); }

    // Every line's characters, with sLineBreak between consecutive lines.
    std::wstring GetText(const std::wstring& sLineBreak) const
    {
        size_t nSize = 0;
        for (const TLine* pLine : m_Text)
            nSize += pLine->GetLength() + sLineBreak.size();
        std::wstring sResult;
        sResult.reserve(nSize);
        for (size_t nLine = 0; nLine < m_Text.size(); ++nLine)
        {
            if (nLine > 0)
                sResult += sLineBreak;
            AppendCells(sResult, *m_Text[nLine], 0, m_Text[nLine]->GetLength(), sLineBreak);
        }
        return sResult;
    }

    // The characters from `from` up to but not including `to`, every line end
    // crossed given as sLineBreak; empty when `to` is not after `from`.
    std::wstring GetText(const TTextIterator& from, const TTextIterator& to,
                         const std::wstring& sLineBreak) const
    {
        std::wstring sResult;
        if (!(from < to))
            return sResult;
        QM_BUFFER_REQUIRE(&from.m_buffer == &m_Text && &to.m_buffer == &m_Text,
                          "&from.m_buffer == &m_Text && &to.m_buffer == &m_Text", __LINE__,
                          BufferFailure::kBufferSource);
        if (!from.ValidPos(from.m_pos.x, from.m_pos.y) || !to.ValidPos(to.m_pos.x, to.m_pos.y))
            return WalkText(from, to, sLineBreak);
        // Both ends lie on the text: take whole runs of cells line by line,
        // which yields what a walk cell by cell would.
        for (int nLine = from.m_pos.y; nLine <= to.m_pos.y; ++nLine)
        {
            const TLine& line = *m_Text[nLine];
            const size_t nFirst = nLine == from.m_pos.y ? from.m_pos.x : 0;
            const size_t nEnd = nLine == to.m_pos.y ? to.m_pos.x : line.GetLength();
            AppendCells(sResult, line, nFirst, nEnd, sLineBreak);
            if (nLine < to.m_pos.y)
                sResult += sLineBreak;
        }
        return sResult;
    }

    const std::shared_ptr<TCharTypes>& GetCharTypes() const { return m_pCharTypes; }

    int m_nValid = kValidAlive;
    TLineStore m_Text;
    std::shared_ptr<TCharTypes> m_pCharTypes;

private:
    // The kind of line keeps a store of its own, which deletes its lines itself: it may keep some
    // without an object.
    static constexpr bool kOwnStore = !std::is_same_v<TLineStore, std::vector<TLine*>>;

    // Lines from which a buffer that goes hands its lines to the reaper: below it, freeing them
    // here costs less than the hand-over.
    static constexpr size_t kReapFromLines = 16384;

    // A line to delete: there, and alive where the kind of line keeps a liveness word (the
    // document line keeps none).
    static bool IsLive(const TLine* pLine)
    {
        if constexpr (requires { pLine->m_nValid; })
            return pLine && pLine->m_nValid == kValidAlive;
        else
            return pLine != nullptr;
    }

    template <class TLines> static void DeleteOwnedLines(const TLines& aLines)
    {
        for (TLine* pLine : aLines)
            if (IsLive(pLine))
                delete pLine;
    }

    // The lines go to the reaper's thread, which frees them, but for those a list shared with
    // other buffers still names (a view line whose cells are built): they go here, where that
    // list is kept.
    void ReapLines() noexcept
    {
        struct SLines final : Win::CReaped
        {
            std::vector<TLine*> aLines;
            ~SLines() override { DeleteOwnedLines(aLines); }
        };
        try
        {
            auto pLines = std::make_unique<SLines>();
            if constexpr (!kOwnStore)
                pLines->aLines.swap(m_Text);
            else
                pLines->aLines = m_Text.ReleaseAll();
            if constexpr (requires(const TLine& line) { line.IsNamedElsewhere(); })
                for (TLine*& pLine : pLines->aLines)
                    if (IsLive(pLine) && pLine->IsNamedElsewhere())
                    {
                        delete pLine;
                        pLine = nullptr;
                    }
            Win::Reap(std::move(pLines));
        }
        catch (...)
        {
            // No memory for the hand-over: the lines are freed here.
        }
    }

    static void AppendCells(std::wstring& sOut, const TLine& line, size_t nFirst, size_t nEnd,
                            const std::wstring& sLineBreak)
    {
        const auto& cells = line.Cells();
        for (size_t i = nFirst; i < nEnd; ++i)
        {
            const wchar_t ch = cells[i].ch;
            if (ch == L'\n')
                sOut += sLineBreak;
            else
                sOut += ch;
        }
    }

    // The walk itself, for ends off the text: it fails where the iterator does.
    static std::wstring WalkText(const TTextIterator& from, const TTextIterator& to,
                                 const std::wstring& sLineBreak)
    {
        std::wstring sResult;
        TTextIterator it(from);
        while (it != to)
        {
            const wchar_t ch = (*it).ch;
            if (ch == L'\n')
                sResult += sLineBreak;
            else
                sResult += ch;
            ++it;
        }
        return sResult;
    }
};

} // namespace QM::Base
