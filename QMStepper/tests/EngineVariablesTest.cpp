// The stop report's call stack as the engine writes it from PHP 8.2's frames and values.

#include "QMStepper/tests/EngineHarness.h"

#include <gtest/gtest.h>

namespace QM::Stepper::Engine::Test
{

namespace
{

const char kValues[] = R"(<?php
class Base { private $bp = 'base'; }
class Sample extends Base {
    private $priv = 'p';
    protected $prot = 'q';
    public static $stat = 's';
    public $pub = 'r';
    public int $typed;
    public readonly int $ro;
    public function __construct() { $this->ro = 7; }
    public function method() {
        $local = 1;
        return $local;
    }
    public static function smethod() {
        $sl = 2;
        return $sl;
    }
}
enum Suit: string { case Hearts = 'H'; }
class Magic {
    public $seen = 1;
    private $hidden = 2;
    public function __get($n) { echo "GET\n"; return 1; }
    public function __debugInfo() { echo "DEBUG\n"; return []; }
    public function __toString(): string { echo "STR\n"; return ''; }
}
function gen() { yield 1; }
function refs(&$byRef) {
    global $g; static $st = 5; $st++; $local = $g;
    return $local;
}
$g = 'global-g';
$self = [1]; $self[] = &$self;
$o1 = new stdClass; $o2 = new stdClass; $o1->next = $o2; $o2->prev = $o1; $pair = [$o1];
$doubles = [1e20, 123456.5, 100.0, 0.0, 1e-6, 1e-5, 1/3, 12345678901.0, INF, -INF, NAN];
$nul = "a\0b";
$bytes = "\xC3\xA9\xFF";
$sample = new Sample; Sample::$stat .= '';
$suit = Suit::Hearts;
$closure = function ($a) { return $a; };
$generator = gen();
$magic = new Magic;
unset($magic->seen);
$res = fopen('php://memory', 'r');
$int = -42; $bool = true; $null = null; $empty = []; $list = [10 => 'a', 'k' => 'b'];
$sample->method();
Sample::smethod();
$arg = 'arg';
refs($arg);
echo "end\n";
)";

// Lines of kValues with a breakpoint.
constexpr int kMethodLine = 13, kStaticLine = 17, kRefsLine = 31, kEndLine = 51;

std::vector<std::string> Values(const SRecord& record)
{
    std::vector<std::string> a;
    for (const SRecord& child : record.aChildren)
        a.push_back(child.sValue);
    return a;
}

struct SValuesRun
{
    CPhpFolder folder;
    CTestIde ide;
    std::string sScript;
    std::vector<SStop> aStops;
    SPhpResult result;

    explicit SValuesRun(const std::string& sName = "values.php")
    {
        folder.WriteIniFor(ide.Port());
        sScript = folder.Write(sName, kValues);
        CPhpProcess php(folder, {sScript});
        const std::vector<std::pair<std::string, int>> aBreakpoints{
            {sScript, kMethodLine}, {sScript, kStaticLine}, {sScript, kRefsLine}, {sScript, kEndLine}};
        if (!ide.Start("continue", aBreakpoints))
        {
            ADD_FAILURE() << "the engine did not connect";
            return;
        }
        for (int i = 0; i < 4; ++i)
        {
            aStops.push_back(ide.ReceiveStop());
            ide.Step("continue", aBreakpoints);
        }
        EXPECT_TRUE(ide.ReceiveEndScript());
        result = php.Wait();
    }
};

} // namespace

TEST(EngineVariables, FramesValuesAndObjects)
{
    QM_REQUIRE_ENGINE();
    SValuesRun run;
    ASSERT_EQ(run.aStops.size(), 4u);
    // Nothing of the reading ran the script's code: no magic method wrote anything.
    EXPECT_EQ(run.result.sOut, "end\n");
    EXPECT_EQ(run.result.nExit, 0);

    // A method: its variables, then $this with the private, protected and static properties in
    // the class's order before the public ones; the uninitialised typed property is left out.
    const SStop& method = run.aStops[0];
    ASSERT_EQ(method.aFrames.size(), 2u);
    EXPECT_EQ(method.aFrames[0].sName, "method");
    EXPECT_FALSE(method.aFrames[0].bGlobals);
    EXPECT_EQ(method.aFrames[0].variables.Names(), (std::vector<std::string>{"local", "this"}));
    const SRecord* pThis = method.aFrames[0].variables.Find("this");
    ASSERT_TRUE(pThis);
    EXPECT_EQ(pThis->sType, "OBJECT");
    EXPECT_EQ(pThis->sValue, "Sample") << "$this names its class as every object does";
    EXPECT_EQ(pThis->sId, "");
    EXPECT_EQ(pThis->Names(), (std::vector<std::string>{"priv", "prot", "stat", "bp", "pub", "ro"}));
    EXPECT_EQ(Values(*pThis), (std::vector<std::string>{"p", "q", "s", "base", "r", "7"}));
    EXPECT_EQ(method.aFrames[1].sName, "MAIN");
    EXPECT_EQ(method.aFrames[1].nLine, 47);

    // A static method's frame shows its class's statics.
    const SStop& statics = run.aStops[1];
    EXPECT_EQ(statics.aFrames[0].sName, "smethod");
    EXPECT_EQ(statics.aFrames[0].variables.Names(), (std::vector<std::string>{"sl", "stat"}));

    // global, static and by-reference variables show their values.
    const SRecord& refs = run.aStops[2].aFrames[0].variables;
    EXPECT_EQ(refs.Names(), (std::vector<std::string>{"byRef", "g", "st", "local"}));
    EXPECT_EQ(Values(refs), (std::vector<std::string>{"arg", "global-g", "6", "global-g"}));

    // The global frame: GLOBALS first, with the global symbol table's entries from the first.
    const SFrame& global = run.aStops[3].aFrames.back();
    EXPECT_EQ(global.sName, "MAIN");
    EXPECT_TRUE(global.bGlobals);
    const SRecord& top = global.variables;
    ASSERT_FALSE(top.aChildren.empty());
    const SRecord& globals = top.aChildren[0];
    EXPECT_EQ(globals.sName, "GLOBALS");
    EXPECT_EQ(globals.sType, "ARRAY");
    ASSERT_FALSE(globals.aChildren.empty());
    EXPECT_EQ(globals.aChildren[0].sName, "[_GET]");
    const auto global_ = [&globals](const std::string& sName) -> const SRecord& {
        static const SRecord s_none;
        const SRecord* p = globals.Find("[" + sName + "]");
        EXPECT_TRUE(p) << sName;
        return p ? *p : s_none;
    };

    // A self-referencing array, and an object cycle through two containers, end.
    const SRecord& self = global_("self");
    EXPECT_EQ(self.sType, "ARRAY");
    ASSERT_EQ(self.aChildren.size(), 2u);
    EXPECT_EQ(self.aChildren[1].sType, "SERIATED");
    EXPECT_EQ(self.aChildren[1].sId, self.sId);
    const SRecord& o1 = global_("o1");
    ASSERT_EQ(o1.sType, "OBJECT");
    EXPECT_EQ(o1.sValue, "stdClass");
    ASSERT_TRUE(o1.Find("next") && o1.Find("next")->Find("prev"));
    EXPECT_EQ(o1.Find("next")->Find("prev")->sType, "SERIATED");
    EXPECT_EQ(o1.Find("next")->Find("prev")->sId, o1.sId);
    EXPECT_EQ(global_("pair").aChildren.at(0).sType, "SERIATED");
    // Top-level names written after GLOBALS are SERIATED when they are containers.
    ASSERT_TRUE(top.Find("o1"));
    EXPECT_EQ(top.Find("o1")->sType, "SERIATED");
    EXPECT_EQ(top.Find("int")->sValue, "-42");

    EXPECT_EQ(Values(global_("doubles")),
              (std::vector<std::string>{"1.e+20", "123456.5", "100.", "0.", "1.e-06", "0.00001", "0.3333333333",
                                        "1.23456789e+10", "INF", "-INF", "NAN"}));
    for (const SRecord& d : global_("doubles").aChildren)
        EXPECT_EQ(d.sType, "DOUBLE");
    EXPECT_EQ(global_("nul").sValue, "a");
    EXPECT_EQ(global_("bytes").sValue, "\xC3\xA9\xFF");
    EXPECT_EQ(global_("int").sType, "LONG");
    EXPECT_EQ(global_("bool").sType, "BOOL");
    EXPECT_EQ(global_("bool").sValue, "true");
    EXPECT_EQ(global_("null").sType, "NULL");
    EXPECT_EQ(global_("null").sValue, "NULL");
    EXPECT_EQ(global_("res").sType, "RESOURCE ID");
    EXPECT_EQ(global_("empty").sType, "ARRAY");
    EXPECT_TRUE(global_("empty").aChildren.empty());
    EXPECT_EQ(global_("list").Names(), (std::vector<std::string>{"[10]", "[k]"}));

    const SRecord& suit = global_("suit");
    EXPECT_EQ(suit.sValue, "Suit");
    EXPECT_EQ(suit.Names(), (std::vector<std::string>{"name", "value"}));
    EXPECT_EQ(Values(suit), (std::vector<std::string>{"Hearts", "H"}));
    EXPECT_EQ(global_("closure").sValue, "Closure");
    EXPECT_EQ(global_("generator").sValue, "Generator");
    const SRecord& magic = global_("magic");
    EXPECT_EQ(magic.Names(), (std::vector<std::string>{"hidden"}));
    const SRecord& sample = global_("sample");
    EXPECT_EQ(sample.Names(), (std::vector<std::string>{"priv", "prot", "stat", "bp", "pub", "ro"}));
}

// A path with "&" reaches the IDE whole, in the stop report and in the function elements.
TEST(EngineVariables, PathWithAmpersand)
{
    QM_REQUIRE_ENGINE();
    SDebugScript run("a&b/x.php", "<?php\n$x = 1;\n$y = 2;\n");
    ASSERT_TRUE(run.ide.Start("continue", {{run.sScript, 3}}));
    const SStop stop = run.ide.ReceiveStop();
    EXPECT_EQ(stop.sFile, run.sScript);
    ASSERT_EQ(stop.aFrames.size(), 1u);
    EXPECT_EQ(stop.aFrames[0].sFile, run.sScript);
    run.ide.Step("continue");
    EXPECT_TRUE(run.ide.ReceiveEndScript());
    EXPECT_EQ(run.php.Wait().nExit, 0);
}

// Nesting past the limit is written without members and marked; the report stays well-formed
// and PHP lives on.
TEST(EngineVariables, DeepNestingIsCut)
{
    QM_REQUIRE_ENGINE();
    SDebugScript run("deep.php", R"(<?php
$deep = []; $p = &$deep;
for ($i = 0; $i < 10000; $i++) { $p['d'] = []; $p = &$p['d']; }
unset($p);
$o = new stdClass; $q = $o;
for ($i = 0; $i < 10000; $i++) { $q->d = new stdClass; $q = $q->d; }
unset($q);
echo "end\n";
)");
    ASSERT_TRUE(run.ide.Start("continue", {{run.sScript, 8}}));
    bool bOk;
    const std::string sReport = run.ide.Receive(bOk);
    ASSERT_TRUE(bOk);
    // Every record opened is closed.
    std::size_t nOpen = 0, nClosed = 0, nTruncated = 0;
    for (std::size_t i = sReport.find("<variable "); i != std::string::npos; i = sReport.find("<variable ", i + 1))
    {
        ++nOpen;
        const std::size_t nEnd = sReport.find('>', i);
        if (sReport[nEnd - 1] == '/')
            ++nClosed;
        if (sReport.substr(i, nEnd - i).find("truncated=\"1\"") != std::string::npos)
            ++nTruncated;
    }
    for (std::size_t i = sReport.find("</variable>"); i != std::string::npos; i = sReport.find("</variable>", i + 1))
        ++nClosed;
    EXPECT_EQ(nOpen, nClosed);
    EXPECT_EQ(nTruncated, 2u); // $deep, and $o
    EXPECT_LT(sReport.size(), std::size_t(1) << 20);
    run.ContinueToEnd("end\n");
}


// A report that would pass the channel's frame cap stops expanding at its budget: the records
// cut keep what was written of them and are marked, later containers come without members, and
// the report arrives whole and well-formed.
TEST(EngineVariables, ReportPastItsBudgetIsCut)
{
    QM_REQUIRE_ENGINE();
    // 600 elements of 100,000 bytes each: 80 MB of Base64, from one string PHP shares.
    SDebugScript run("big.php", R"(<?php
$s = str_repeat('x', 100000);
$big = array_fill(0, 600, $s);
$nest = ['inner' => $big, 'tail' => 1];
$after = 5;
$late = [1, 2];
echo "end\n";
)");
    ASSERT_TRUE(run.ide.Start("continue", {{run.sScript, 7}}));
    bool bOk;
    const std::string sReport = run.ide.Receive(bOk, 30000);
    ASSERT_TRUE(bOk) << "no stop report came";
    EXPECT_LT(sReport.size(), std::size_t(64) << 20);
    SStop stop;
    std::string sError;
    ASSERT_TRUE(ParseStopReport(sReport, stop, sError)) << sError;
    ASSERT_EQ(stop.aFrames.size(), 1u);
    const SRecord& top = stop.aFrames[0].variables;
    ASSERT_FALSE(top.aChildren.empty());
    const SRecord& globals = top.aChildren[0];
    EXPECT_TRUE(globals.bTruncated);
    const SRecord* pBig = globals.Find("[big]");
    ASSERT_TRUE(pBig);
    EXPECT_TRUE(pBig->bTruncated);
    EXPECT_GT(pBig->aChildren.size(), 100u);
    EXPECT_LT(pBig->aChildren.size(), 600u);
    EXPECT_EQ(pBig->aChildren[0].sValue, std::string(100000, 'x'));
    EXPECT_FALSE(pBig->aChildren[0].bTruncated);
    EXPECT_FALSE(globals.Find("[after]")) << "GLOBALS ends where the budget ran out";
    ASSERT_TRUE(top.Find("after") && top.Find("late") && top.Find("s"));
    EXPECT_EQ(top.Find("after")->sValue, "5");
    EXPECT_TRUE(top.Find("late")->bTruncated);
    EXPECT_TRUE(top.Find("late")->aChildren.empty());
    EXPECT_TRUE(top.Find("s")->bTruncated) << "a string past the budget is cut and says so";
    run.ContinueToEnd("end\n");
}


// A static method of a class whose statics PHP has not set up yet: they are left out, since
// setting them up may run the autoloader, and nothing of the script runs.
TEST(EngineVariables, StaticsNotSetUpAreLeftOut)
{
    QM_REQUIRE_ENGINE();
    SDebugScript run("lazy.php", R"(<?php
spl_autoload_register(function ($c) { echo "AUTOLOAD $c\n"; eval("class $c { const C = 5; }"); });
class Lazy {
    public static $fromOther = Other::C;
    public static $plain = 1;
    public static function m() {
        $l = 1;
        return $l;
    }
}
Lazy::m();
echo "end\n";
)");
    ASSERT_TRUE(run.ide.Start("continue", {{run.sScript, 8}}));
    const SStop stop = run.ide.ReceiveStop();
    ASSERT_FALSE(stop.aFrames.empty());
    EXPECT_EQ(stop.aFrames[0].sName, "m");
    EXPECT_EQ(stop.aFrames[0].variables.Names(), (std::vector<std::string>{"l"}));
    run.ContinueToEnd("end\n");
}

} // namespace QM::Stepper::Engine::Test
