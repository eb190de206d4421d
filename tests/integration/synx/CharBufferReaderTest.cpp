// The reader over a document's own text buffer, walked while the buffer is
// edited, and the base parser constructor that makes such readers for plug-ins.

#include "Synx/Components/CharBufferReader.h"
#include "Editor/tests/BufferController.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Lib/testing/NullDocument.h"
#include "Synx/Components/BaseParserConstructor.h"

#include <gtest/gtest.h>

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;
using QM::SyntaxParser::Testing::Walk;

namespace
{

// The host's text document comes with its own issue; the reader asks it only for its
// controller, whose buffer here is the editor's real one.
class CTestDocument : public QM::Editor::Test::CBufferDocument
{
public:
    explicit CTestDocument(const std::wstring& sText) : CBufferDocument(L"test.php", sText) {}
};

} // namespace

TEST(CharBufferReaderTest, WalksTheBufferWithLineEndsAsLineFeeds)
{
    CTestDocument document(L"ab\r\nc");
    CCharBufferReader reader(&document);
    std::vector<CTextPoint> positions;
    EXPECT_EQ(Walk(reader, &positions), L"ab\nc");
    EXPECT_EQ(positions, (std::vector<CTextPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}}));
    EXPECT_EQ(reader.GetEndPos(), CTextPoint(1, 1));
    EXPECT_EQ(reader.GetPos(), CTextPoint(0, 0)); // at the end, which is also before the start
    EXPECT_EQ(reader.GetText(), L"ab\nc");

    reader.SetPos(2, 0);
    ASSERT_TRUE(reader.MoveNext());
    EXPECT_EQ(reader.GetChar(), L'\n');
    EXPECT_EQ(reader.GetPos(), CTextPoint(2, 0));
    reader.SetPos(0, 1);
    ASSERT_TRUE(reader.MoveNext());
    EXPECT_EQ(reader.GetChar(), L'c');

    // Arriving at the first character answers false; there it stays.
    reader.SetPos(1, 0);
    ASSERT_TRUE(reader.MoveNext());
    EXPECT_FALSE(reader.MovePrev());
    EXPECT_EQ(reader.GetPos(), CTextPoint(0, 0));
    EXPECT_FALSE(reader.MovePrev());
    EXPECT_EQ(reader.GetPos(), CTextPoint(0, 0));
    EXPECT_THROW(reader.SetPos(0, 5), QM::Base::CCriticalError);
}

TEST(CharBufferReaderTest, RangesAndTheirErrors)
{
    CTestDocument document(L"ab\nc");
    CCharBufferReader reader(&document);
    EXPECT_EQ(reader.GetTextRange(0, 0, 1, 1), L"ab\nc");
    EXPECT_EQ(reader.GetTextRange(0, 0, 2, 0), L"ab");
    EXPECT_EQ(reader.GetTextRange(1, 1, 1, 1), L"");
    try
    {
        reader.GetTextRange(1, 1, 0, 0);
        FAIL() << "no error";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"nStart < nEnd"), std::wstring::npos);
    }
    EXPECT_THROW(reader.GetTextRange(-1, 0, 1, 0), QM::Base::CCriticalError);
    EXPECT_THROW(reader.GetTextRange(0, 0, 0, 7), QM::Base::CCriticalError);
}

TEST(CharBufferReaderTest, EmptyDocumentAndFirstLine)
{
    CTestDocument empty(L"");
    CCharBufferReader reader(&empty);
    reader.Reset();
    EXPECT_FALSE(reader.MoveNext());
    EXPECT_EQ(reader.GetEndPos(), CTextPoint(0, 0));
    EXPECT_EQ(reader.GetFirstLine(), L"");

    CTestDocument xml(L" \t\n\t\n  <?XML Version=\"1.0\"?>\n<a/>");
    EXPECT_EQ(CCharBufferReader(&xml).GetFirstLine(), L"  <?xml version=\"1.0\"?>");
}

TEST(CharBufferReaderTest, AReaderSeesEveryEditOfTheBuffer)
{
    CTestDocument document(L"one\ntwo");
    CCharBufferReader reader(&document);
    QM::Editor::CDocBufferNew& buffer = document.Buffer();

    auto at = [&](int x, int y)
    {
        QM::Editor::CTextIterator it = buffer.Begin();
        it.SetPos(x, y);
        return it;
    };
    buffer.InsertText(at(3, 0), L"!\nnew");
    EXPECT_EQ(Walk(reader), L"one!\nnew\ntwo");
    EXPECT_EQ(reader.GetEndPos(), CTextPoint(3, 2));

    QM::Editor::CTextIterator from = at(1, 0), to = at(1, 2);
    buffer.DeleteText(from, to);
    EXPECT_EQ(Walk(reader), L"owo");
    EXPECT_EQ(reader.GetTextRange(0, 0, 2, 0), L"ow");

    // A cursor left beyond a shortened text starts again from the beginning.
    reader.SetPos(2, 0);
    buffer.SetText(L"");
    EXPECT_FALSE(reader.MoveNext());
    EXPECT_EQ(Walk(reader), L"");
}

TEST(CharBufferReaderTest, ConstructorMakesIndependentReadersAndNeedsALiveDocument)
{
    CTestDocument document(L"xyz");
    CBaseParserConstructor constructor;
    std::shared_ptr<IReader> pFirst = constructor.CreateReader(&document);
    std::shared_ptr<IReader> pSecond = constructor.CreateReader(&document);
    ASSERT_NE(pFirst, pSecond);
    EXPECT_EQ(pFirst->GetComponentName(), L"IReader");
    pFirst->Reset();
    pFirst->MoveNext();
    pFirst->MoveNext();
    pSecond->Reset();
    pSecond->MoveNext();
    EXPECT_EQ(pFirst->GetChar(), L'y');
    EXPECT_EQ(pSecond->GetChar(), L'x');

    auto pClone = static_cast<CCharBufferReader&>(*pFirst).Clone();
    ASSERT_TRUE(pClone->MoveNext());
    EXPECT_EQ(pClone->GetPos(), CTextPoint(0, 0));
    EXPECT_EQ(pClone->GetChar(), L'x');

    EXPECT_THROW(constructor.CreateParser(pFirst, nullptr), QM::Base::CAccessViolation);

    CTestDocument dead(L"");
    dead.m_nValid = 100;
    EXPECT_THROW(constructor.CreateReader(&dead), QM::Base::CAccessViolation);
}
