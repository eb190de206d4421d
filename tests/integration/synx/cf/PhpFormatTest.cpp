// The PHP pass of the code formatter: operator spacing over the code ranges of PHP text, the
// headers of control structures, classes and functions, and the alignment of arrays and runs of
// assignments, with strings, heredocs, comments and the page around the PHP islands left as
// they are. Every row runs through the parser component's own formatter, all passes included,
// and prints itself as "before -> after" with the options it was run with. The construct
// recogniser the pass works from is shown as the tree it builds.

#include "tests/integration/synx/cf/FormatterSupport.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Cf/PhpFormatSynx.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace
{

using QM::SyntaxParser::kFormatPhp;

std::string PhpShown(const std::wstring& s)
{
    std::string sOut;
    for (char c : Win::ToUtf8(s))
        sOut += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
    return sOut;
}

const CfTest::TFormatOptions kOps = {{L"cf_spaces_around_ops", 1}};
// The spaced headers most standards ask for.
const CfTest::TFormatOptions kSpaced = {{L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}};

CfTest::TFormatOptions With(CfTest::TFormatOptions options, const CfTest::TFormatOptions& more)
{
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

std::string PointText(const QM::Base::CTextPoint& pt)
{
    return std::to_string(pt.y) + ":" + std::to_string(pt.x);
}

const char* const kKindNames[] = {"root",   "if",  "elseif", "else",  "do",          "while", "for",     "foreach",
                                  "switch", "try", "catch",  "array", "assignments", "class", "function"};

// One line a construct: its kind, its span, its parentheses and brace, its elements.
void DumpNode(const QM::SyntaxParser::CPhpConstructTree& tree, int nNode, int nDepth, std::string& sOut)
{
    const QM::SyntaxParser::SPhpConstruct& c = tree[nNode];
    const QM::Base::CTextPoint none;
    sOut += std::string(static_cast<std::size_t>(nDepth) * 2, ' ') + kKindNames[c.m_nKind];
    if (nNode != 0)
        sOut += " " + PointText(c.m_ptStart) + "-" + PointText(c.m_ptEnd);
    if (c.m_ptOpen != none)
        sOut += " (" + PointText(c.m_ptOpen);
    if (c.m_ptCloseEnd != none)
        sOut += " )" + PointText(c.m_ptCloseEnd);
    if (c.HasBrace())
        sOut += " {" + PointText(c.m_ptBrace);
    for (const QM::SyntaxParser::SPhpElement& element : c.m_aElements)
    {
        sOut += " [" + PointText(element.m_ptStart) + " " + PointText(element.m_ptKeyEnd);
        if (element.m_ptArrowEnd != none)
            sOut += " => " + PointText(element.m_ptEnd);
        sOut += "]";
    }
    sOut += "\n";
    for (int nChild : c.m_aChildren)
        DumpNode(tree, nChild, nDepth + 1, sOut);
}

class PhpFormat : public CfTest::CFormatterFixture
{
protected:
    // The constructs the PHP pass's recogniser finds in a text, as the pass parses it.
    QM::SyntaxParser::CPhpConstructTree Constructs(const std::wstring& sText)
    {
        auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
        pReader->SetText(sText);
        std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument =
            m_pComponent->GetSynxDocManager()->CreateFormatDocument(pReader, L"PHP");
        EXPECT_TRUE(pDocument);
        if (!pDocument)
            return {};
        auto pSynx = std::make_shared<QM::SyntaxParser::CPhpFormatSynx>(m_pComponent->GetDefRegions());
        pSynx->InitComponent(pDocument.get());
        pDocument->AddComponent(pSynx);
        pDocument->Parse(true);
        QM::SyntaxParser::CPhpConstructTree tree = pSynx->GetConstructTree();
        pDocument->Close();
        return tree;
    }
    std::string Dump(const std::wstring& sText)
    {
        std::string sOut;
        const QM::SyntaxParser::CPhpConstructTree tree = Constructs(sText);
        if (!tree.empty())
            DumpNode(tree, 0, 0, sOut);
        return sOut;
    }

    void RunTable(const std::vector<CfTest::SFormatCase>& aCases)
    {
        for (const CfTest::SFormatCase& c : aCases)
        {
            SetOptions();
            for (const auto& [szKey, nValue] : c.options)
                Variable(szKey)->SetInt(nValue);
            std::string sNamed;
            for (const auto& [szKey, nValue] : c.options)
                sNamed += (sNamed.empty() ? "" : " ") + Win::ToUtf8(szKey) + "=" + std::to_string(nValue);
            const std::wstring sOnce = CodeFormatter().FormatText(c.sInput, c.nLanguage, 0);
            std::cout << c.szName << " [" << sNamed << "]\n    " << PhpShown(c.sInput) << "  ->  " << PhpShown(sOnce)
                      << "\n";
            EXPECT_EQ(PhpShown(sOnce), PhpShown(c.sExpected)) << c.szName;
            EXPECT_EQ(PhpShown(CodeFormatter().FormatText(sOnce, c.nLanguage, 0)), PhpShown(sOnce))
                << c.szName << " (formatted twice)";
        }
    }
};

} // namespace

TEST_F(PhpFormat, OperatorSpacingBeforeAndAfter)
{
    RunTable({
        {"infix operators get a space each side", kFormatPhp, kOps, L"<?php\n$a=$b+1;\n", L"<?php\n$a = $b + 1;\n"},
        {"the option off changes nothing", kFormatPhp, {{L"cf_spaces_around_ops", 0}}, L"<?php\n$a=$b+1;\n",
         L"<?php\n$a=$b+1;\n"},
        {"arrows, increments and the spaceship stay whole", kFormatPhp, kOps,
         L"<?php\n$a->b;\n$c = array('k'=>1);\n$i++;\n$j--;\n$s = $a<=>$b;\n",
         L"<?php\n$a->b;\n$c = array('k'=>1);\n$i++;\n$j--;\n$s = $a<=>$b;\n"},
        {"compound operators are spaced whole", kFormatPhp, kOps,
         L"<?php\n$a===$b;\n$a!==$b;\n$a.=$b;\n$a<<=2;\n$a&&$b||$c;\n$a>=1;\n",
         L"<?php\n$a === $b;\n$a !== $b;\n$a .= $b;\n$a <<= 2;\n$a && $b || $c;\n$a >= 1;\n"},
        {"blanks around an operator become one space", kFormatPhp, kOps, L"<?php\n$a   =\t$b   *  2;\n",
         L"<?php\n$a = $b * 2;\n"},
        {"a sign and a reference stay with their operand", kFormatPhp, With(kOps, kSpaced),
         L"<?php\n$a = -1;\n$b = array('k' => -2, +3);\nreturn -$a;\nf(&$x, $y-1);\nforeach ($l as &$v) {}\n"
         L"function g(array &$r, int ...$n) {}\n$c = $d&$e;\n",
         L"<?php\n$a = -1;\n$b = array('k' => -2, +3);\nreturn -$a;\nf(&$x, $y - 1);\nforeach ($l as &$v) {}\n"
         L"function g(array &$r, int ...$n) {}\n$c = $d & $e;\n"},
        {"operators in strings and comments are not spaced", kFormatPhp, kOps,
         L"<?php\n$s = 'a+b' . \"c=d\"; // e=f\n/* g-h */ $t = 1;\n# i+j\n/** @param int $k a-b */\n$u=2;\n",
         L"<?php\n$s = 'a+b' . \"c=d\"; // e=f\n/* g-h */ $t = 1;\n# i+j\n/** @param int $k a-b */\n$u = 2;\n"},
        {"an attribute's arguments are code, its brackets stay whole", kFormatPhp, With(kOps, kSpaced),
         L"<?php\n#[Route(a: 1-2)]\nfunction f() {}\n", L"<?php\n#[Route(a: 1 - 2)]\nfunction f() {}\n"},
        {"the page around the PHP island keeps its text", kFormatPhp, kOps, L"<p>a=b</p>\n<?php $a=1; ?>\n<p>c+d</p>\n",
         L"<p>a=b</p>\n<?php $a = 1; ?>\n<p>c+d</p>\n"},
        {"an exponent's sign is part of the number", kFormatPhp, kOps,
         L"<?php\n$x = 1e-5;\n$y = 2.5E+3;\n$z = .5e-2;\n", L"<?php\n$x = 1e-5;\n$y = 2.5E+3;\n$z = .5e-2;\n"},
        {"a hexadecimal digit or a name ending in e is no exponent", kFormatPhp, kOps,
         L"<?php\n$x = 0x1e-5;\n$y = $x1e-5;\n", L"<?php\n$x = 0x1e - 5;\n$y = $x1e - 5;\n"},
        {"null-coalescing assignment and the nullsafe arrow stay whole", kFormatPhp, kOps,
         L"<?php\n$a ?\?= 1;\n$b = $a?->c;\n$d = $a ?? $b;\n", L"<?php\n$a ?\?= 1;\n$b = $a?->c;\n$d = $a ?? $b;\n"},
        {"an operator before a comment or a string gets one space", kFormatPhp, kOps,
         L"<?php\n$a =  /* b */ 1;\n$c =// d\n2;\n$e=='f';\n", L"<?php\n$a =  /* b */ 1;\n$c = // d\n2;\n$e == 'f';\n"},
        {"an arrow function keeps its arrow", kFormatPhp, kOps, L"<?php\n$x = fn($a) => $a+1;\n",
         L"<?php\n$x = fn($a) => $a + 1;\n"},
        {"heredoc and nowdoc text is string text", kFormatPhp, kOps,
         L"<?php\n$q = <<<SQL\nWHERE a=1\nSQL;\n$r = <<<'N'\nb=2\nN;\n$c=3;\n",
         L"<?php\n$q = <<<SQL\nWHERE a=1\nSQL;\n$r = <<<'N'\nb=2\nN;\n$c = 3;\n"},
        {"a line break after or before an operator stays, with no blank left at the line end and the line it "
         "goes on one level in",
         kFormatPhp, kOps, L"<?php\n$a =\n1;\n$b = 1\n+ 2;\n", L"<?php\n$a =\n\t1;\n$b = 1\n\t+ 2;\n"},
    });
}

TEST_F(PhpFormat, HeadersBeforeAndAfter)
{
    const CfTest::TFormatOptions kOff = {};
    RunTable({
        {"a condition and its brace get their spaces", kFormatPhp, kSpaced, L"<?php\nif($a){\n}\n",
         L"<?php\nif ($a) {\n}\n"},
        {"the brace of a control structure on a line of its own", kFormatPhp,
         With(kSpaced, {{L"cf_php_open_fig_br_new_line", 1}}), L"<?php\nif($a){\n}\n", L"<?php\nif ($a)\n{\n}\n"},
        {"and back on the line of the header", kFormatPhp, kSpaced, L"<?php\nif ($a)\n{\n}\n",
         L"<?php\nif ($a) {\n}\n"},
        {"with the options off the header is written tight", kFormatPhp, kOff, L"<?php\nif ($a) {\n}\n",
         L"<?php\nif($a){\n}\n"},
        {"the keyword keeps its case, the condition its text", kFormatPhp, kSpaced,
         L"<?php\nIF(  $a&&f( $b )  ){\n}\n", L"<?php\nIF (  $a&&f( $b )  ) {\n}\n"},
        {"else goes to a new line after the closing brace", kFormatPhp,
         With(kSpaced, {{L"cf_elseif_structures_new_line", 1}}), L"<?php\nif ($a) {\n} else {\n} elseif($b){\n}\n",
         L"<?php\nif ($a) {\n}\nelse {\n}\nelseif ($b) {\n}\n"},
        {"else if is an else header, then an if header", kFormatPhp,
         With(kSpaced, {{L"cf_elseif_structures_new_line", 1}, {L"cf_control_structures_new_line", 1}}),
         L"<?php\nif ($a) {\n} else if($b) {\n}\n", L"<?php\nif ($a) {\n}\nelse\nif ($b) {\n}\n"},
        {"while and catch stay where they are, other structures start a line", kFormatPhp,
         With(kSpaced, {{L"cf_control_structures_new_line", 1}}),
         L"<?php\ndo{\n} while($i);\ntry{\n} catch(E $e){\n}\n$n = 0; for($i = 0; $i < 3; $i++){\n}\n",
         L"<?php\ndo {\n} while ($i);\ntry {\n} catch (E $e) {\n}\n$n = 0;\nfor ($i = 0; $i < 3; $i++) {\n}\n"},
        {"a class and a function with their braces on lines of their own, modifiers kept", kFormatPhp,
         With(kSpaced, {{L"cf_class_open_fig_br_new_line", 1}, {L"cf_func_open_fig_br_new_line", 1}}),
         L"<?php\nabstract class A extends B implements C{\npublic static function f($x = array()){\n}\n}\n",
         L"<?php\nabstract class A extends B implements C\n{\n\tpublic static function f($x = array())\n\t{\n\t}\n}\n"},
        {"a trait's and an enum's braces follow the class option as a class's do; $o->enum is a member", kFormatPhp,
         With(kSpaced, {{L"cf_class_open_fig_br_new_line", 1}}),
         L"<?php\ntrait T{\n}\nenum Suit: string {\ncase H = 'h';\n}\n$e = $o->enum; if($e){\n}\n",
         L"<?php\ntrait T\n{\n}\nenum Suit: string\n{\n\tcase H = 'h';\n}\n$e = $o->enum; if ($e) {\n}\n"},
        {"a function header is trimmed, not reflowed", kFormatPhp, kSpaced,
         L"<?php\nfunction f(\n$a,\n$b\n)   \n{\n}\n", L"<?php\nfunction f(\n\t$a,\n\t$b\n) {\n}\n"},
        {"a comment between the header and its brace keeps both where they are", kFormatPhp,
         With(kSpaced, {{L"cf_elseif_structures_new_line", 1}}),
         L"<?php\nif($a) // note\n{\n} else /* why */ {\n}\nfunction f() // note\n{\n}\nclass A # note\n{\n}\n",
         L"<?php\nif($a) // note\n{\n} else /* why */ {\n}\nfunction f() // note\n{\n}\nclass A # note\n{\n}\n"},
        {"static::f() is a call, not a modifier of the function after it", kFormatPhp,
         With(kSpaced, {{L"cf_control_structures_new_line", 1}}), L"<?php\nstatic::h(); function k(){\n}\n",
         L"<?php\nstatic::h();\nfunction k() {\n}\n"},
        {"Foo::class and $o->if name members, not constructs", kFormatPhp,
         With(kSpaced, {{L"cf_class_open_fig_br_new_line", 1}}),
         L"<?php\n$a = [Foo::class, function (){\n}];\n$b = $o->if; if($c){\n}\n",
         L"<?php\n$a = [Foo::class, function () {\n}];\n$b = $o->if; if ($c) {\n}\n"},
        {"a function without a body and an unfinished header stay as written", kFormatPhp, kSpaced,
         L"<?php\ninterface I{\npublic function g();\n}\nif($a", L"<?php\ninterface I {\n\tpublic function g();\n}\nif($a"},
        {"the page around the PHP islands keeps its text", kFormatPhp, kSpaced,
         L"<p><?php if($a){ ?>x<?php }else{ ?>y<?php } ?></p>\n",
         L"<p><?php if ($a) { ?>x<?php }else { ?>y<?php } ?></p>\n"},
    });
}

TEST_F(PhpFormat, AlignmentBeforeAndAfter)
{
    const CfTest::TFormatOptions kArrays = {{L"cf_align_array", 1}};
    const CfTest::TFormatOptions kAssignments = {{L"cf_align_assignment", 1}};
    RunTable({
        {"consecutive assignments line up their =", kFormatPhp, kAssignments, L"<?php\n$a = 1;\n$bbb = 2;\n$cc=3;\n",
         L"<?php\n$a   = 1;\n$bbb = 2;\n$cc  =3;\n"},
        {"a keyword ends the run", kFormatPhp, With(kAssignments, kSpaced), L"<?php\n$a = 1;\nif ($a) {\n$bbb = 2;\n}\n",
         L"<?php\n$a = 1;\nif ($a) {\n\t$bbb = 2;\n}\n"},
        {"only plain variables are aligned", kFormatPhp, kAssignments,
         L"<?php\n$a = 1;\n$b['k'] = 2;\n$this->c = 3;\n$dd += 4;\n",
         L"<?php\n$a = 1;\n$b['k'] = 2;\n$this->c = 3;\n$dd += 4;\n"},
        {"the longest key keeps one blank before its arrow", kFormatPhp, kArrays,
         L"<?php\n$x = array('a' => 1,\n'bb' => 2);\n", L"<?php\n$x = array('a'  => 1,\n\t'bb' => 2);\n"},
        {"a nested array is aligned in itself", kFormatPhp, kArrays,
         L"<?php\n$x = array('a' => array('x' => 1,\n'yyy' => 2),\n'bb' => 3);\n",
         L"<?php\n$x = array('a'  => array('x'   => 1,\n\t\t'yyy' => 2),\n\t'bb' => 3);\n"},
        {"a multi-line string value keeps its lines", kFormatPhp, kArrays,
         L"<?php\n$x = array('a' => 'one\n   two',\n'bb' => <<<EOT\n  three\n  EOT,\n);\n",
         L"<?php\n$x = array('a'  => 'one\n   two',\n\t'bb' => <<<EOT\n  three\n  EOT,\n);\n"},
        {"a blank line in an aligned array stays empty", kFormatPhp, kArrays, L"<?php\n$x = array('a' => 1,\n\n  'bb' => 2);\n",
         L"<?php\n$x = array('a'  => 1,\n\n\t'bb' => 2);\n"},
        {"array as a type is no array, and what follows is still read", kFormatPhp, With(kArrays, kSpaced),
         L"<?php\n$a = array('k' => f(1));\nclass A {\npublic array $items = array('a' => 1,\n'bb' => 2);\n}\nif($x){\n}\n",
         L"<?php\n$a = array('k' => f(1));\nclass A {\n\tpublic array $items = array('a'  => 1,\n\t\t'bb' => 2);\n}\nif ($x) "
         L"{\n}\n"},
        {"the options off leave both as written", kFormatPhp, {},
         L"<?php\n$a = 1;\n$bbb = 2;\n$x = array('a' => 1,\n'bb' => 2);\n",
         L"<?php\n$a = 1;\n$bbb = 2;\n$x = array('a' => 1,\n\t'bb' => 2);\n"},
    });
}

TEST_F(PhpFormat, TheRecogniserShowsTheConstructsOfAFewHeaders)
{
    struct SDump
    {
        const char* szName;
        std::wstring sText;
        std::string sTree;
    };
    const std::vector<SDump> aDumps = {
        {"if, elseif and else", L"<?php\nif ($a) {\n} elseif ($b) {\n} else {\n}\n",
         "root\n  if 1:0-1:9 (1:3 )1:7 {1:8\n  elseif 2:2-2:15 (2:9 )2:13 {2:14\n  else 3:2-3:8 {3:7\n"},
        {"a class with a method and its modifiers", L"<?php\nfinal class A extends B {\n  public static function f() {}\n}\n",
         "root\n  class 1:6-1:25 {1:24\n  function 2:2-2:30 {2:29\n"},
        {"static::f() and Foo::class", L"<?php\nstatic::f(); $c = Foo::class; function g() {}\n",
         "root\n  assignments 1:13-1:16 [1:13 1:16]\n  function 1:30-1:44 {1:43\n"},
        {"a nested array and a run of assignments", L"<?php\n$a = 1;\n$bb = array('k' => array(1), 2);\n",
         "root\n  assignments 1:0-2:4 [1:0 1:3] [2:0 2:4]\n  array 2:6-2:31 (2:11 [2:12 2:15 => 2:28] [2:28 2:30]\n"
         "    array 2:19-2:27 (2:24 [2:25 2:26]\n"},
        {"unfinished constructs are dropped", L"<?php\nif ($a {\n}\nfunction f();\n$x = array(1, array(2,\n",
         "root\n  assignments 4:0-4:3 [4:0 4:3]\n"},
    };
    for (const SDump& dump : aDumps)
    {
        const std::string sTree = Dump(dump.sText);
        std::cout << dump.szName << "\n    " << PhpShown(dump.sText) << "\n" << sTree;
        EXPECT_EQ(sTree, dump.sTree) << dump.szName;
    }
}

// Random runs of statements whose constructs are known as they are written: the recogniser's
// tree holds exactly those, in order, and formatting the run with every option on twice gives
// the text of formatting it once.
TEST_F(PhpFormat, RandomStatementsGiveTheConstructsTheyAreMadeOf)
{
    std::mt19937 random(20261220);
    auto Pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int nRun = 0; nRun < 40; ++nRun)
    {
        std::wstring sText = L"<?php\n";
        std::vector<std::string> aModel;
        bool bGroup = false;
        int y = 1;
        auto At = [&](const char* szKind, int nLine, std::size_t x)
        { aModel.push_back(std::string(szKind) + " " + std::to_string(nLine) + ":" + std::to_string(x)); };
        for (int nStatement = 0; nStatement < 24; ++nStatement)
        {
            const std::wstring sIndent(static_cast<std::size_t>(Pick(3)) * 2, L' ');
            const std::size_t x = sIndent.size();
            switch (Pick(9))
            {
            case 0:
                sText += sIndent + L"if ($a && f($b)) {\n" + sIndent + L"} elseif ($c) {\n" + sIndent + L"} else {\n" +
                         sIndent + L"}\n";
                At("if", y, x);
                At("elseif", y + 1, x + 2);
                At("else", y + 2, x + 2);
                y += 4;
                bGroup = false;
                break;
            case 1:
            {
                const bool bWhile = Pick(2) != 0;
                sText += sIndent + (bWhile ? L"while ($i < 3) {\n" : L"foreach ($a as $k => $v) {\n") + sIndent + L"}\n";
                At(bWhile ? "while" : "foreach", y, x);
                y += 2;
                bGroup = false;
                break;
            }
            case 2:
            {
                static const wchar_t* const kModifiers[] = {L"", L"public ", L"private static ", L"static "};
                const wchar_t* szModifiers = kModifiers[Pick(4)];
                sText += sIndent + szModifiers + L"function f(array $x = array(1)) {\n" + sIndent + L"}\n";
                At("function", y, x);
                y += 2;
                bGroup = false;
                break;
            }
            case 3:
                sText += sIndent + L"abstract public function g(): array;\n";
                y += 1;
                bGroup = false;
                break;
            case 4:
                sText += sIndent + L"class C extends B {\n" + sIndent + L"}\n";
                At("class", y, x);
                y += 2;
                bGroup = false;
                break;
            case 5:
            case 6:
                sText += sIndent + L"$v" + std::to_wstring(nStatement) + L" = 1;\n";
                if (!bGroup)
                    At("assignments", y, x);
                bGroup = true;
                y += 1;
                break;
            case 7:
                sText += sIndent + L"$w = array('k' => 1, 'm' => array(2));\n";
                if (!bGroup)
                    At("assignments", y, x);
                At("array", y, x + 5);
                y += 1;
                bGroup = false;
                break;
            default:
                if (Pick(2))
                    sText += sIndent + L"static::f(); // if ($a) {\n";
                else
                {
                    sText += sIndent + L"echo 'if ($b) {', Foo::class, $o->if;\n";
                    bGroup = false;
                }
                y += 1;
                break;
            }
        }
        if (Pick(2))
            sText += L"if ($z";
        const QM::SyntaxParser::CPhpConstructTree tree = Constructs(sText);
        ASSERT_FALSE(tree.empty());
        std::vector<std::string> aFound;
        for (int nChild : tree[0].m_aChildren)
        {
            const QM::SyntaxParser::SPhpConstruct& c = tree[nChild];
            aFound.push_back(std::string(kKindNames[c.m_nKind]) + " " + PointText(c.m_ptStart));
            if (c.m_nKind == QM::SyntaxParser::SPhpConstruct::Array)
            {
                EXPECT_EQ(c.m_aChildren.size(), 1u) << PhpShown(sText);
            }
        }
        EXPECT_EQ(aFound, aModel) << PhpShown(sText);
        SetAllOptions();
        const std::wstring sOnce = CodeFormatter().FormatText(sText, kFormatPhp, 0);
        EXPECT_EQ(PhpShown(CodeFormatter().FormatText(sOnce, kFormatPhp, 0)), PhpShown(sOnce)) << PhpShown(sText);
    }
}
