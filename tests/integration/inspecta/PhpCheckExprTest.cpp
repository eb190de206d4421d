// The PHP statement checker's root and expression parsers in the running program: texts parsed in
// private documents of the PHP factory made as a document's check makes them, the findings as
// "code line:column-line:column" of the region they are about. Every case of the tables is put to
// PHP itself (php -n -l) first, so that a table never teaches the checker a grammar PHP lacks.

#include "tests/integration/inspecta/PhpCheckKit.h"

#include "Interface/SyntaxParser/IParser.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

// Counts the allocations of the thread that asks for it, while it asks.
namespace
{
thread_local bool t_bCounting = false;
thread_local long t_nAllocations = 0;
} // namespace

void* operator new(std::size_t n)
{
    if (t_bCounting)
        ++t_nAllocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

using namespace InspectaTest;
using QM::SyntaxParser::SStateRegion;

class PhpCheckExpr : public PhpCheckHost
{
};

// PHP 8.2 expressions, each in an assignment, a call argument, an array element and a return.
TEST_F(PhpCheckExpr, ExpressionsPhpAcceptsRaiseNothingWhereverTheyStand)
{
    const char* aExpressions[] = {
        "$b ?? $c", "$b ?: $c", "$b <=> $c", "2 ** 3 ** $n", "$o?->m()?->n", "$o?->p", "Foo::class", "$o::class",
        "[...$a, ...$b]", "strlen(...)", "$o->m(...)", "Foo::bar(...)", "f(name: 1, other: [2])",
        "new Foo(...$args)", "new Foo(bar: new Baz(1))", "static function ($x) { return $x; }",
        "static fn ($x) => $x * 2", "fn &(array $x): ?int => 1", "fn ($x) => fn ($y) => $x + $y",
        "function (): int { return 1; }", "function () use ($y): int { return $y; }",
        "function &(int ...$n) use (&$y): array|null { return null; }", "#[Pure] fn ($x) => $x",
        "#[Pure, Other(1)] static function () {}", "match ($x) { 1, 2 => 'a', default => 'b' }",
        "match (true) { $a > 1, $a < -1 => [1, 2 => 3], default => throw new E('x'), }",
        "match ($x) { default => match ($y) { 1 => 2, default => 3 } }", "$b ?? throw new E()",
        "new class (1) extends A implements B, \\C\\D { public function x() { return 1; } }",
        "new class { const A = 1; }", "$x instanceof Foo", "(int) $x ** 2", "-$x ** 2",
    };
    std::vector<SCase> aCases;
    for (const char* e : aExpressions)
    {
        const std::string s(e);
        aCases.push_back({"<?php\n$v = " + s + ";\n$w = 1;\n", {}});
        aCases.push_back({"<?php\nf(1, " + s + ");\n", {}});
        aCases.push_back({"<?php\n$a = [1, " + s + ", 'k' => " + s + "];\n", {}});
        aCases.push_back({"<?php\nfunction r() {\n    return " + s + ";\n}\n", {}});
    }
    // The generators' operands, inside a function as PHP has them.
    for (const char* e : {"yield", "yield $x", "yield $k => $v", "yield from g()"})
    {
        const std::string s(e);
        aCases.push_back({"<?php\nfunction g() {\n    $v = " + s + ";\n    " + s + ";\n}\n", {}});
        aCases.push_back({"<?php\nfunction g() {\n    f(1, " + s + ");\n    $a = [1, " + s + "];\n}\n", {}});
        aCases.push_back({"<?php\nfunction g() {\n    return " + s + ";\n}\n", {}});
    }
    ExpectCases(aCases);
}

TEST_F(PhpCheckExpr, StatementsPhpAcceptsRaiseNothing)
{
    ExpectCases({
        {"<?php\n$a .= 'x';\n$a += 1;\n$i++;\n--$i;\n$o->m()->n[0];\nA::B;\n(int)$x;\n1.5e+10;\n", {}},
        {"<?php\necho foo(1, 2), $b;\nprint 'x' . $y;\nexit;\ninclude __DIR__ . '/x.php';\n", {}},
        {"<?php\n$f = function ($x) use ($y) { return $x; };\n$g = 1;\n", {}},
        {"<?php\ndo { do { break; break 2; break (2); } while (0); } while (0);\n", {}},
        {"<?php\nstatic $a = <<<EOT\n  text\n  EOT;\nstatic $b = 1 << 2, $c = [1, 2], $d;\nconst A = 'a' . PHP_EOL, B = A;\n", {}},
        {"<?php\n$a = array(1, 2 => 3);\n$a = [1, 'k' => [2, 3]];\n[$a, [$b, $c]] = $d;\nlist($a, $b) = $c;\n", {}},
        // The compound assignments, which the lexer splits into operator halves and an "=".
        {"<?php\n$a **= 2;\n$a ?\?= 1;\n$a <<= 1;\n$a >>= 1;\n$a |= 1;\n$a &= 1;\n$a ^= 1;\n$a %= 2;\n", {}},
        {"<?php\n$a = $b ? $c : $d;\n$a = !$b && $c || $d and $e or $f xor $g;\n$a = &$b;\n$s = \"a{$b}c $d\";\n", {}},
        {"<?php\n$$name = 1;\n${'x'} = 2;\n$o->{'p'} = 3;\n$o->$p = 4;\n@f();\n$r = `ls`;\nclone $o;\n", {}},
        {"<?php\nmatch ($x) { 1 => f(), default => g() };\nyield_like();\nstatic::create();\n", {}},
        {"<?php\nnamespace A\\B;\n$x = \\A\\f(1);\n$y = new \\A\\C();\nlabel:\n$z = PHP_EOL;\n?>\n<p>text</p>\n", {}},
        // Function and method heads.
        {"<?php\nfunction f(): int { return 1; }\nfunction g(): ?A {}\nfunction h(): A|B|null {}\n", {}},
        {"<?php\nfunction &f(int &$a = 1, string ...$rest): (A&B)|null {}\nfunction n(): never { exit; }\n", {}},
        {"<?php\n#[Attr(1), Other]\nfunction f(#[\\SensitiveParameter] $p, #[A] int $q = 2) {}\n", {}},
        {"<?php\ninterface I { function f(): int; }\nabstract class K { abstract function g(): static; }\n", {}},
        {"<?php\nclass P { public function __construct(private ?int $y = null) {} public function m(): static { return $this; } }\n",
         {}},
    });
}

TEST_F(PhpCheckExpr, ExpressionsPhpRejectsRaiseTheirFindingOnTheirRegion)
{
    ExpectCases({
        {"<?php\n$a = 1\n$b = 2;\n", {L"102 2:0-2:1"}},
        {"<?php\n$a = (1 + 2;\n", {L"101 1:11-1:12"}},
        {"<?php\n$a = array(1 => 2 => 3);\n", {L"101 1:17-1:20"}},
        {"<?php\nbreak 2 3;\n", {L"102 1:7-1:9"}},
        {"<?php\nfunction f() x\n", {L"204 1:12-1:14"}},
        {"<?php\n$f = f(1;\n", {L"101 1:8-1:9"}},
        {"<?php\n$a = 1 +;\n", {L"101 1:8-1:9"}},
        {"<?php\n$a = $b $c;\n", {L"102 1:7-1:9"}},
        {"<?php\n$a = [1, 2;\n", {L"101 1:10-1:11"}},
        {"<?php\n$a = $b->;\n", {L"101 1:9-1:10"}},
        {"<?php\n$a = 1 }\n", {L"102 1:6-1:8"}},
        {"<?php\n$a = 1.5e;\n", {L"101 1:9-1:10"}},
        {"<?php\n$a = fn ($x) $x;\n", {L"101 1:12-1:14"}},
        {"<?php\n$a = match ($x) { 1 => 2 3 };\n", {L"102 1:24-1:26"}},
        // The rest of the statement is dropped up to its ';'; the next one is checked again.
        {"<?php\n$a = $b $c + + ;\n$d = 1\n$e;\n", {L"102 1:7-1:9", L"102 3:0-3:1"}},
    });
}

TEST_F(PhpCheckExpr, AParameterListCutByASemicolonReportsItAndChecksTheNextStatement)
{
    // The ';' is not skipped past: it ends the head, and what follows is a statement of its own.
    ExpectCases({
        {"<?php\nfunction f($a; $b)\n", {L"202 1:13-1:14"}},
        {"<?php\nfunction f($a;\n$x = 1 2;\n", {L"202 1:13-1:14", L"102 2:6-2:8"}},
    });
}

TEST_F(PhpCheckExpr, AClosuresBodyRunsAsStatementsAndTheExpressionGoesOnAfterIt)
{
    ExpectCases({
        // A finding inside the body is reported on its own line.
        {"<?php\n$f = function ($x) use ($y) {\n    $z = 1 2;\n};\n", {L"102 2:10-2:12"}},
        // The statement after the closure is still checked, and so is the expression it is in.
        {"<?php\n$f = function () { return 1; } + 1 2;\n$g = 3 4;\n", {L"102 1:34-1:36", L"102 2:6-2:8"}},
        {"<?php\n$f = array_map(function ($x) { return $x; }, $a) $b;\n", {L"102 1:48-1:50"}},
        // Closures and classes inside closures' and classes' bodies.
        {"<?php\n$f = function () { $g = function () { $h = new class { function m() { return fn () => 1 2; } }; }; };\n",
         {L"102 1:87-1:89"}},
        {"<?php\n$o = new class { public function m() { $a = 1 } };\n$b = 2 3;\n", {L"102 1:45-1:47", L"102 2:6-2:8"}},
    });
}

TEST_F(PhpCheckExpr, TheRootDispatchesOnlyInsidePhpAndResynchronisesAtTheSemicolon)
{
    ExpectCases({
        // Text outside the PHP tags is nobody's: its "1 2" is markup.
        {"<p>$a = 1 2</p>\n<?php $a = 1; ?>\n$b = 1 2\n", {}},
        // "?>" ends an expression as ';' does, and is dispatched: an open bracket is reported on it.
        {"<?php $a = 1 ?>\n<?php $b = (1 ?>\n", {L"101 1:13-1:16"}},
        // Raised on a region before the ';': the rest up to and including it is dropped.
        {"<?php\n$a = 1 2 3 4; $b = 5 6;\n", {L"102 1:6-1:8", L"102 1:20-1:22"}},
        // Raised on the ';' itself: the next region is dispatched at once.
        {"<?php\n$a = (1; $b = 2 3;\n", {L"101 1:7-1:8", L"102 1:15-1:17"}},
        // An unclaimed region with nothing running is dropped.
        {"<?php\n;\n$a = 1;;\n", {}},
        // An error forgets the open blocks: the later '}' is dispatched like any region.
        {"<?php\n{ { $a = 1 2; } }\n} $b = 1;\n", {L"102 1:10-1:12"}},
    });
}

TEST_F(PhpCheckExpr, AStatementLeftOpenAtTheEndOfTheTextLeavesNothing)
{
    // Not a grammar row (PHP rejects each text): what the checker leaves to the rest of the text.
    SPrivatePhp php;
    for (const char* psz : {"<?php\n$a = (1 +\n", "<?php\n$f = function () {\n  $a = 1;\n", "<?php\nfunction f($a,\n"})
        EXPECT_EQ(php.Check(psz), VS{}) << psz;
}

TEST_F(PhpCheckExpr, TwoPassesOverOneTextGiveTheSameFindingsAndACleanPassPostsNothing)
{
    std::vector<std::pair<std::wstring, std::size_t>> aPosted;
    boost::signals2::scoped_connection added = Manager().sigErrorsAdded.connect(
        [&](const std::wstring& sFile, const std::vector<SCAError>& a) { aPosted.emplace_back(sFile, a.size()); });
    SPrivatePhp php(&Manager());
    const std::string sText = "<?php\n$f = function () {\n    $a = (1 + 2;\n};\n$b = 1 2;\n";
    php.pChecker->SetFileName(L"/tmp/one.php");
    const VS aFirst = php.Check(sText);
    EXPECT_EQ(aFirst, (VS{L"101 2:15-2:16", L"102 4:6-4:8"}));
    EXPECT_EQ(php.Check(sText), aFirst) << "a second pass over the same text";
    php.pChecker->SetFileName(L"/tmp/clean.php");
    EXPECT_EQ(php.Check("<?php\n$a = 1;\n"), VS{});
    ASSERT_TRUE(PumpUntil([&] { return aPosted.size() >= 2; }, 20000)) << "the two batches did not arrive";
    Pump(20);
    EXPECT_EQ(aPosted, (std::vector<std::pair<std::wstring, std::size_t>>{{L"/tmp/one.php", 2}, {L"/tmp/one.php", 2}}))
        << "the findings arrive under the name given, and a clean pass posts nothing";
    std::vector<SCAError> aListed;
    Manager().GetFileErrors(L"/tmp/one.php", aListed);
    EXPECT_EQ(aListed.size(), 4u);
    Manager().RemoveFileErrors(L"/tmp/one.php");
}

TEST_F(PhpCheckExpr, TheChecksDriverShowsAMissingSemicolonRowForTheLineAfterTheCountdown)
{
    QM::SDK::IDocument* pDoc = nullptr;
    const std::shared_ptr<CCADocParser> pDriver = OpenChecked(L"missing.php", "<?php\n$a = 1\n$b = 2;\n", &pDoc);
    ASSERT_NE(pDriver, nullptr);
    ASSERT_NE(pDriver->GetPhpChecker(), nullptr) << "a PHP document's check has the PHP checker";
    const std::wstring sPath = PathOf(L"missing.php");
    EXPECT_EQ(CheckNow(*pDriver, sPath), VS{L"102 2:0-2:1"});
    ASSERT_TRUE(PumpUntil([&] { return Bar().GetItemCount() == 1; }, 20000));
    EXPECT_EQ(Rows(), VS{L"Error | " + sPath + L" - 3 | Missing ';'"});

    // Typed into the open document: the next check finds the new fault and drops the old one.
    InsertAt(pDoc, 1, 6, L";");
    InsertAt(pDoc, 3, 0, L"$x = foo(1\n;\n");
    EXPECT_EQ(CheckNow(*pDriver, sPath), VS{L"101 4:0-4:1"});
    const VS aExpression{L"Error | " + sPath + L" - 5 | Expression error"};
    EXPECT_TRUE(PumpUntil([&] { return Rows() == aExpression; }, 20000));
    EXPECT_EQ(Rows(), aExpression);
    DeleteAt(pDoc, 3, 0, 10);
    InsertAt(pDoc, 3, 0, L"$y = $a ?? $b");
    EXPECT_EQ(CheckNow(*pDriver, sPath), VS{});
    EXPECT_TRUE(PumpUntil([&] { return Bar().GetItemCount() == 0; }, 20000));
}

// A pass over a large real-size file allocates nothing per region: only the stacks grow.
TEST_F(PhpCheckExpr, APassAllocatesNothingPerRegion)
{
    struct CRecorder : QM::SyntaxParser::IStateRegionHandler
    {
        bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
        {
            return true;
        }
        void OnParseEnd() override {}
        void OnParseDone() override {}
        bool OnRegion(const SStateRegion& region) override
        {
            aRegions.push_back(region);
            return false;
        }
        std::wstring GetHandlerName() override { return L"recorder"; }
        std::vector<SStateRegion> aRegions;
    };
    std::string sText = "<?php\n";
    for (int i = 0; i < 3000; ++i)
        sText += "function f" + std::to_string(i) +
                 "(array $a, ?int $n = null): array|null {\n"
                 "    $m = match ($n) { 1, 2 => [1, 'k' => [$a[0] ?? 2]], default => array_map(fn ($x) => $x ** 2, $a) };\n"
                 "    $o = new class ($n) { function g() { return static fn () => $this?->h(...); } };\n"
                 "    $s = \"text {$a['x']} more\" . <<<EOT\n    heredoc $n\n    EOT;\n"
                 "    $c = function ($x) use (&$m): int { return $x <=> $m; };\n"
                 "    return $a .= 'x' . $n, $b = 1 2;\n"
                 "}\n";
    SPrivatePhp php;
    CRecorder recorder;
    std::shared_ptr<QM::SyntaxParser::IParser> pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(php.pDocument->GetComponent(L"IParser"));
    ASSERT_NE(pParser, nullptr);
    pParser->AddLiveConsumer(&recorder);
    php.Check(sText);
    pParser->RemoveLiveConsumer(&recorder);
    ASSERT_GT(recorder.aRegions.size(), 300000u);
    CPhpSyntaxParser& checker = *php.pChecker;
    checker.OnParseBegin({}, nullptr);
    t_nAllocations = 0;
    t_bCounting = true;
    for (const SStateRegion& r : recorder.aRegions)
        checker.OnRegion(r);
    t_bCounting = false;
    const long nAllocations = t_nAllocations;
    checker.OnParseEnd();
    // 3000 findings of one line each go into the findings' vector (its doublings), the stacks
    // grow to their deepest once; nothing else.
    EXPECT_EQ(checker.GetErrors().size(), 3000u);
    EXPECT_LT(nAllocations, 60) << "allocations over " << recorder.aRegions.size() << " regions";
}

// Random edits of a valid text: the checker's findings stay those of a fresh checker's pass over the
// same text (nothing of one pass leaks into the next, whatever state an edit left it in).
TEST_F(PhpCheckExpr, RandomEditsGiveWhatAFreshCheckerFinds)
{
    const char* pszSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nSeed = pszSeed ? unsigned(std::strtoul(pszSeed, nullptr, 10)) : 151u;
    std::mt19937 random(nSeed);
    const std::vector<std::string> aPieces = {"$a", " = ", "(", ")", "[", "]", "{", "}", ";", ",", " => ", "fn () ",
                                              "function () ", "match ($x) ", "new class ", " ?? ", "'s'", "1",
                                              "\n", " ", "?>", "<?php ", "yield ", "#[A] ", "::", "->", "..."};
    std::string sText = "<?php\n$a = [1, 2];\n$f = function ($x) { return $x; };\n";
    SPrivatePhp kept;
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        const std::size_t nAt = std::uniform_int_distribution<std::size_t>(6, sText.size())(random);
        if (random() % 3 == 0 && nAt < sText.size())
            sText.erase(nAt, std::uniform_int_distribution<std::size_t>(1, 4)(random));
        else
            sText.insert(nAt, aPieces[random() % aPieces.size()]);
        SPrivatePhp fresh;
        ASSERT_EQ(kept.Check(sText), fresh.Check(sText)) << "seed " << nSeed << ", step " << nStep << ":\n" << sText;
    }
}

} // namespace

