#include "Synx/Components/CharBufferReader.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Win/Reaper.h"

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CCharBufferReader::CCharBufferReader(QM::SDK::IStandartDocument* pDocument) : m_pDocument(pDocument)
{
    QM_CHECK_ALIVE(pDocument);
    QM::Editor::IController* pController = pDocument->GetController();
    QM_CHECK_ALIVE(pController);
    m_pBuffer = pController->GetDocBuffer();
    QM_CHECK_ALIVE(m_pBuffer);
    m_it.emplace(m_pBuffer->Begin());
    Reset();
}

// The shared copy follows each change as the buffer announces it: a deletion's lines are known
// before it (they are gone after), an insertion's after it. Anything out of that order (a change
// that failed half way, a whole new text) leaves the copy to be made afresh.
//
// The copy of a large file is made in slices (PrepareSnapshot), a turn of the user-interface
// thread each: it holds the buffer's first nCopied lines, and a change follows into it only as
// far as it reaches into them. A change beyond them changes nothing copied; one that begins
// inside them and reaches past them leaves its first line, as it now is, the last one copied.
struct CCharBufferReader::SFollower
{
    CSharedText text;
    // The copy holds the buffer's first nCopied lines as of the last change heard (the text's one
    // empty line stands for none).
    bool bValid = false;
    int nCopied = 0;
    // A deletion was announced and has not yet happened: its first and last line.
    bool bDeletePending = false;
    int nDeleteFirst = 0;
    int nDeleteLast = 0;
    boost::signals2::scoped_connection beforeDelete;
    boost::signals2::scoped_connection afterDelete;
    boost::signals2::scoped_connection afterInsert;
    boost::signals2::scoped_connection reset;
};

namespace
{

// Puts lines nFirst, nFirst + 1, ... of the buffer, as the writer asks for them.
auto BufferLines(QM::Editor::IDocBuffer& buffer, int nFirst)
{
    return [it = buffer.LineBegin() + nFirst](int i, CSharedText::CLineWriter& writer)
    {
        for (const QM::Editor::SDocCharData& cell : (it + i)->m_Chars)
            writer.Put(cell.ch);
    };
}

// Runs one update of the copy; a failure (no memory) leaves it to be made afresh.
template <class F> void Follow(bool& bValid, F&& fnUpdate) noexcept
{
    if (!bValid)
        return;
    try
    {
        fnUpdate();
    }
    catch (...)
    {
        bValid = false;
    }
}

} // namespace

CCharBufferReader::~CCharBufferReader()
{
    DropPrepared();
}

void CCharBufferReader::DropPrepared()
{
    if (!m_pFollower)
        return;
    // The listeners go here, from the buffer they listen to. A large file's copy of the text is
    // thousands of blocks, whose hand-back to the heap made it merge the blocks freed before them:
    // the copy goes to the reaper's thread (plain memory; snapshots that share blocks on other
    // threads hold their own references).
    const std::unique_ptr<SFollower> pFollower = std::move(m_pFollower);
    pFollower->beforeDelete.disconnect();
    pFollower->afterDelete.disconnect();
    pFollower->afterInsert.disconnect();
    pFollower->reset.disconnect();
    Win::ReapValue(std::move(pFollower->text));
}

std::size_t CCharBufferReader::GetPreparedChars() const
{
    return m_pFollower && m_pFollower->bValid && m_pFollower->nCopied > 0 ? m_pFollower->text.GetCharCount() : 0;
}

CCharBufferReader::SFollower& CCharBufferReader::Follower()
{
    if (m_pFollower)
        return *m_pFollower;
    auto pFollower = std::make_unique<SFollower>();
    SFollower& f = *pFollower;
    QM::Editor::IDocBuffer& buffer = *m_pBuffer;
    f.beforeDelete = buffer.sigBeforeTextDelete.connect(
        [&f](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
        {
            if (f.bDeletePending)
                f.bValid = false;
            f.bDeletePending = true;
            f.nDeleteFirst = from.GetPos().y;
            f.nDeleteLast = to.GetPos().y;
        });
    f.afterDelete = buffer.sigAfterTextDelete.connect(
        [&f, &buffer](const QM::Editor::CTextIterator&, int)
        {
            if (!std::exchange(f.bDeletePending, false))
                f.bValid = false;
            if (f.nDeleteFirst >= f.nCopied)
                return;
            // The copied lines of the deletion are one now, the first of them.
            const int nOld = std::min(f.nDeleteLast, f.nCopied - 1) - f.nDeleteFirst + 1;
            Follow(f.bValid,
                   [&]
                   {
                       f.text.Replace(f.nDeleteFirst, nOld, 1, BufferLines(buffer, f.nDeleteFirst));
                       f.nCopied += 1 - nOld;
                   });
        });
    f.afterInsert = buffer.sigAfterTextInsert.connect(
        [&f, &buffer](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
        {
            if (f.bDeletePending)
                f.bValid = false;
            // The line the text went into is the lines from its start to its end now.
            const int nFirst = from.GetPos().y;
            if (nFirst >= f.nCopied)
                return;
            const int nNew = to.GetPos().y - nFirst + 1;
            Follow(f.bValid,
                   [&]
                   {
                       f.text.Replace(nFirst, 1, nNew, BufferLines(buffer, nFirst));
                       f.nCopied += nNew - 1;
                   });
        });
    f.reset = buffer.sigTextReset.connect([&f] { f.bValid = false; });
    m_pFollower = std::move(pFollower);
    return f;
}

bool CCharBufferReader::CopyMore(std::size_t nChars)
{
    SFollower& f = Follower();
    const int nLines = m_pBuffer->GetLinesCount();
    if (!f.bValid || f.bDeletePending || f.nCopied > nLines || (f.nCopied > 0 && f.text.GetLineCount() != f.nCopied))
    {
        f.text = CSharedText();
        f.nCopied = 0;
        f.bDeletePending = false;
        f.bValid = true;
    }
    // Whole lines, at least one, until the slice is full.
    int nEnd = f.nCopied;
    std::size_t nTaken = 0;
    for (auto it = m_pBuffer->LineBegin() + nEnd; nEnd < nLines && nTaken < nChars; ++it, ++nEnd)
        nTaken += it->m_Chars.size() + 1;
    if (nEnd > f.nCopied)
        Follow(f.bValid,
               [&]
               {
                   if (f.nCopied == 0)
                       f.text.Assign(nEnd, BufferLines(*m_pBuffer, 0));
                   else
                       f.text.Replace(f.nCopied, 0, nEnd - f.nCopied, BufferLines(*m_pBuffer, f.nCopied));
                   f.nCopied = nEnd;
               });
    return f.bValid && f.nCopied == nLines;
}

bool CCharBufferReader::PrepareSnapshot(std::size_t nChars)
{
    if (!QM::Base::IsAlive(m_pBuffer) || m_pBuffer->IsChanging())
        return true;
    return CopyMore(std::max<std::size_t>(nChars, 1));
}

std::optional<CSharedText::CSnapshot> CCharBufferReader::TakeSnapshot()
{
    if (!QM::Base::IsAlive(m_pBuffer) || m_pBuffer->IsChanging())
        return std::nullopt;
    // What the slices have not copied yet, at once. Without memory for it the caller reads the
    // text its own way.
    if (!CopyMore(SIZE_MAX))
        return std::nullopt;
    return m_pFollower->text.Snapshot();
}

bool CCharBufferReader::AtEnd() const
{
    const CTextPoint& pos = m_it->GetPos();
    const int nLast = m_it->GetLinesCount() - 1;
    return pos.y >= nLast && pos.x >= m_it->GetLineLength(nLast);
}

void CCharBufferReader::Reset()
{
    *m_it = m_pBuffer->End();
}

bool CCharBufferReader::MoveNext()
{
    if (AtEnd())
        *m_it = m_pBuffer->Begin();
    else
        ++*m_it;
    return !AtEnd();
}

bool CCharBufferReader::MovePrev()
{
    if (m_it->GetPos() == CTextPoint(0, 0))
        return false;
    --*m_it;
    return m_it->GetPos() != CTextPoint(0, 0);
}

wchar_t CCharBufferReader::GetChar()
{
    return (**m_it).ch;
}

CTextPoint CCharBufferReader::GetPos()
{
    return AtEnd() ? CTextPoint(0, 0) : m_it->GetPos();
}

void CCharBufferReader::SetPos(int x, int y)
{
    if (x == 0 && y == 0)
    {
        Reset();
        return;
    }
    m_it->SetPos(x, y);
    --*m_it;
}

std::wstring CCharBufferReader::GetText()
{
    // The buffer goes with its view, which can close while a parser document that reads it
    // lives on for a moment (a background pass holds it): a buffer gone has no text.
    if (!QM::Base::IsAlive(m_pBuffer))
        return std::wstring();
    return m_pBuffer->GetText(L"\n");
}

std::wstring CCharBufferReader::GetTextRange(int x1, int y1, int x2, int y2)
{
    const CTextPoint start(x1, y1), end(x2, y2);
    QM_CHECK_MSG(!(start < CTextPoint(0, 0)), L"!(nStart < CIterator())");
    QM_CHECK_MSG(!(end < start), L"nStart < nEnd");
    if (start == end || !QM::Base::IsAlive(m_pBuffer))
        return std::wstring();
    QM::Editor::CTextIterator from = m_pBuffer->Begin();
    QM::Editor::CTextIterator to = m_pBuffer->Begin();
    from.SetPos(start);
    to.SetPos(end);
    return m_pBuffer->GetText(from, to, L"\n");
}

std::wstring CCharBufferReader::GetFirstLine()
{
    for (auto it = m_pBuffer->LineBegin(), itEnd = m_pBuffer->LineEnd(); it != itEnd; ++it)
    {
        std::wstring sLine;
        sLine.reserve(it->m_Chars.size());
        bool bBlank = true;
        for (const auto& cell : it->m_Chars)
        {
            sLine.push_back(cell.ch);
            bBlank = bBlank && (cell.ch == L' ' || cell.ch == L'\t');
        }
        if (!bBlank)
            return LowerLine(std::move(sLine));
    }
    return std::wstring();
}

CTextPoint CCharBufferReader::GetEndPos()
{
    return m_pBuffer->End().GetPos();
}

std::shared_ptr<CCharBufferReader> CCharBufferReader::Clone()
{
    return std::make_shared<CCharBufferReader>(m_pDocument);
}

} // namespace QM::SyntaxParser
