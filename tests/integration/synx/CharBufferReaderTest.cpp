// The reader over a document's own text buffer, walked while the buffer is
// edited, and the base parser constructor that makes such readers for plug-ins.

#include "Synx/Components/CharBufferReader.h"
#include "Editor/tests/BufferController.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Lib/testing/NullDocument.h"
#include "Synx/Components/BaseParserConstructor.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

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

// The semantic consumers read their regions' texts through CRegionText: in place where the
// reader keeps its text whole, copied from any other; either way the text its reader would copy,
// with the reader's own errors, and always from the reader handed in this time.
TEST(CharBufferReaderTest, RegionTextReadsWhatEachReaderCopies)
{
    const std::wstring sText = L"<?php\n/** A doc @param int $n */\n\nfunction f() {}\n€ end";
    CTestDocument document(sText);
    auto pBuffer = std::make_shared<CCharBufferReader>(&document);
    auto pWhole = std::make_shared<CSimpleReader>();
    pWhole->SetText(sText);
    const std::vector<std::shared_ptr<IReader>> aReaders = {pWhole, pBuffer};

    struct SRange
    {
        CTextPoint from, to;
    };
    const SRange ranges[] = {
        {{0, 0}, {5, 0}}, // a line's text
        {{4, 1}, {7, 1}}, // inside a line
        {{3, 1}, {3, 1}}, // empty
        {{2, 0}, {3, 1}}, // across a line break
        {{0, 1}, {0, 3}}, // over an empty line
        {{0, 4}, {5, 4}}, // the last line, a wide character
        {{5, 0}, {0, 1}}, // a line's break alone
    };
    CRegionText text;
    for (const SRange& r : ranges)
        for (const auto& pReader : aReaders)
        {
            const std::wstring want = pReader->GetTextRange(r.from.x, r.from.y, r.to.x, r.to.y);
            EXPECT_EQ(std::wstring(text.Of(pReader, r.from, r.to)), want)
                << typeid(*pReader).name() << " " << r.from.x << "," << r.from.y;
        }

    // A range the reader refuses is refused alike, with the reader's own error.
    const auto Thrown = [](const auto& fn) -> std::string
    {
        try
        {
            fn();
        }
        catch (const std::exception& e)
        {
            return typeid(e).name();
        }
        return "nothing";
    };
    const SRange refused[] = {{{2, 1}, {1, 1}}, {{0, 1}, {0, 9}}, {{-1, 0}, {1, 0}}};
    for (const SRange& r : refused)
        for (const auto& pReader : aReaders)
        {
            const std::string want =
                Thrown([&] { pReader->GetTextRange(r.from.x, r.from.y, r.to.x, r.to.y); });
            EXPECT_EQ(Thrown([&] { text.Of(pReader, r.from, r.to); }), want)
                << typeid(*pReader).name() << " " << r.from.x << "," << r.from.y;
        }
    EXPECT_EQ(Thrown([&] { pWhole->GetTextRange(2, 1, 1, 1); }), typeid(CCriticalError).name());
    EXPECT_TRUE(text.Of(nullptr, CTextPoint(0, 0), CTextPoint(1, 0)).empty());

    // A reader made after the last one seen has gone is read as itself, wherever it lies.
    for (int n = 0; n < 50; ++n)
    {
        std::shared_ptr<IReader> pNext;
        if (n % 2)
            pNext = std::make_shared<CCharBufferReader>(&document);
        else
        {
            auto pLines = std::make_shared<CSimpleReader>();
            pLines->SetText(L"x" + std::to_wstring(n) + L"\nend");
            pNext = pLines;
        }
        EXPECT_EQ(std::wstring(text.Of(pNext, CTextPoint(0, 0), CTextPoint(2, 0))),
                  pNext->GetTextRange(0, 0, 2, 0))
            << n;
    }
}
