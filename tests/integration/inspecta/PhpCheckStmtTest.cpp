// The PHP statement checker's statement parsers in the running program: control structures,
// declarations and foreach, each case put to PHP (php -n -l) before the checker, the findings as
// "code line:column-line:column" of their region (" warning" for the warnings of legal code).

#include "tests/integration/inspecta/PhpCheckKit.h"

namespace
{

using namespace InspectaTest;

class PhpCheckStmt : public PhpCheckHost
{
};

TEST_F(PhpCheckStmt, IfChains)
{
    ExpectCases({
        {"<?php\nelse { $a = 1; }\n", {L"252 1:0-1:4"}},
        {"<?php\nelseif ($a) { }\n", {L"252 1:0-1:6"}},
        // The odd ';' is a warning, and the chain stays open for its "else".
        {"<?php\nif ($a);\nelse $b = 1;\n", {L"901 1:7-1:8 warning"}},
        {"<?php\nif ($a) x(); elseif ($a) y();\n", {L"254 1:4-1:6 warning", L"254 1:21-1:23 warning"}},
        {"<?php\nif ($a) x(); elseif ($a) y(); else if ($a) z();\n",
         {L"254 1:4-1:6 warning", L"254 1:21-1:23 warning", L"254 1:39-1:41 warning"}},
        {"<?php\nif ($a): x(); elseif ($b): y(); else: z(); endif;\n", {}},
        {"<?php\nif ($a) { if ($b) { x(); } else { y(); } } elseif ($c) { z(); } else { w(); }\n$d = 1;\n", {}},
        {"<?php\nif x) {}\n", {L"251 1:2-1:4"}},
        {"<?php\nif ($a { }\n", {L"101 1:8-1:10"}},
    });
}

// A ")" left out is no missing ';': the condition or the call that stays open is what is reported,
// on the region where it shows, in a function as at the top level.
TEST_F(PhpCheckStmt, AMissingClosingParenthesisIsReportedAsTheStatementItBreaks)
{
    ExpectCases({
        {"<?php\nfoo($a;\n$b = 1;\n", {L"101 1:6-1:7"}},
        {"<?php\n$x = foo($a;\n", {L"101 1:11-1:12"}},
        {"<?php\nfunction f(): int\n{\n    foo($a;\n    return 1;\n}\n", {L"101 3:10-3:11"}},
        {"<?php\nif ($a {\n    echo 1;\n}\n", {L"251 2:10-2:11"}},
        {"<?php\nfunction f(): void\n{\n    if ($a {\n        $b = 1;\n    }\n}\n", {L"251 4:14-4:15"}},
        {"<?php\nif (foo($a) {\n}\n", {L"101 2:0-2:1"}},
        {"<?php\nwhile ($a {\n}\n", {L"101 2:0-2:1"}},
        {"<?php\nforeach ($a as $b {\n}\n", {L"101 2:0-2:1"}},
    });
}

TEST_F(PhpCheckStmt, LoopsAndSwitches)
{
    ExpectCases({
        {"<?php\nwhile ($a);\n", {L"901 1:10-1:11 warning"}},
        {"<?php\nwhile ($a) { $a--; }\ndo { $a++; } while ($a < 3);\ndo $a++; while ($a < 5);\n", {}},
        {"<?php\ndo { } while ($a) $b;\n", {L"102 1:17-1:19"}},
        {"<?php\ndo {} foo();\n", {L"401 1:5-1:9"}},
        {"<?php\nfor (;;) { break; }\nfor ($a, $b; ; ) {}\nfor ($i = 0, $j = 1; $i < 3; $i++, $j--) x();\n", {}},
        {"<?php\nfor ($a; $b; $c; $d) {}\n", {L"451 1:15-1:16"}},
        {"<?php\nswitch ($a) x\n", {L"351 1:11-1:13"}},
        {"<?php\nswitch ($a) {\ncase 1:\ncase 'b';\n    f();\n    break;\ndefault:\n    g();\n}\n", {}},
        {"<?php\nswitch ($a):\n    case 1: f(); break;\n    default: g();\nendswitch;\n", {}},
        {"<?php\ntry { f(); } catch (\\Foo\\Bar $e) { } catch (A | B\\C $e) { } catch (E) { } finally { g(); }\n", {}},
        {"<?php\ncatch ($e) {}\n", {L"501 1:7-1:8"}},
        {"<?php\nthrow new E('x');\n", {}},
        // The ":" forms of every loop, across HTML.
        {"<?php while ($a): ?>\n<p><?php echo $a--; ?></p>\n<?php endwhile; ?>\n"
         "<?php for ($i = 0; $i < 2; $i++): ?>x<?php endfor; ?>\n"
         "<?php foreach ($a as $v): ?><b><?= $v ?></b><?php endforeach; ?>\n"
         "<?php if ($a): ?>a<?php elseif ($b): ?>b<?php else: ?>c<?php endif; ?>\n",
         {}},
    });
}

TEST_F(PhpCheckStmt, Declarations)
{
    ExpectCases({
        {"<?php\nclass A extends \\B\\C implements D, \\E {}\n", {}},
        {"<?php\nclass A B {}\n", {L"551 1:7-1:9"}},
        {"<?php\ninterface I extends J, K { public function f(): int; }\n", {}},
        {"<?php\nabstract class A { abstract protected function f(); }\nfinal class B {}\nreadonly class C {}\n", {}},
        {"<?php\nenum Suit: string implements I {\n    case Hearts = 'H';\n    case Spades = 'S';\n    const X = self::Hearts;\n"
         "    public function label(): string { return ucfirst($this->name); }\n}\nenum E { case A; case B; }\n",
         {}},
        {"<?php\nclass K {\n    use A, B { A::f insteadof B; B::f as protected g; }\n    use C;\n"
         "    public int $a = 1;\n    private ?A $b = null;\n    public readonly A|B $c;\n    protected static array $d = [];\n"
         "    var $e;\n    public static $f, $g = 2;\n    public const A = 1;\n    final public const B = 'b' . self::A;\n"
         "    public function __construct(private readonly int $x = 0, protected ?B $y = null) {}\n}\n",
         {}},
        {"<?php\nnamespace A\\B;\nuse A\\B as C, D;\nuse function A\\f;\nuse const A\\B\\C;\nuse X\\{Y, Z as W, function g,};\n", {}},
        {"<?php\nnamespace A\\B {\n    $a = namespace\\f();\n}\nnamespace {\n    $b = 1;\n}\n", {}},
        {"<?php\nglobal $a, $$b, ${'c'};\n", {}},
        {"<?php\nglobal $a $b;\n", {L"101 1:9-1:11"}},
        {"<?php\nconst A = 1, B = A << 2;\n", {}},
        {"<?php\nconst A 1;\n", {L"101 1:7-1:9"}},
        {"<?php\nfunction f() { static $n = 0, $m; return ++$n; }\n", {}},
        {"<?php\ndeclare(strict_types=1);\ndeclare(ticks=1) { f(); }\ngoto end;\nend:\necho 1;\n", {}},
        {"<?php\n$a = 1;\n__halt_compiler(); this is } no { PHP ; at all\n", {}},
    });
}

TEST_F(PhpCheckStmt, ForeachLoops)
{
    ExpectCases({
        {"<?php\nforeach ($a as $v) { foreach ($b as $v) {} }\n", {L"303 1:14-1:17 warning", L"303 1:35-1:38 warning"}},
        {"<?php\nforeach ($a as $k => $v) { foreach ($b as $k => $v) {} }\n",
         {L"302 1:14-1:17 warning", L"302 1:41-1:44 warning", L"303 1:20-1:23 warning", L"303 1:47-1:50 warning"}},
        {"<?php\nforeach ($a as $k => $v) { foreach ($b as $v => $x) {} }\n", {}},
        {"<?php\nforeach ($a as $v) {}\nforeach ($b as $v) {}\n", {}},
        {"<?php\nforeach ($a as $v) { foreach ($b as $v) { foreach ($c as $v) {} } }\n",
         {L"303 1:14-1:17 warning", L"303 1:35-1:38 warning", L"303 1:56-1:59 warning"}},
        {"<?php\nforeach ($a as $v);\nforeach ($b as $v) {}\n", {L"901 1:18-1:19 warning"}},
        {"<?php\nforeach ($a as $v): echo $v; endforeach;\n", {}},
        {"<?php\nforeach ($a as ['x' => $x, 'y' => $y]) {}\nforeach ($a as $k => &$v) {}\nforeach ($a as [$p, [$q]]) {}\n"
         "foreach ($a as list($m, $n)) {}\nforeach (f(function () { return [1]; }) as $w) {}\n",
         {}},
        {"<?php\nforeach $a as $v {}\n", {L"301 1:7-1:9"}},
    });
}

// One instance of each parser serves every nesting level: an error deep inside is reported once,
// and what follows the outer block is checked as before.
TEST_F(PhpCheckStmt, NestedStatementsOfOneKindShareTheirParser)
{
    ExpectCases({
        {"<?php\nwhile ($a) {\n    foreach ($b as $c) {\n        if ($c) {\n            if ($d) {\n                $e = 1 2;\n"
         "            }\n        }\n    }\n}\n$f = 3 4;\n",
         {L"102 5:22-5:24", L"102 10:6-10:8"}},
        // A closure in a head: its body runs while the head waits, then the head goes on.
        {"<?php\nif (array_filter($a, function ($x) { return $x > 1; })) {\n    $b = 1 2;\n}\n"
         "switch (g(function () { foreach ($a as $v) {} })) { case 1: $c = 3 4; }\n",
         {L"102 2:10-2:12", L"102 4:66-4:68"}},
    });
}

} // namespace
