// A document buffer's snapshot: taken on the buffer's thread without a copy of the text, read on
// another thread while the buffer goes on being edited and coloured, it gives the text as it was
// when taken; the edits themselves land as they would without it.

#include "Editor/DocBufferNew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace QM::Editor;

namespace
{

std::wstring Join(const std::vector<std::wstring>& aLines)
{
    std::wstring s;
    for (std::size_t i = 0; i < aLines.size(); ++i)
        s += (i ? L"\n" : L"") + aLines[i];
    return s;
}

CTextIterator At(CDocBufferNew& buffer, int x, int y)
{
    CTextIterator it = buffer.Begin();
    it.SetPos(x, y);
    return it;
}

// Whether every line has come out of every snapshot.
bool NoLineMarked(const CDocBufferNew& buffer)
{
    return std::all_of(buffer.m_Text.begin(), buffer.m_Text.end(),
                       [](const CDocLine* p) { return p->m_snapshot.nState == 0; });
}

// Random edits of a buffer, mirrored in a plain list of lines: insertions with and without
// breaks, deletions inside a line and across lines, colour and style writes over spans of lines,
// now and then a whole new text.
class CEditor
{
public:
    CEditor(unsigned nSeed, int nLines) : m_random(nSeed)
    {
        for (int i = 0; i < nLines; ++i)
            m_aModel.push_back(Words());
        m_pBuffer = std::make_unique<CDocBufferNew>(Join(m_aModel));
    }

    CDocBufferNew& Buffer() { return *m_pBuffer; }
    std::unique_ptr<CDocBufferNew>& Owned() { return m_pBuffer; }
    const std::vector<std::wstring>& Model() const { return m_aModel; }
    int Pick(int nFrom, int nTo) { return std::uniform_int_distribution<int>(nFrom, nTo)(m_random); }

    void Step()
    {
        CDocBufferNew& buffer = *m_pBuffer;
        const int y = Pick(0, int(m_aModel.size()) - 1);
        const int x = Pick(0, int(m_aModel[y].size()));
        switch (Pick(0, 9))
        {
        case 0:
        case 1:
        {
            const std::wstring s = Words().substr(0, std::size_t(Pick(1, 12)));
            buffer.InsertText(At(buffer, x, y), s);
            m_aModel[y].insert(std::size_t(x), s);
            break;
        }
        case 2:
        {
            // Breaks split the line: the first piece stays, the rest follow it.
            const std::wstring a = Words().substr(0, 5), b = Words().substr(0, 3);
            buffer.InsertText(At(buffer, x, y), a + L"\n" + b + L"\r\n");
            const std::wstring sTail = m_aModel[y].substr(std::size_t(x));
            m_aModel[y] = m_aModel[y].substr(0, std::size_t(x)) + a;
            m_aModel.insert(m_aModel.begin() + y + 1, {b, sTail});
            break;
        }
        case 3:
        case 4:
        {
            if (x == int(m_aModel[y].size()))
                break;
            const int nCount = Pick(1, int(m_aModel[y].size()) - x);
            CTextIterator from = At(buffer, x, y), to = At(buffer, x + nCount, y);
            buffer.DeleteText(from, to);
            m_aModel[y].erase(std::size_t(x), std::size_t(nCount));
            break;
        }
        case 5:
        {
            // Across lines: from inside line y to inside a later one, the lines between gone.
            const int y2 = std::min(int(m_aModel.size()) - 1, y + Pick(1, 4));
            if (y2 == y)
                break;
            const int x2 = Pick(0, int(m_aModel[y2].size()));
            CTextIterator from = At(buffer, x, y), to = At(buffer, x2, y2);
            buffer.DeleteText(from, to);
            m_aModel[y] = m_aModel[y].substr(0, std::size_t(x)) + m_aModel[y2].substr(std::size_t(x2));
            m_aModel.erase(m_aModel.begin() + y + 1, m_aModel.begin() + y2 + 1);
            break;
        }
        case 6:
        case 7:
        {
            // From a character of line y to a place on a later line or later on y.
            if (x == int(m_aModel[y].size()))
                break;
            const int y2 = std::min(int(m_aModel.size()) - 1, y + Pick(0, 30));
            const int x2 = Pick(0, int(m_aModel[y2].size()));
            if (y2 == y && x2 <= x)
                break;
            if (Pick(0, 1))
                buffer.SetFontColor(x, y, x2, y2, 0, 0xFFFFFF, Win::COLORREF(Pick(1, 0xFFFF)));
            else
                buffer.SetCharTag(x, y, x2, y2, Pick(0, 3));
            break;
        }
        case 8:
        {
            if (Pick(0, 15) != 0)
                break;
            std::vector<std::wstring> aNew;
            for (int i = Pick(1, 400); i > 0; --i)
                aNew.push_back(Words());
            buffer.SetText(Join(aNew));
            m_aModel = aNew;
            break;
        }
        default:
            // A line's break changes, not its text.
            buffer.SetLineBreaks(y, {QM::Base::ELineBreak::CRLF});
            break;
        }
    }

private:
    std::wstring Words()
    {
        static const wchar_t* const aWords[] = {L"echo", L" ", L"$a", L"<p>", L"é", L"\t", L"🙂", L"=>", L";"};
        std::wstring s;
        for (int i = Pick(0, 14); i > 0; --i)
            s += aWords[Pick(0, 8)];
        return s;
    }

    std::mt19937 m_random;
    std::vector<std::wstring> m_aModel;
    std::unique_ptr<CDocBufferNew> m_pBuffer;
};

unsigned Seed()
{
    const char* psz = std::getenv("QM_FUZZ_SEED");
    return psz ? unsigned(std::strtoul(psz, nullptr, 10)) : 153u;
}

// Rounds of: a snapshot taken, some edits before its reader starts (the lines they touch are
// kept for it, the lines they delete handed to it), more edits while it reads, its text against
// the text at the take, the buffer's against the model of the edits.
TEST(DocTextSnapshotTest, AReaderOnAnotherThreadGetsTheTextAsTakenWhileEditsGoOnSeeded)
{
    const unsigned nSeed = Seed();
    SCOPED_TRACE("QM_FUZZ_SEED=" + std::to_string(nSeed));
    CEditor editor(nSeed, 3000);
    for (int nRound = 0; nRound < 120; ++nRound)
    {
        SCOPED_TRACE("round " + std::to_string(nRound));
        const std::wstring sTaken = Join(editor.Model());
        std::shared_ptr<ITextSnapshot> pSnapshot = editor.Buffer().TakeSnapshot(L"\n");
        std::atomic<bool> bGo{false};
        std::wstring sRead;
        std::thread reader(
            [&, p = pSnapshot]() mutable
            {
                while (!bGo.load())
                    std::this_thread::yield();
                try
                {
                    sRead = p->Read();
                }
                catch (const std::exception&)
                {
                    sRead = L"(the read failed)";
                }
                p.reset();
            });
        pSnapshot.reset();
        for (int i = editor.Pick(0, 40); i > 0; --i)
            editor.Step();
        bGo.store(true);
        for (int i = editor.Pick(0, 200); i > 0; --i)
            editor.Step();
        reader.join();
        ASSERT_EQ(sRead, sTaken);
        ASSERT_EQ(editor.Buffer().GetText(L"\n"), Join(editor.Model()));
        ASSERT_TRUE(NoLineMarked(editor.Buffer()));
    }
}

TEST(DocTextSnapshotTest, AnUnreadSnapshotASecondOneAndABufferThatGoesFirstEachReadTheirOwnText)
{
    CEditor editor(Seed() + 1, 200);
    CDocBufferNew& buffer = editor.Buffer();

    // Dropped unread: its lines are free again and the next snapshot is one of its own.
    const std::wstring sFirst = Join(editor.Model());
    std::shared_ptr<ITextSnapshot> pDropped = buffer.TakeSnapshot(L"\n");
    EXPECT_FALSE(NoLineMarked(buffer));
    for (int i = 0; i < 50; ++i)
        editor.Step();
    pDropped.reset();
    EXPECT_TRUE(NoLineMarked(buffer));

    // Taken while another is unread: a copy, made at once; both read their own text, each once.
    const std::wstring sSecond = Join(editor.Model());
    std::shared_ptr<ITextSnapshot> pSecond = buffer.TakeSnapshot(L"\r\n");
    for (int i = 0; i < 50; ++i)
        editor.Step();
    const std::wstring sThird = Join(editor.Model());
    std::shared_ptr<ITextSnapshot> pThird = buffer.TakeSnapshot(L"\n");
    for (int i = 0; i < 50; ++i)
        editor.Step();
    std::wstring sSecondCrLf;
    for (const wchar_t ch : sSecond)
        sSecondCrLf += ch == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, ch);
    EXPECT_EQ(pThird->Read(), sThird);
    EXPECT_EQ(pSecond->Read(), sSecondCrLf);
    EXPECT_EQ(pSecond->Read(), L"") << "a snapshot is read once";
    EXPECT_NE(sFirst, sThird);

    // The buffer closed before its snapshot is read: the lines it had go with the snapshot.
    const std::wstring sLast = Join(editor.Model());
    std::shared_ptr<ITextSnapshot> pLast = buffer.TakeSnapshot(L"\n");
    for (int i = 0; i < 50; ++i)
        editor.Step();
    editor.Owned().reset();
    std::wstring sRead;
    std::thread([&] { sRead = pLast->Read(); }).join();
    EXPECT_EQ(sRead, sLast);
}

// A read or dropped snapshot stays with the buffer until its next edit: it must hold nothing of
// the text's size by then (its list of lines is 8 bytes a line, the texts it kept a copy each).
// Cases: read at once, read after edits that kept lines for it, after edits that deleted lines,
// dropped unread after edits; each on a buffer of a real file's size.
TEST(DocTextSnapshotTest, AReadOrDroppedSnapshotHoldsNoRoomWhileTheBufferKeepsIt)
{
    struct SCase
    {
        const char* pszName;
        int nEditsBefore;
        bool bDeleteLines;
        bool bRead;
    };
    const SCase aCases[] = {
        {"read at once", 0, false, true},
        {"read after edits in lines", 300, false, true},
        {"read after lines deleted", 0, true, true},
        {"dropped after edits", 300, true, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CEditor editor(Seed() + 7, 20000);
        CDocBufferNew& buffer = editor.Buffer();
        const std::wstring sTaken = Join(editor.Model());
        std::shared_ptr<ITextSnapshot> pSnapshot = buffer.TakeSnapshot(L"\n");
        EXPECT_GE(buffer.SnapshotBytes(), 20000 * sizeof(void*)) << "the measure sees the list of lines";
        for (int i = 0; i < c.nEditsBefore; ++i)
            editor.Step();
        if (c.bDeleteLines)
        {
            CTextIterator from = At(buffer, 0, 100), to = At(buffer, 0, 5100);
            buffer.DeleteText(from, to);
        }
        std::wstring sRead;
        if (c.bRead)
            std::thread([&] { sRead = pSnapshot->Read(); }).join();
        pSnapshot.reset();
        // No edit since: the buffer still holds the snapshot.
        EXPECT_EQ(buffer.SnapshotBytes(), 0u);
        if (c.bRead)
        {
            EXPECT_EQ(sRead, sTaken);
        }
        EXPECT_TRUE(NoLineMarked(buffer));
        // The next snapshot is one without a copy again, and reads the text as it is now.
        const std::wstring sNow = buffer.GetText(L"\n");
        std::shared_ptr<ITextSnapshot> pNext = buffer.TakeSnapshot(L"\n");
        EXPECT_GT(buffer.SnapshotBytes(), 0u);
        EXPECT_EQ(pNext->Read(), sNow);
        EXPECT_EQ(buffer.SnapshotBytes(), 0u);
    }
}

} // namespace
