// The program as it runs, with its parser library: the strings of a PHP file, and the array keys
// and members written in it, follow what the user types. A quote typed after the opening, or one
// taken away, changes which text is string from there on; completion and the formatter ask the
// document's string keeper, which must then hold what a parse of the whole text would find, and
// completion offers the keys and members typed since the opening.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/Semantic/PhpUsageParsers.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"
#include "Win/CodePage.h"

#include <boost/signals2.hpp>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

namespace
{

using QM::SyntaxParser::CStringAreasKeeper;
using QM::SyntaxParser::IParser;
using QM::SyntaxParser::IParserComponent;
using QM::SyntaxParser::ISynxDocument;
using QM::SyntaxParser::SAreaRange;

// A PHP 8 file of some size: classes with typed properties, attributes, match, enums,
// interpolated and plain strings, a heredoc and a nowdoc, comments with quotes in them.
std::string MakeSource(int nClasses)
{
    std::ostringstream s;
    s << "<?php\ndeclare(strict_types=1);\n\nnamespace App\\Model;\n\n";
    for (int n = 0; n < nClasses; ++n)
    {
        s << "#[Entity(table: 'items_" << n << "')]\n"
          << "final class Item" << n << "\n{\n"
          << "    public const KIND = \"item\";\n"
          << "    // it's the " << n << "th class; \"quoted\" in a comment\n"
          << "    public function __construct(private readonly string $name = 'n" << n << "') {}\n\n"
          << "    public function label(int $count): string\n    {\n"
          << "        $unit = match (true) {\n"
          << "            $count === 1 => 'item',\n"
          << "            default => \"items of {$this->name}\",\n"
          << "        };\n"
          << "        return sprintf('%d %s', $count, $unit) . \" [\" . self::KIND . \"]\";\n    }\n\n"
          << "    public function help(): string\n    {\n"
          << "        return <<<TEXT\n        Name: {$this->name}\n        Kind: 'single' and \"double\"\n        TEXT;\n    }\n\n"
          << "    public function raw(): string\n    {\n"
          << "        return <<<'RAW'\n        $not_a_variable\n        RAW;\n    }\n}\n\n";
    }
    s << "enum Suit: string\n{\n    case Hearts = 'H';\n    case Spades = \"S\";\n}\n";
    return s.str();
}

std::string Format(const std::vector<SAreaRange>& aAreas)
{
    std::ostringstream s;
    for (const SAreaRange& a : aAreas)
        s << "(" << a.start.x << "," << a.start.y << ")-(" << a.end.x << "," << a.end.y << ") ";
    return s.str();
}

// Types the text into the buffer a character at a time from (x, y), with the loop turning
// between keys as it does when the user types.
void TypeAt(QM::Editor::IDocBuffer& buffer, int x, int y, const std::wstring& sText)
{
    for (wchar_t ch : sText)
    {
        QM::Editor::CTextIterator it = buffer.Begin();
        it.SetPos(x, y);
        buffer.InsertText(it, std::wstring(1, ch));
        if (ch == L'\n')
            ++y, x = 0;
        else
            ++x;
        DocTest::Pump(2);
    }
}

class TypedStringsTest : public DocTest::CDocFixture
{
protected:
    std::shared_ptr<ISynxDocument> SynxOf(CQuillmereDoc* pHost)
    {
        auto pParser = std::dynamic_pointer_cast<IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
        return pParser ? pParser->GetSynxDocManager()->GetDocument(pHost) : nullptr;
    }
};

// A seeded run of edits typed into a real-size file a character at a time (quotes opening and
// closing strings, whole strings, heredoc openers, deletions over quotes): after each edit's
// parse the keeper holds the areas a parse of the whole text finds.
TEST_F(TypedStringsTest, TheAreasAfterEachTypedEditAreThoseOfAWholeParse)
{
    CQuillmereDoc* pHost = Open(L"typed-strings.php", MakeSource(60));
    ASSERT_NE(pHost, nullptr);
    const std::shared_ptr<ISynxDocument> pDoc = SynxOf(pHost);
    ASSERT_NE(pDoc, nullptr);
    auto* pKeeper = dynamic_cast<CStringAreasKeeper*>(pDoc->GetComponent(L"CPhpStringAreasKeeper").get());
    ASSERT_NE(pKeeper, nullptr);
    auto pParser = std::dynamic_pointer_cast<IParser>(pDoc->GetComponent(L"IParser"));
    int nParsed = 0;
    boost::signals2::scoped_connection parsed = pDoc->sigParsed.connect([&](ISynxDocument*) { ++nParsed; });
    // Every key's parse over: one was heard after the edit began, and none is to come.
    const auto Settle = [&](int nBefore)
    {
        const auto Over = [&] { return nParsed > nBefore && !pParser->IsBackgroundPending(); };
        if (!DocTest::PumpUntil(Over, 20000))
            return false;
        DocTest::Pump(30);
        return DocTest::PumpUntil(Over, 20000);
    };
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !pKeeper->GetAreas().empty(); }, 20000));

    QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
    const wchar_t* const aPieces[] = {L"'", L"\"", L"'quoted'", L"\"a {$b} c\"", L"$s = 'open", L"<<<EOT\nx\nEOT;\n",
                                      L"// don't\n", L"x", L"\\'"};
    std::mt19937 random(4711);
    const auto Pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        const int y = Pick(pBuffer->GetLinesCount());
        QM::Editor::CTextIterator at = pBuffer->Begin();
        const int x = Pick(at.GetLineLength(y) + 1);
        const int nBefore = nParsed;
        std::wstring sDone;
        if (Pick(4) == 0 && at.GetLineLength(y) > x)
        {
            // A deletion of a few characters, often over a quote.
            QM::Editor::CTextIterator from = pBuffer->Begin(), to = pBuffer->Begin();
            from.SetPos(x, y);
            to.SetPos(std::min(at.GetLineLength(y), x + 1 + Pick(6)), y);
            pBuffer->DeleteText(from, to);
            sDone = L"deleted at " + std::to_wstring(x) + L"," + std::to_wstring(y);
        }
        else
        {
            const std::wstring sPiece = aPieces[Pick(int(std::size(aPieces)))];
            TypeAt(*pBuffer, x, y, sPiece);
            sDone = L"typed \"" + sPiece + L"\" at " + std::to_wstring(x) + L"," + std::to_wstring(y);
        }
        SCOPED_TRACE(testing::Message() << "step " << nStep << ": " << Win::ToUtf8(sDone));
        ASSERT_TRUE(Settle(nBefore));
        const std::vector<SAreaRange> aTyped = pKeeper->GetAreas();
        pDoc->Parse(true);
        const std::vector<SAreaRange>& aWhole = pKeeper->GetAreas();
        // The first area that differs, with its neighbours: a file holds hundreds.
        std::size_t n = 0;
        while (n < aTyped.size() && n < aWhole.size() && aTyped[n].start == aWhole[n].start &&
               aTyped[n].end == aWhole[n].end)
            ++n;
        const auto Near = [n](const std::vector<SAreaRange>& a)
        {
            const std::size_t nFrom = n > 2 ? n - 2 : 0;
            return Format(std::vector<SAreaRange>(a.begin() + std::min(nFrom, a.size()), a.begin() + std::min(n + 3, a.size())));
        };
        ASSERT_TRUE(n == aTyped.size() && n == aWhole.size())
            << "area " << n << " of " << aWhole.size() << "; typed: " << Near(aTyped) << " whole: " << Near(aWhole);
    }
}

// Keys and members typed a character at a time into a real view after the opening: once the
// typing reaches the end of each (the closing bracket, the ";"), completion's collections hold
// them beside those the file was opened with.
TEST_F(TypedStringsTest, ArrayKeysAndMembersTypedAfterTheOpeningAreCollected)
{
    CQuillmereDoc* pHost = Open(L"typed-keys.php", "<?php\n$loaded['alpha_key'] = 1;\n$user->save();\n\n");
    ASSERT_NE(pHost, nullptr);
    const std::shared_ptr<ISynxDocument> pDoc = SynxOf(pHost);
    ASSERT_NE(pDoc, nullptr);
    auto* pArrays =
        dynamic_cast<QM::SyntaxParser::CPhpArraysSemanticParser*>(pDoc->GetComponent(L"CPhpArraysSemanticParser").get());
    auto* pArrow =
        dynamic_cast<QM::SyntaxParser::CPhpArrowSemanticParser*>(pDoc->GetComponent(L"CPhpArrowSemanticParser").get());
    ASSERT_NE(pArrays, nullptr);
    ASSERT_NE(pArrow, nullptr);
    const auto Keys = [&]
    {
        const auto it = pArrays->GetArrayKeys().find(L"loaded");
        return it == pArrays->GetArrayKeys().end() ? std::set<std::wstring>() : std::set<std::wstring>(it->second.begin(), it->second.end());
    };
    const auto Members = [&]
    {
        std::set<std::wstring> set;
        const auto [from, to] = pArrow->GetUsedMembers().equal_range(L"$user");
        for (auto it = from; it != to; ++it)
            set.insert(it->second.m_sName);
        return set;
    };
    ASSERT_TRUE(DocTest::PumpUntil([&] { return Keys().count(L"'alpha_key'") && Members().count(L"save"); }, 20000));

    QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
    TypeAt(*pBuffer, 0, 3, L"$loaded['gamma_key'] = 3;\n$user->rename('x');\n");
    const std::set<std::wstring> setKeys = {L"'alpha_key'", L"'gamma_key'"};
    const std::set<std::wstring> setMembers = {L"rename", L"save"};
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Keys() == setKeys && Members() == setMembers; }, 20000));
    EXPECT_EQ(Keys(), setKeys);
    EXPECT_EQ(Members(), setMembers);
}

} // namespace
