// The snapshots the reader over a document's buffer hands the re-parse worker: each reads as the
// buffer's text did when it was taken, through every kind of edit the buffer makes (typing,
// pastes of several lines, deletions over line ends, edits made by a listener inside another
// edit, a deletion a listener stopped, a whole new text), and is read on another thread while
// the buffer goes on changing.

#include "Synx/Components/CharBufferReader.h"
#include "Editor/tests/BufferController.h"
#include "Interface/Base/Exception.h"

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

using namespace QM::SyntaxParser;
using QM::Editor::CTextIterator;

namespace
{

// A thread that reads the snapshots handed to it and counts those whose text is not the one
// the buffer had.
class CSnapshotReader
{
public:
    CSnapshotReader()
        : m_thread(
              [this]
              {
                  std::unique_lock lock(m_mutex);
                  for (;;)
                  {
                      m_wake.wait(lock, [this] { return m_bEnd || !m_queue.empty(); });
                      if (m_queue.empty())
                          return;
                      auto item = std::move(m_queue.front());
                      m_queue.pop_front();
                      lock.unlock();
                      const bool bSame = item.first.Text() == item.second;
                      lock.lock();
                      m_nRead += 1;
                      m_nWrong += bSame ? 0 : 1;
                  }
              })
    {
    }
    ~CSnapshotReader() { End(); }

    void Hand(CSharedText::CSnapshot snapshot, std::wstring sText)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.emplace_back(std::move(snapshot), std::move(sText));
        }
        m_wake.notify_one();
    }
    // Waits for every snapshot handed so far to be read.
    void End()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bEnd = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    int m_nRead = 0;
    int m_nWrong = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<CSharedText::CSnapshot, std::wstring>> m_queue;
    bool m_bEnd = false;
    std::thread m_thread;
};

CTextIterator At(QM::Editor::CDocBufferNew& buffer, int x, int y)
{
    CTextIterator it = buffer.Begin();
    it.SetPos(x, y);
    return it;
}

} // namespace

TEST(TextSnapshotTest, SeededEditsAgreeWithTheBufferAndSnapshotsKeepTheirText)
{
    for (const unsigned nSeed : {3u, 62u, 4242u})
    {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::mt19937 random(nSeed);
        auto Pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
        std::wstring sStart;
        for (int y = 0; y < 3000; ++y)
            sStart += L"<?php $line" + std::to_wstring(y) + (y % 7 ? L" = 'caf\u00e9';\r\n" : L"\n");
        QM::Editor::Test::CBufferDocument document(L"snapshot.php", sStart);
        QM::Editor::CDocBufferNew& buffer = document.Buffer();
        CCharBufferReader reader(&document);
        ASSERT_TRUE(reader.TakeSnapshot().has_value());

        // Listeners after the reader's: one that edits inside an insertion, one that stops a
        // deletion before it happens, and one that asks for a snapshot while the change runs.
        bool bNestedEdit = false;
        bool bStopDeletion = false;
        bool bSnapshotInChange = false;
        boost::signals2::scoped_connection nested = buffer.sigBeforeTextInsert.connect(
            [&](const CTextIterator&, int)
            {
                if (std::exchange(bNestedEdit, false))
                    buffer.InsertText(At(buffer, 0, 0), L"/*\u20ac\n*/");
            });
        boost::signals2::scoped_connection stopper = buffer.sigBeforeTextDelete.connect(
            [&](const CTextIterator&, const CTextIterator&)
            {
                if (std::exchange(bStopDeletion, false))
                    throw QM::Base::CCriticalError(std::string("a listener stops the deletion"), __LINE__, __FILE__);
            });
        boost::signals2::scoped_connection asker = buffer.sigAfterTextChange.connect(
            [&](QM::Editor::IDocBuffer::IChangeContext*) { bSnapshotInChange |= reader.TakeSnapshot().has_value(); });

        CSnapshotReader thread;
        std::vector<std::pair<CSharedText::CSnapshot, std::wstring>> aKept;
        int nStopped = 0;
        for (int nStep = 0; nStep < 700; ++nStep)
        {
            const int nLines = buffer.GetLinesCount();
            const int y = Pick(0, nLines - 1);
            const int nLength = (buffer.LineBegin() + y)->GetLength();
            const int x = Pick(0, nLength);
            const int nKind = Pick(0, 99);
            if (nKind < 40)
                buffer.InsertText(At(buffer, x, y), std::wstring(1, static_cast<wchar_t>(L'a' + Pick(0, 25))));
            else if (nKind < 50)
            {
                bNestedEdit = nKind < 43;
                const wchar_t* apPastes[] = {L"\n", L"\r\n", L"if ($a) {\n\techo 1;\r\n}\n", L"x\ny\n\nz",
                                             L"\U0001F600\n\u00e9"};
                try
                {
                    buffer.InsertText(At(buffer, x, y), apPastes[Pick(0, 4)]);
                }
                catch (const QM::Base::CException&)
                {
                    // The listener's edit took the place away: the buffer refuses the paste.
                }
            }
            else if (nKind < 90 || nKind == 95)
            {
                // A character, the rest of a line and its end, or several lines.
                const int yEnd = std::min(nLines - 1, y + (nKind < 80 ? 0 : Pick(1, 40)));
                const int xEnd = yEnd == y ? std::min(nLength, x + Pick(1, 3))
                                           : Pick(0, (buffer.LineBegin() + yEnd)->GetLength());
                CTextIterator from = At(buffer, x, y);
                CTextIterator to = At(buffer, xEnd, yEnd);
                if (!(from < to))
                    continue;
                bStopDeletion = nKind == 95;
                try
                {
                    buffer.DeleteText(from, to);
                }
                catch (const QM::Base::CException&)
                {
                    ++nStopped;
                }
            }
            else if (nKind == 99)
                buffer.SetText(nStep % 2 ? sStart : L"<?php\n\n?>");
            if (Pick(0, 3) != 0)
                continue;
            std::optional<CSharedText::CSnapshot> snapshot = reader.TakeSnapshot();
            ASSERT_TRUE(snapshot.has_value());
            const std::wstring sText = buffer.GetText(L"\n");
            ASSERT_EQ(snapshot->GetLineCount(), buffer.GetLinesCount()) << "step " << nStep;
            ASSERT_EQ(snapshot->Text(), sText) << "step " << nStep;
            thread.Hand(*snapshot, sText);
            if (nStep % 40 == 0)
                aKept.emplace_back(std::move(*snapshot), sText);
        }
        thread.End();
        EXPECT_GT(nStopped, 0);
        EXPECT_FALSE(bSnapshotInChange) << "a snapshot was given in the middle of a change";
        EXPECT_GT(thread.m_nRead, 100);
        EXPECT_EQ(thread.m_nWrong, 0);
        for (const auto& [snapshot, sText] : aKept)
            EXPECT_EQ(snapshot.Text(), sText);
    }
}

TEST(TextSnapshotTest, ASnapshotOutlivesItsBuffer)
{
    std::optional<CSharedText::CSnapshot> snapshot;
    {
        auto pDocument = std::make_unique<QM::Editor::Test::CBufferDocument>(L"gone.php", L"<?php\r\necho 1;");
        CCharBufferReader reader(pDocument.get());
        snapshot = reader.TakeSnapshot();
        pDocument->Buffer().InsertText(At(pDocument->Buffer(), 0, 1), L"// ");
        pDocument.reset();
        // The buffer is gone: there is no text to vouch for.
        EXPECT_FALSE(reader.TakeSnapshot().has_value());
    }
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->Text(), L"<?php\necho 1;");
}

// A large file's copy is made a slice at a time, with edits between the slices anywhere in the
// text: before the lines copied so far, across their end and after it. Each round begins with a
// new reader (a file just opened); the snapshot taken once the slices are done, or before, in the
// middle of them, reads as the buffer does, and so do the snapshots after more edits.
TEST(TextSnapshotTest, ACopyMadeInSlicesBetweenEditsReadsAsTheBuffer)
{
    for (const unsigned nSeed : {5u, 131u, 9001u})
    {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::mt19937 random(nSeed);
        auto Pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
        std::wstring sStart;
        for (int y = 0; y < 2000; ++y)
            sStart += L"$v" + std::to_wstring(y) + (y % 5 ? L" = '\u00e9t\u00e9';\r\n" : L" = 1;\n");
        QM::Editor::Test::CBufferDocument document(L"slices.php", sStart);
        QM::Editor::CDocBufferNew& buffer = document.Buffer();
        int nSlicedRounds = 0;
        for (int nRound = 0; nRound < 30; ++nRound)
        {
            SCOPED_TRACE(testing::Message() << "round " << nRound);
            CCharBufferReader reader(&document);
            // Slices of a few lines to a few hundred; a round may take its snapshot before they end.
            const std::size_t nSlice = static_cast<std::size_t>(Pick(20, 4000));
            const bool bEarly = Pick(0, 3) == 0;
            int nSlices = 0;
            bool bReady = false;
            for (int nStep = 0; !bReady && !(bEarly && nSlices == 3); ++nStep)
            {
                const int nLines = buffer.GetLinesCount();
                const int y = Pick(0, nLines - 1);
                const int nLength = (buffer.LineBegin() + y)->GetLength();
                const int x = Pick(0, nLength);
                const int nKind = Pick(0, 9);
                if (nKind < 3)
                    buffer.InsertText(At(buffer, x, y), std::wstring(1, static_cast<wchar_t>(L'a' + Pick(0, 25))));
                else if (nKind < 5)
                {
                    const wchar_t* apPastes[] = {L"\n", L"{\r\n\techo 2;\n}", L"\u20ac\n\n"};
                    buffer.InsertText(At(buffer, x, y), apPastes[Pick(0, 2)]);
                }
                else if (nKind < 8)
                {
                    const int yEnd = std::min(nLines - 1, y + Pick(0, 60));
                    const int xEnd = yEnd == y ? std::min(nLength, x + Pick(1, 3))
                                               : Pick(0, (buffer.LineBegin() + yEnd)->GetLength());
                    CTextIterator from = At(buffer, x, y);
                    CTextIterator to = At(buffer, xEnd, yEnd);
                    if (from < to)
                        buffer.DeleteText(from, to);
                }
                if (nKind != 9 || nStep % 3 == 0)
                {
                    bReady = reader.PrepareSnapshot(nSlice);
                    ++nSlices;
                }
                // The text lost lines to deletions: it grows back now and then.
                if (buffer.GetLinesCount() < 1000)
                    buffer.InsertText(buffer.End(), L"\n" + sStart);
            }
            nSlicedRounds += nSlices > 2 ? 1 : 0;
            for (int nAfter = 0; nAfter < 3; ++nAfter)
            {
                std::optional<CSharedText::CSnapshot> snapshot = reader.TakeSnapshot();
                ASSERT_TRUE(snapshot.has_value());
                ASSERT_EQ(snapshot->GetLineCount(), buffer.GetLinesCount());
                ASSERT_EQ(snapshot->Text(), buffer.GetText(L"\n"));
                EXPECT_TRUE(reader.PrepareSnapshot(1)) << "a whole copy stays whole";
                const int y = Pick(0, buffer.GetLinesCount() - 1);
                buffer.InsertText(At(buffer, 0, y), L"x\ny");
            }
        }
        EXPECT_GT(nSlicedRounds, 10) << "the copies were made in slices";
    }
}

// The copy let go between runs (a small text's), and taken up again: seeded edits, slices,
// snapshots and drops in any order. A snapshot keeps its text through a drop and the edits after
// it; the next one, made afresh, reads as the buffer; what the reader keeps is the whole text
// once a snapshot was taken, and nothing after a drop.
TEST(TextSnapshotTest, ACopyLetGoAndMadeAgainReadsAsTheBuffer)
{
    for (const unsigned nSeed : {7u, 77u, 2024u})
    {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::mt19937 random(nSeed);
        auto Pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
        std::wstring sStart;
        for (int y = 0; y < 1500; ++y)
            sStart += L"$w" + std::to_wstring(y) + (y % 3 ? L" = '\u00fcber';\r\n" : L" = [];\n");
        QM::Editor::Test::CBufferDocument document(L"drops.php", sStart);
        QM::Editor::CDocBufferNew& buffer = document.Buffer();
        CCharBufferReader reader(&document);
        EXPECT_EQ(reader.GetPreparedChars(), 0u) << "nothing is copied before the first snapshot";
        std::vector<std::pair<CSharedText::CSnapshot, std::wstring>> aKept;
        int nDrops = 0;
        int nSnapshotsAfterDrop = 0;
        bool bDropped = false;
        for (int nStep = 0; nStep < 600; ++nStep)
        {
            const int nLines = buffer.GetLinesCount();
            const int y = Pick(0, nLines - 1);
            const int nLength = (buffer.LineBegin() + y)->GetLength();
            const int x = Pick(0, nLength);
            const int nKind = Pick(0, 19);
            if (nKind < 6)
                buffer.InsertText(At(buffer, x, y), std::wstring(1, static_cast<wchar_t>(L'a' + Pick(0, 25))));
            else if (nKind < 8)
                buffer.InsertText(At(buffer, x, y), Pick(0, 1) ? L"\n" : L"fn() => 1;\r\n\u00e9");
            else if (nKind < 11)
            {
                const int yEnd = std::min(nLines - 1, y + Pick(0, 12));
                const int xEnd = yEnd == y ? std::min(nLength, x + Pick(1, 3))
                                           : Pick(0, (buffer.LineBegin() + yEnd)->GetLength());
                CTextIterator from = At(buffer, x, y);
                CTextIterator to = At(buffer, xEnd, yEnd);
                if (from < to)
                    buffer.DeleteText(from, to);
            }
            else if (nKind < 13)
                reader.PrepareSnapshot(static_cast<std::size_t>(Pick(50, 20000)));
            else if (nKind < 16)
            {
                std::optional<CSharedText::CSnapshot> snapshot = reader.TakeSnapshot();
                ASSERT_TRUE(snapshot.has_value());
                const std::wstring sText = buffer.GetText(L"\n");
                ASSERT_EQ(snapshot->Text(), sText) << "step " << nStep;
                ASSERT_EQ(reader.GetPreparedChars(), sText.size() + 1) << "step " << nStep;
                nSnapshotsAfterDrop += std::exchange(bDropped, false) ? 1 : 0;
                if (Pick(0, 4) == 0)
                    aKept.emplace_back(std::move(*snapshot), sText);
            }
            else
            {
                reader.DropPrepared();
                ASSERT_EQ(reader.GetPreparedChars(), 0u);
                bDropped = true;
                ++nDrops;
            }
            if (buffer.GetLinesCount() < 500)
                buffer.InsertText(buffer.End(), L"\n" + sStart);
        }
        EXPECT_GT(nDrops, 50);
        EXPECT_GT(nSnapshotsAfterDrop, 20);
        for (const auto& [snapshot, sText] : aKept)
            EXPECT_EQ(snapshot.Text(), sText);
    }
}
