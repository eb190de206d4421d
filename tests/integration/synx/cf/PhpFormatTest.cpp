// The PHP pass of the code formatter: operator spacing over the code ranges of PHP text, with
// strings, heredocs, comments and the page around the PHP islands left as they are. Every row
// runs through the parser component's own formatter, all passes included, and prints itself
// as "before -> after" with the options it was run with.

#include "tests/integration/synx/cf/FormatterSupport.h"

#include <gtest/gtest.h>

#include <iostream>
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

class PhpFormat : public CfTest::CFormatterFixture
{
protected:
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

const CfTest::TFormatOptions kOps = {{L"cf_spaces_around_ops", 1}};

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
        {"a unary minus after a space is spaced like an infix one", kFormatPhp, kOps, L"<?php\n$a = -1;\n",
         L"<?php\n$a = - 1;\n"},
        {"operators in strings and comments are not spaced", kFormatPhp, kOps,
         L"<?php\n$s = 'a+b' . \"c=d\"; // e=f\n/* g-h */ $t = 1;\n# i+j\n/** @param int $k a-b */\n$u=2;\n",
         L"<?php\n$s = 'a+b' . \"c=d\"; // e=f\n/* g-h */ $t = 1;\n# i+j\n/** @param int $k a-b */\n$u = 2;\n"},
        {"an attribute's arguments are code, its brackets stay whole", kFormatPhp, kOps,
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
        {"a line break after or before an operator stays, with no blank left at the line end", kFormatPhp, kOps,
         L"<?php\n$a =\n1;\n$b = 1\n+ 2;\n", L"<?php\n$a =\n1;\n$b = 1\n+ 2;\n"},
    });
}
