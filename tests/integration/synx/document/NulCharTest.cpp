// A NUL in an open PHP document, as a file may hold one: an ordinary (invalid) character of the
// line, which leaves the colours of the rest of the line, and of the lines after it, as they are
// without it. Through the program's own PHP document (its factory, its reader over the
// document's buffer and its colorizer), and through the lexer over a plain text.
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"
#include "tests/integration/synx/ProgramParser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace QM::SyntaxParser;

// The text colour of every character of a line, as the colorizer left it.
std::vector<Win::COLORREF> LineColours(CQuillmereDoc* pDoc, int y)
{
    QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
    QM::Editor::CTextIterator it = pBuffer->Begin();
    std::vector<Win::COLORREF> aColours;
    for (int x = 0; x < it.GetLineLength(y); ++x)
    {
        it.SetPos(x, y);
        aColours.push_back((*it).crText);
    }
    return aColours;
}

// Lines of PHP with a mark ('#') where the NUL goes; the same line with another character no
// PHP token begins with (U+0001) in its place says what the NUL must leave.
const char* const kLines[] = {
    "$a = 1; # $b = 2;",
    "echo f(#1, 'x');",
    "$s = 'a#b' . $t;",
    "$u = \"a#b\" . $v;",
    "#$w = [1, 2];",
};

std::string WithMark(const char* pszLine, char c)
{
    std::string s = pszLine;
    s[s.find('#')] = c;
    return s;
}

class NulChar : public DocTest::CDocFixture
{
};

} // namespace

TEST_F(NulChar, ANulInAnOpenPhpDocumentLeavesTheRestOfTheLineAsItWas)
{
    // Each case twice: with the NUL, and with U+0001, whose colours the NUL must leave alone;
    // and a last line after them all, whose colours no NUL above may change.
    std::string sText = "<?php\n";
    for (const char* pszLine : kLines)
        sText += WithMark(pszLine, '\0') + "\n" + WithMark(pszLine, '\x01') + "\n";
    sText += "$last = 3; // done\n";
    std::string sPlain = "<?php\n";
    for (const char* pszLine : kLines)
        sPlain += WithMark(pszLine, '\x01') + "\n" + WithMark(pszLine, '\x01') + "\n";
    sPlain += "$last = 3; // done\n";
    CQuillmereDoc* pNul = Open(L"nul.php", sText);
    CQuillmereDoc* pPlain = Open(L"plain.php", sPlain);
    ASSERT_NE(pNul, nullptr);
    ASSERT_NE(pPlain, nullptr);
    ASSERT_EQ(DocTest::TextOf(pNul).size(), sText.size()) << "the NULs were not read as characters";
    const int nLast = 1 + 2 * int(std::size(kLines));
    // Coloured once the last line's comment has a colour of its own.
    const auto Coloured = [&](CQuillmereDoc* pDoc)
    {
        const std::vector<Win::COLORREF> aLast = LineColours(pDoc, nLast);
        return !aLast.empty() && aLast.front() != aLast.back();
    };
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return Coloured(pNul) && Coloured(pPlain); }));
    for (std::size_t i = 0; i < std::size(kLines); ++i)
    {
        const int y = 1 + 2 * int(i);
        const std::size_t nMark = std::string(kLines[i]).find('#');
        std::vector<Win::COLORREF> aNul = LineColours(pNul, y);
        const std::vector<Win::COLORREF> aOther = LineColours(pNul, y + 1);
        ASSERT_EQ(aNul.size(), aOther.size()) << kLines[i];
        // The NUL itself may look as it likes; every other character as without it.
        aNul[nMark] = aOther[nMark];
        EXPECT_EQ(aNul, aOther) << kLines[i];
        EXPECT_EQ(LineColours(pNul, y + 1), LineColours(pPlain, y + 1)) << kLines[i];
    }
    EXPECT_EQ(LineColours(pNul, nLast), LineColours(pPlain, nLast));

    // The rest of each line is coloured as the same line without the NUL is.
    std::string sWithout = "<?php\n";
    for (const char* pszLine : kLines)
    {
        std::string sLine = pszLine;
        sLine.erase(sLine.find('#'), 1);
        sWithout += sLine + "\n" + sLine + "\n";
    }
    sWithout += "$last = 3; // done\n";
    CQuillmereDoc* pWithout = Open(L"without.php", sWithout);
    ASSERT_NE(pWithout, nullptr);
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return Coloured(pWithout); }));
    for (std::size_t i = 0; i < std::size(kLines); ++i)
    {
        const int y = 1 + 2 * int(i);
        const std::size_t nMark = std::string(kLines[i]).find('#');
        const std::vector<Win::COLORREF> aNul = LineColours(pNul, y), aWithout = LineColours(pWithout, y);
        ASSERT_EQ(aNul.size(), aWithout.size() + 1) << kLines[i];
        EXPECT_EQ(std::vector<Win::COLORREF>(aNul.begin() + long(nMark) + 1, aNul.end()),
                  std::vector<Win::COLORREF>(aWithout.begin() + long(nMark), aWithout.end()))
            << kLines[i];
    }

    // Typed on a line with a NUL, the line is lexed again from where it stands: the same.
    for (CQuillmereDoc* pDoc : {pNul, pPlain})
    {
        DocTest::PutCaret(pDoc, 0, 1);
        DocTest::Type(DocTest::ViewOf(pDoc), "$q = 7; ");
    }
    DocTest::Pump(700);
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return Coloured(pNul) && Coloured(pPlain); }));
    std::vector<Win::COLORREF> aNul = LineColours(pNul, 1);
    const std::vector<Win::COLORREF> aOther = LineColours(pPlain, 1);
    ASSERT_EQ(aNul.size(), aOther.size());
    aNul[8 + std::string(kLines[0]).find('#')] = aOther[8 + std::string(kLines[0]).find('#')];
    EXPECT_EQ(aNul, aOther);
    EXPECT_EQ(LineColours(pNul, nLast), LineColours(pPlain, nLast));
}

TEST(NulCharLexer, ANulIsAnOrdinaryCharacterOfThePhpLexer)
{
    std::vector<std::string> aTexts;
    for (const char* pszLine : kLines)
        aTexts.push_back(std::string("<?php\n") + pszLine + "\n$z = 1; // c\n");
    // The markup around PHP, its scripts and styles, and PHP's own comments and heredocs.
    for (const char* pszText : {"<p>a#b</p> <b class=\"c\">x</b>\n<?php $z = 1; ?>\n",
                                "<p a=\"#\" b=\"c\">x</p><?php echo 1; ?>\n", "<!-- # --> <b>x</b>\n",
                                "<script>var a# = 1; var b = 2;</script>\n", "<style>a# { color: red }</style>\n",
                                "<?php /* a # b */ $z = 1; // c # d\n$y = 2;\n",
                                "<?php echo <<<EOT\na#b\nEOT;\n$x = 1;\n", "<?php echo 1 ?>#<b>x</b>\n"})
        aTexts.push_back(pszText);
    for (const std::string& sText : aTexts)
    {
        const char* pszLine = sText.c_str();
        const std::string sNul = WithMark(pszLine, '\0');
        const std::string sOther = WithMark(pszLine, '\x01');
        const std::wstring wNul(sNul.begin(), sNul.end()), wOther(sOther.begin(), sOther.end());
        std::string sNulRegions = Testing::Dump<CXmlPhpStatesSystem>(Testing::Regions(), wNul);
        const std::string sOtherRegions = Testing::Dump<CXmlPhpStatesSystem>(Testing::Regions(), wOther);
        // The dump shows each region's text: the NUL's stands where the other's does.
        for (std::size_t at; (at = sNulRegions.find('\0')) != std::string::npos;)
            sNulRegions[at] = '\x01';
        EXPECT_EQ(sNulRegions, sOtherRegions) << pszLine;
    }
}
