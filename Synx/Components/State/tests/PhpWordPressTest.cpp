// The lexer of PHP documents over real code: every PHP file of Debian's
// wordpress package, and random edits of WordPress files, re-parsed by range.

#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"
#include "Lib/testing/WordPressKit.h"

#include "Lib/SynxBase/StateRules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <typeinfo>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

namespace fs = std::filesystem;

std::vector<fs::path> PhpFiles(const fs::path& folder)
{
    return FilesEndingWith(folder, {".php"});
}

// A reader the tokenizer does not know for one over lines: it reads it a character at a time,
// token by token, where it takes a line reader's plain text (a comment's words, a string's) as
// one stretch. Both ways must make the same regions.
class CCharacterReader : public IReader
{
public:
    explicit CCharacterReader(const std::wstring& sText) { m_lines.SetText(sText); }
    void Reset() override { m_lines.Reset(); }
    bool MoveNext() override { return m_lines.MoveNext(); }
    bool MovePrev() override { return m_lines.MovePrev(); }
    wchar_t GetChar() override { return m_lines.GetChar(); }
    QM::Base::CTextPoint GetPos() override { return m_lines.GetPos(); }
    void SetPos(int x, int y) override { m_lines.SetPos(x, y); }
    std::wstring GetText() override { return m_lines.GetText(); }
    std::wstring GetTextRange(int x1, int y1, int x2, int y2) override
    {
        return m_lines.GetTextRange(x1, y1, x2, y2);
    }
    void SetText(const std::wstring& sText) override { m_lines.SetText(sText); }
    std::wstring GetFirstLine() override { return m_lines.GetFirstLine(); }
    void Release() override {}
    QM::Base::CTextPoint GetEndPos() override { return m_lines.GetEndPos(); }

private:
    CSimpleReader m_lines;
};

// The regions of a full parse of the text read a character at a time.
std::vector<SRegionSeen> CharacterParse(const std::wstring& sText)
{
    CParserBase parser(std::make_shared<CCharacterReader>(sText),
                       new TStyleParser<CXmlPhpStatesSystem>(&Regions()));
    parser.Parse(true);
    CRegionLog log;
    parser.ReplayCache(&log);
    return log.m_aSeen;
}

// The same read by lines, as files are for the code model.
std::vector<SRegionSeen> LineParse(const std::wstring& sText)
{
    TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), sText);
    doc.parser.Parse(true);
    return doc.Stored();
}

// The first region where the two parses differ, shown with its neighbours.
::testing::AssertionResult SameRegions(const std::wstring& sText)
{
    const std::vector<SRegionSeen> aLines = LineParse(sText), aChars = CharacterParse(sText);
    std::size_t i = 0;
    while (i < aLines.size() && i < aChars.size() && aLines[i] == aChars[i])
        ++i;
    if (i == aLines.size() && i == aChars.size())
        return ::testing::AssertionSuccess();
    const std::size_t nFrom = i < 2 ? 0 : i - 2;
    return ::testing::AssertionFailure()
           << "region " << i << " of " << aChars.size()
           << " differs; by lines: " << Format(Regions(), sText, aLines, nFrom, 5)
           << "\n  a character at a time: " << Format(Regions(), sText, aChars, nFrom, 5);
}

// "<?php " and up to nMost pieces drawn at random, each followed by a blank now and then when
// bBlanks.
std::wstring RandomText(std::mt19937& random, const std::vector<std::wstring>& aPieces, std::size_t nMost,
                        bool bBlanks)
{
    std::uniform_int_distribution<std::size_t> piece(0, aPieces.size() - 1);
    std::wstring sText = L"<?php ";
    const std::size_t nPieces = 5 + random() % nMost;
    for (std::size_t i = 0; i < nPieces; ++i)
    {
        sText += aPieces[piece(random)];
        if (bBlanks && random() % 3 == 0)
            sText += L' ';
    }
    return sText;
}

// Each text read both ways gives the same regions.
void ExpectSameRegionsEach(const std::vector<std::wstring>& aTexts)
{
    for (const std::wstring& sText : aTexts)
        EXPECT_TRUE(SameRegions(sText)) << Narrow(sText);
}

// A rule that never answers. After a state's catch-all it changes none of the rules' answers, but
// the state's rule list is then not the one it built, so the state asks its rule objects instead
// of answering in its own code.
class CNeverRule : public CStateRuleBase
{
public:
    using CStateRuleBase::CStateRuleBase;
    CState* Apply(const CToken&) override { return nullptr; }
};

// The PHP documents' system with every PHP state answering through its rule objects.
class CRulesOnlyPhpSystem : public CXmlPhpStatesSystem
{
public:
    CRulesOnlyPhpSystem(CDefRegions* pRegions, CRegionMaker* pMaker) : CXmlPhpStatesSystem(pRegions, pMaker)
    {
        for (CState* pState : m_php.GetStates())
            pState->AddRule(new CNeverRule(pState, pMaker));
    }
};

// A stored record with the state stored with it (a PHP state named by its place among the PHP
// system's states, which both systems build alike; any other by its class), and what the live
// consumers heard.
struct SRecords
{
    std::vector<SRegionSeen> aStored;
    std::vector<std::string> aStates;
    std::vector<SRegionSeen> aLive;
};

template <class TSystem> SRecords RecordsOf(TStyleDocument<TSystem>& doc, const CRegionLog* pLive)
{
    const TSystem& system = *doc.pImpl->m_pSystem;
    std::map<const CState*, std::string> names;
    for (std::size_t i = 0; i < system.m_php.GetStates().size(); ++i)
        names[system.m_php.GetStates()[i]] = "php " + std::to_string(i);
    SRecords records;
    records.aStored = doc.Stored();
    const CVectorSenders& store = doc.pImpl->GetCache().GetStore();
    for (int y = 0; y < store.GetLineCount(); ++y)
        for (int i = 0; i < store.GetLineSize(y); ++i)
        {
            const CState* pState = store.Get(CVectorSenders::Pos(i, y)).m_pState;
            const auto it = names.find(pState);
            records.aStates.push_back(it != names.end() ? it->second
                                      : pState          ? typeid(*pState).name()
                                                        : "none");
        }
    if (pLive)
        records.aLive = pLive->m_aSeen;
    return records;
}

// A full parse's records, live stream included.
template <class TSystem> SRecords ParseRecords(const std::wstring& sText)
{
    TStyleDocument<TSystem> doc(Regions(), sText);
    CRegionLog live;
    doc.parser.AddLiveConsumer(&live);
    doc.parser.Parse(true);
    SRecords records = RecordsOf(doc, &live);
    doc.parser.RemoveLiveConsumer(&live);
    return records;
}

// The first difference between two parses' records; bLive compares the live streams too.
::testing::AssertionResult SameRecords(const std::wstring& sText, const SRecords& coded,
                                       const SRecords& rules, bool bLive)
{
    for (const auto& [pCoded, pRules, szWhat] : {std::tuple(&coded.aStored, &rules.aStored, "stored"),
                                                 std::tuple(&coded.aLive, &rules.aLive, "live")})
    {
        if (!bLive && pCoded == &coded.aLive)
            continue;
        std::size_t i = 0;
        while (i < pCoded->size() && i < pRules->size() && (*pCoded)[i] == (*pRules)[i])
            ++i;
        if (i != pCoded->size() || i != pRules->size())
        {
            const std::size_t nFrom = i < 2 ? 0 : i - 2;
            return ::testing::AssertionFailure()
                   << szWhat << " region " << i << " of " << pRules->size()
                   << " differs; coded: " << Format(Regions(), sText, *pCoded, nFrom, 5)
                   << "\n  rules: " << Format(Regions(), sText, *pRules, nFrom, 5);
        }
    }
    for (std::size_t i = 0; i < coded.aStates.size() && i < rules.aStates.size(); ++i)
        if (coded.aStates[i] != rules.aStates[i])
            return ::testing::AssertionFailure() << "the state of stored region " << i << " differs: coded "
                                                 << coded.aStates[i] << ", rules " << rules.aStates[i]
                                                 << " at " << Format(Regions(), sText, coded.aStored, i, 1);
    if (coded.aStates.size() != rules.aStates.size())
        return ::testing::AssertionFailure()
               << "stored states: " << coded.aStates.size() << " against " << rules.aStates.size();
    return ::testing::AssertionSuccess();
}

// The states in their own code and in their rule objects make the same records of the text.
::testing::AssertionResult CodedAsRules(const std::wstring& sText)
{
    return SameRecords(sText, ParseRecords<CXmlPhpStatesSystem>(sText),
                       ParseRecords<CRulesOnlyPhpSystem>(sText), true);
}

} // namespace

// The states that answer in their own code (the hub, variables, names, operators, strings,
// comment starts, PHPDoc text and commands) against their rule objects: every WordPress file
// gives the same regions, live and stored, each stored with the same state.
TEST(PhpCodedStates, EveryWordPressFileHasTheRegionsOfTheRules)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = PhpFiles(folder);
    ASSERT_GT(aFiles.size(), 500u) << folder;
    for (const fs::path& path : aFiles)
        ASSERT_TRUE(CodedAsRules(ReadText(path))) << path;
}

// Seeded random texts of the pieces each coded state tells apart (glued or not), PHP 8 forms
// among them: the same records both ways.
TEST(PhpCodedStates, RandomTextsOfEveryBranchHaveTheRegionsOfTheRules)
{
    const std::vector<std::wstring> aPieces = {
        L"?",        L">",   L"?>",     L"=",       L"==",   L"===",       L"=>",     L"!",        L"!=",
        L"!==",      L"<",   L"<=",     L"<>",      L"<<",   L"<<<EOT\n",  L"EOT;\n", L"-",        L"->",
        L"--",       L"?->", L":",      L"::",      L"$",    L"$$",        L"$this",  L"this",     L"$x",
        L"x",        L"Foo", L"(",      L")",       L"{",    L"}",         L"{$",     L"\"",       L"'",
        L"\\",       L"\\'", L"/",      L"//",      L"/*",   L"*/",        L"/**",    L"/**\n",    L" * ",
        L"*",        L"@",   L"@param", L"@return", L"@var", L"@property", L"param",  L"return",   L"var",
        L"property", L" ",   L"\t",     L"\n",      L"#",    L"#[",        L"]",      L"function", L"fn",
        L"class",    L"new", L"static", L"match",   L"enum", L"readonly",  L"echo",   L"1",        L"0x1f",
        L";",        L",",   L".",      L"&",       L"<p>",  L"<?php ",    L"<?= ",   L"\u00e9"};
    std::mt19937 random(20270102);
    for (int n = 0; n < 600; ++n)
    {
        const std::wstring sText = RandomText(random, aPieces, 80, true);
        ASSERT_TRUE(CodedAsRules(sText)) << "text " << n << ": " << Narrow(sText);
    }
}

// PHP 8 code typed into a document a few characters at a time, with now and then a stretch
// deleted and typed again elsewhere: after each edit, the re-parse by range of the coded states
// holds what a full parse through the rule objects makes.
TEST(PhpCodedStates, TypedPhp8CodeReparsedHasTheRegionsOfTheRules)
{
    const std::wstring sCode =
        L"<?php\ndeclare(strict_types=1);\n\nnamespace App\\Model;\n\n"
        L"/**\n * A user of the shop.\n * @property-read int $id\n */\n"
        L"#[Attribute(Attribute::TARGET_CLASS)]\nfinal class User extends Base implements "
        L"\\JsonSerializable\n{\n"
        L"    public function __construct(private readonly string $name, protected ?int $age = null) {}\n\n"
        L"    /** @return array<string, mixed> */\n"
        L"    public function jsonSerialize(): mixed\n    {\n"
        L"        $kind = match (true) { $this->age >= 18 => 'adult', default => \"minor {$this->name}\" };\n"
        L"        return ['name' => $this->name, 'kind' => $kind, 'city' => $this?->address?->city];\n    "
        L"}\n}\n\n"
        L"enum Suit: string\n{\n    case Hearts = 'H';\n    case Spades = 'S';\n}\n\n"
        L"$f = fn(int $x): int => $x <=> 2 ?? $x !== 3;\n$s = <<<EOT\nHello $name\nEOT;\n"
        L"echo $$f, strlen(name: 'x'), $a::class; // done ?>\n<p><?= $s ?></p>\n";
    std::mt19937 random(1780102);
    TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), L"");
    doc.parser.Parse(true);
    std::size_t nTyped = 0;
    int nEdit = 0;
    while (nTyped < sCode.size())
    {
        const std::size_t nSize = doc.Text().size();
        if (nSize > 20 && random() % 6 == 0)
        {
            // A stretch deleted, then typed again somewhere else: the text stays the code's
            // characters, in another order for a while.
            const std::size_t nAt = random() % (nSize - 10), nCount = 1 + random() % 10;
            const std::wstring sGone = doc.Text().substr(nAt, nCount);
            doc.Erase(nAt, nCount);
            doc.Insert(random() % (doc.Text().size() + 1), sGone);
        }
        else
        {
            const std::size_t nCount = std::min<std::size_t>(1 + random() % 4, sCode.size() - nTyped);
            doc.Insert(nSize, sCode.substr(nTyped, nCount));
            nTyped += nCount;
        }
        ++nEdit;
        ASSERT_TRUE(SameRecords(doc.Text(), RecordsOf(doc, nullptr),
                                ParseRecords<CRulesOnlyPhpSystem>(doc.Text()), false))
            << "edit " << nEdit << ", text: " << Narrow(doc.Text());
    }
}

// Comments and strings whose words the line reader takes as stretches of text, against the
// same texts read a character at a time: what ends a stretch (the closer, a "$", a "<" the
// markup may take, a line's end, the end of the text) and what a token may go on with
// (names with "_", "-", ":" and letters outside ASCII, numbers with "." and "x").
TEST(PhpTextRuns, StretchesOfTextGiveTheRegionsOfTheirTokens)
{
    const std::vector<std::wstring> aCases = {
        L"<?php\n/**\n * Gets the post. @since 2.0 {@see x}\n * @param int $id_x the ID\t \n */\n",
        L"<?php /* a_b-c:d 0x1f.5e caf\u00e9 \u2014 na\u00efve\t*/ $x;",
        L"<?php /* a *\n b **/ /***/ /** */ /**\n*/",
        L"<?php // a line ?> <p>text</p><?php # more_words\n$y = 1;",
        L"<?php $s = 'it\\'s a_b <b>bold</b> \u00fcber'; $t = \"a $b {$c['d']} \\\" e-f: <i>\";",
        L"<?php $h = <<<EOT\nheredoc words $x and_more\nEOT;\n",
        L"<?php /* runs to the end of the text without a closer",
        L"<?php 'a string to the end   ",
        L"<?php // trailing blanks   \n// \t\n/*   \n   */",
        L"<?php /* controls \x01\x07 and \x7f */ \"\x02\"",
        L"<?php echo \"<a href='x'>\" . '<?php' . \"?>\"; ?>\n<div>\n<?php /* in markup */ ?>\n",
        L"<?php\n/** \u00e9t\u00e9 @return \\Foo\\Bar|null x-y */\nfunction f() {}",
    };
    ExpectSameRegionsEach(aCases);
}

// Runs of blanks and tabs, which the line reader passes over as the lead of the token after
// them, against the same texts read a character at a time: indentation, blanks before a line
// break (CR LF too), after a stretch of text, in markup, and blanks that end the text (then a
// token of their own).
TEST(PhpTextRuns, BlanksBetweenTokensGiveTheRegionsOfACharacterAtATime)
{
    const std::vector<std::wstring> aCases = {
        L"<?php\n\tif ($a) {\n\t\t  return  $b ;\n    }\n",
        L"<?php $a = 1;   \r\n \t \r\n\t$b\t=\t2;",
        L"<?php /* words */   $c; // text  \n  'str'  .  \"x\"  ;",
        L"  \t<p>  a  </p>  <?php   echo  1 ;  ?>   <b> </b>  \n  ",
        L"<?php $d = 3 ;   ",
        L"<?php $d = 3 ;\n\t \t",
        L"<?php\n   \n\t\n",
    };
    ExpectSameRegionsEach(aCases);
}

// Seeded random texts of PHP pieces, comments and strings in them with every kind of character
// a stretch of text meets: both readings agree.
TEST(PhpTextRuns, RandomTextsGiveTheSameRegionsBothWays)
{
    const std::vector<std::wstring> aPieces = {
        L"/*",  L"*/",  L"/**\n", L" * ",      L"@param", L"//",   L"#", L"\n",        L" ",      L"\t",
        L"'",   L"\"",  L"\\",    L"$x",       L"{$",     L"}",    L"<", L"?>",        L"<?php ", L"word",
        L"a_b", L"x-y", L"p:q",   L"0x1f",     L"1.5",    L".",    L"_", L"caf\u00e9", L"\u2014", L"\u00e9",
        L"*",   L"/",   L"@",     L"<<<EOT\n", L"EOT;\n", L"\x01", L"(", L")"};
    std::mt19937 random(20261231);
    for (int n = 0; n < 400; ++n)
    {
        const std::wstring sText = RandomText(random, aPieces, 60, false);
        ASSERT_TRUE(SameRegions(sText)) << "text " << n << ": " << Narrow(sText);
    }
}

// Every file lexes to the end, and its regions follow each other without overlap.
TEST(PhpWordPressTest, EveryFileLexesWithoutError)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = PhpFiles(folder);
    ASSERT_GT(aFiles.size(), 500u) << folder;
    std::size_t nRegions = 0;
    for (const fs::path& path : aFiles)
    {
        const std::wstring sText = ReadText(path);
        TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), sText);
        ASSERT_NO_THROW(doc.parser.Parse(true)) << path;
        const std::vector<SRegionSeen> aSeen = doc.Stored();
        // A few rules hand over a copy of a region (the ">" that opens a script or
        // style element): same span, so no overlap.
        for (std::size_t i = 1; i < aSeen.size(); ++i)
            ASSERT_FALSE(aSeen[i].ptStart < aSeen[i - 1].ptEnd &&
                         !(aSeen[i].ptStart == aSeen[i - 1].ptStart && aSeen[i].ptEnd == aSeen[i - 1].ptEnd))
                << path << ": region " << i
                << " overlaps the one before: " << Format(Regions(), sText, aSeen, i - 1, 2);
        nRegions += aSeen.size();
    }
    EXPECT_GT(nRegions, 1000000u);
}

// Windows of WordPress files (each read as PHP from its first line) under random
// edits: each range re-parse leaves the regions of a full parse.
TEST(PhpWordPressTest, RangeReparseEqualsFullParse)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = PhpFiles(folder);
    ASSERT_FALSE(aFiles.empty());
    const std::vector<std::wstring> aPieces = {
        L"<?php ",   L"?>",    L"$",    L"$x", L"{$",
        L"}",        L"{",     L"\"",   L"'",  L"\\",
        L"//",       L"#",     L"/*",   L"*/", L"/**\n * @param int $a\n",
        L"*",        L"/",     L"\n",   L" ",  L"<<<",
        L"EOT\n",    L"(",     L")",    L";",  L"->",
        L"=>",       L"=",     L"<",    L">",  L"<p>",
        L"function", L"class", L"array"};
    int nRestarts = 0, nWindows = 0;
    const std::size_t nStep = std::max<std::size_t>(1, aFiles.size() / 40);
    for (std::size_t n = 0; n < aFiles.size(); n += nStep)
    {
        const std::wstring sText = ReadText(aFiles[n]);
        for (std::size_t nFrom : {std::size_t(0), sText.size() / 3, sText.size() * 2 / 3})
        {
            // From the start of a line, as PHP code.
            std::size_t nLine = sText.rfind(L'\n', nFrom);
            nLine = nLine == std::wstring::npos ? 0 : nLine + 1;
            std::wstring sWindow = sText.substr(nLine, 590);
            if (nLine > 0)
                sWindow = L"<?php\n" + sWindow;
            nRestarts += CheckRangeReparse<CXmlPhpStatesSystem>(Regions(), sWindow, aPieces,
                                                                unsigned(34 + n + nFrom), 1, 20);
            ++nWindows;
            if (HasFailure())
            {
                ADD_FAILURE() << aFiles[n];
                return;
            }
        }
    }
    EXPECT_GT(nRestarts, nWindows * 10) << "re-parses should mostly restart inside the text";
}

// Every WordPress file: read by lines, with its comments' and strings' words taken as stretches,
// it has the regions it has read a character at a time.
TEST(PhpWordPressTest, EveryFileReadByLinesHasTheRegionsOfACharacterAtATime)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = PhpFiles(folder);
    ASSERT_GT(aFiles.size(), 500u) << folder;
    for (const fs::path& path : aFiles)
        ASSERT_TRUE(SameRegions(ReadText(path))) << path;
}
