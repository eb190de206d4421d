// Mended faults of the PHP document lexer, as small sources with the regions they
// must make: a re-parse resuming inside a PHP block that does not return to
// text; PHP blocks in script and style elements, attribute values, comments and
// CDATA; PHP 8 attributes.

#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

// CheckEdit for every case of a table.
template <class TSystem> void CheckEdits(std::initializer_list<SEditCase> aCases)
{
    for (const SEditCase& c : aCases)
        CheckEdit<TSystem>(c);
}

} // namespace

// A PHP block that does not return to markup text (after an attribute without a
// value, after a tag name) carries a context that says so: a re-parse that
// resumes inside it goes back into the tag at "?>", as the full parse does.
TEST(PhpFixesTest, BlockInTagResumesIntoTheTag)
{
    const SEditCase aCases[] = {
        // Typing inside the block.
        {L"<input disabled <?php checked( $x ); ?> />", 30, 0, L"x"},
        {L"<input disabled <?php checked( $x ); ?> />", 23, 0, L" "},
        // The ">" of a tag deleted before a block in text.
        {L"<p a> <?php echo 1; ?> b", 4, 1, L""},
        // After a tag name, and in the tags whose attributes other machines read.
        {L"<div <?php echo $a; ?> class=\"x\">", 12, 0, L"b"},
        {L"<script async <?php echo $a; ?> src=\"x\"></script>", 25, 0, L"b"},
        {L"<style media <?php echo $a; ?>>a{}</style>", 23, 0, L"b"},
        {L"<link rel <?php echo $a; ?> href=x>", 19, 0, L"b"},
    };
    for (const SEditCase& c : aCases)
    {
        const std::string sRegions = CheckEdit<CXmlPhpStatesSystem>(c);
        // The tag's end is still the tag's.
        EXPECT_NE(sRegions.find("XML.Tag"), std::string::npos) << sRegions;
    }
    // The full parse of the first: " />" closes the tag, after a block whose
    // context is marked as not in text; the tag keeps its own.
    EXPECT_EQ(Dump<CXmlPhpStatesSystem>(Regions(), L"<input disabled <?php f(); ?> />"),
              R"~(XML.Tag1"<"@c600 XML.TagName"input"@c600 XML.AttrName" disabled"@c600 PHP.Begin" <?php"@100c600 PHP.FuncCall" f"@100c600 PHP.Open"("@100c600 PHP.Close")"@100c600 PHP.Semicolon";"@100c600 PHP.End" ?>"@100c600 XML.Tag3" />"@c600)~");
}


// PHP runs before the page exists: a block is PHP wherever it stands, and "?>"
// goes back to what it interrupted (script code, a string, a comment, CDATA),
// whose colours go on after it.
TEST(PhpFixesTest, BlocksWhereverTheyStand)
{
    CheckDumps<CXmlPhpStatesSystem>({
        // Script: in a string, in code, in comments; the script goes on after "?>".
        {L"<script>var u='<?php echo $u; ?>';</script>",
         R"~(XML.Tag1"<"@c600 XML.TagName"script"@c600 XML.Tag2">"@c600 XML.Script1">" JSVarKeyword"var"@c600 JSVarName" u"@c600 JSAssign"="@c600 JSStringOpen"'"@c600 PHP.Begin"<?php"@100c600 PHP.Keyword" echo"@100c600 PHP.Dollar" $"@100c600 PHP.VarName"u"@100c600 PHP.Semicolon";"@100c600 PHP.End" ?>"@100c600 JSStringClose"'"@c600 JSSemicolon";"@c600 XML.TagBracket"</"@c600 XML.CloseName"script" XML.Close2">")~"},
        {L"<script>var n = <?= $n ?>; f(n);</script>",
         R"~(XML.Tag1"<"@c600 XML.TagName"script"@c600 XML.Tag2">"@c600 XML.Script1">" JSVarKeyword"var"@c600 JSVarName" n"@c600 JSAssign" ="@c600 PHP.Begin" <?="@100c600 PHP.Dollar" $"@100c600 PHP.VarName"n"@100c600 PHP.End" ?>"@100c600 JSSemicolon";"@c600 JSFuncCall" f"@c600 JSOpenBracket"("@c600 JSVarName"n"@c600 JSCloseBracket")"@c600 JSSemicolon";"@c600 XML.TagBracket"</"@c600 XML.CloseName"script" XML.Close2">")~"},
        {L"<script>// <?php echo 1 ?>\nx();</script>",
         R"~(XML.Tag1"<"@c600 XML.TagName"script"@c600 XML.Tag2">"@c600 XML.Script1">" JSCommentOpen"/"@c600 JSComment"/"@c600 PHP.Begin" <?php"@100c600 PHP.Keyword" echo"@100c600 PHP.Number" 1"@100c600 PHP.End" ?>"@100c600 JSBase"\n"@c600 JSFuncCall"x"@c600 JSOpenBracket"("@c600 JSCloseBracket")"@c600 JSSemicolon";"@c600 XML.TagBracket"</"@c600 XML.CloseName"script" XML.Close2">")~"},
        {L"<script>/* <?php echo 1 ?> */ y</script>",
         R"~(XML.Tag1"<"@c600 XML.TagName"script"@c600 XML.Tag2">"@c600 XML.Script1">" JSCommentOpen"/"@c600 JSComment"*"@c600 PHP.Begin" <?php"@100c600 PHP.Keyword" echo"@100c600 PHP.Number" 1"@100c600 PHP.End" ?>"@100c600 JSCommentClose" */"@c600 JSVarName" y"@c600 XML.TagBracket"</"@c600 XML.CloseName"script" XML.Close2">")~"},
        {L"<script><?php if ($a) { ?>a();<?php } ?></script>",
         R"~(XML.Tag1"<"@c600 XML.TagName"script"@c600 XML.Tag2">"@c600 XML.Script1">" PHP.Begin"<?php"@100c600 PHP.Keyword" if"@100c600 PHP.Open" ("@100c600 PHP.Dollar"$"@100c600 PHP.VarName"a"@100c600 PHP.Close")"@100c600 PHP.Open" {"@100c600 PHP.End" ?>"@100c600 JSFuncCall"a"@c600 JSOpenBracket"("@c600 JSCloseBracket")"@c600 JSSemicolon";"@c600 PHP.Begin"<?php"@100c600 PHP.Close" }"@100c600 PHP.End" ?>"@100c600 XML.TagBracket"</"@c600 XML.CloseName"script" XML.Close2">")~"},
        // Script in a value.
        {L"<a href=\"javascript:go('<?= $id ?>')\">",
         R"~(XML.Tag1"<"@c600 XML.TagName"a"@c600 XML.AttrName" href"@c600 XML.AttrEq"="@c600 XML.InlineOpen""javascript:"@cb02 JSFuncCall"go"@cb02 JSOpenBracket"("@cb02 JSStringOpen"'"@cb02 PHP.Begin"<?="@100cb02 PHP.Dollar" $"@100cb02 PHP.VarName"id"@100cb02 PHP.End" ?>"@100cb02 JSStringClose"'"@cb02 JSCloseBracket")"@cb02 XML.InlineClose"""@cb02 XML.Tag2">"@c600)~"},
        // Style: in comments and strings.
        {L"<style>/* <?php echo 1 ?> */ p{}</style>",
         R"~(XML.Tag1"<"@c600 XML.TagName"style"@c600 XML.Tag2">"@c600 XML.Style1">" Comment1"/"@c600 Comment2"*"@c600 PHP.Begin" <?php"@100c600 PHP.Keyword" echo"@100c600 PHP.Number" 1"@100c600 PHP.End" ?>"@100c600 Comment3" */"@c600 ElementName1" p"@c600 B.OpenBracket"{"@c600 B.CloseBracket"}"@c600 XML.TagBracket"</"@9400 XML.CloseName"style" XML.Close2">")~"},
        {L"<style>p{background:url('<?= $u ?>')}</style>",
         R"~(XML.Tag1"<"@c600 XML.TagName"style"@c600 XML.Tag2">"@c600 XML.Style1">" ElementName1"p"@c600 B.OpenBracket"{"@c600 ParamName"background"@c600 C.Base4":"@c600 ParamValue"url('"@c600 PHP.Begin"<?="@100c600 PHP.Dollar" $"@100c600 PHP.VarName"u"@100c600 PHP.End" ?>"@100c600 ParamValue"')"@c600 B.CloseBracket"}"@c600 XML.TagBracket"</"@9400 XML.CloseName"style" XML.Close2">")~"},
        // Values of the tags other machines read.
        {L"<script src=\"<?= $src ?>\"></script>",
         R"~(XML.Tag1"<"@c600 XML.TagName"script"@c600 XML.AttrName" src"@c600 XML.AttrEq"="@c600 XML.Val1"""@c600 PHP.Begin"<?="@c60d PHP.Dollar" $"@c60d PHP.VarName"src"@c60d PHP.End" ?>"@c60d XML.Val2"""@c60d XML.Tag2">"@c60d XML.Script1">" XML.TagBracket"</"@c60d XML.CloseName"script" XML.Close2">")~"},
        {L"<link href=<?= $h ?>>",
         R"~(XML.Tag1"<"@c600 XML.TagName"link"@c600 XML.AttrName" href"@c600 XML.AttrEq"="@c600 PHP.Begin"<?="@100c600 PHP.Dollar" $"@100c600 PHP.VarName"h"@100c600 PHP.End" ?>"@100c600 XML.Tag2">"@c600)~"},
        // Comments and CDATA, at their start and inside; the comment ends at "-->".
        {L"<!-- wp:search {\"label\":\"<?php echo $l; ?>\"} -->",
         R"~(XML.Cmt1"<!--"@c600 XML.Cmt3" wp:search {"label":""@c600 PHP.Begin"<?php"@100c600 PHP.Keyword" echo"@100c600 PHP.Dollar" $"@100c600 PHP.VarName"l"@100c600 PHP.Semicolon";"@100c600 PHP.End" ?>"@100c600 XML.Cmt3""}"@c600 XML.Cmt2" -->"@c600)~"},
        {L"<!--<?php echo 1 ?>-->",
         R"~(XML.Cmt1"<!--"@c600 PHP.Begin"<?php"@100c600 PHP.Keyword" echo"@100c600 PHP.Number" 1"@100c600 PHP.End" ?>"@100c600 XML.Cmt2"-->"@c600)~"},
        {L"<![CDATA[ a <?php echo 1 ?> b ]]>",
         R"~(XML.CData1"<![CDATA["@c600 XML.CData3" a"@c600 PHP.Begin" <?php"@100c600 PHP.Keyword" echo"@100c600 PHP.Number" 1"@100c600 PHP.End" ?>"@100c600 XML.CData3" b"@c600 XML.CData2" ]]>"@c600)~"},
        // "<" without "?" is the language's own.
        {L"<script>if (a < b) x = '<b>';</script>",
         R"~(XML.Tag1"<"@c600 XML.TagName"script"@c600 XML.Tag2">"@c600 XML.Script1">" JSKeyword"if"@c600 JSOpenBracket" ("@c600 JSVarName"a"@c600 JSBase" <"@c600 JSVarName" b"@c600 JSCloseBracket")"@c600 JSVarName" x"@c600 JSAssign" ="@c600 JSStringOpen" '"@c600 JSString"<b>"@c600 JSStringClose"'"@c600 JSSemicolon";"@c600 XML.TagBracket"</"@c600 XML.CloseName"script" XML.Close2">")~"},
    });
}

// PHP 8 reads "#[" as the start of an attribute: code up to its "]", on a line
// of its own or before the declaration; "#" alone still begins a comment.
TEST(PhpFixesTest, Php8Attributes)
{
    CheckDumps<CXmlPhpStatesSystem>({
        {L"<?php\n#[AllowDynamicProperties]\nclass A {}",
         R"~(PHP.Begin"<?php"@c600 PHP.Base"\n"@c600 PHP.Open"#"@c600 PHP.Open"["@c600 PHP.Word"AllowDynamicProperties"@c600 PHP.Close"]"@c600 PHP.Base"\n"@c600 PHP.ClassKeyword"class"@c600 PHP.ClassName" A"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600)~"},
        {L"<?php #[\\ReturnTypeWillChange] public function f() {}",
         R"~(PHP.Begin"<?php"@c600 PHP.Open" #"@c600 PHP.Open"["@c600 PHP.Base"\"@c600 PHP.Word"ReturnTypeWillChange"@c600 PHP.Close"]"@c600 PHP.Keyword" public"@c600 PHP.FuncKeyword" function"@c600 PHP.FuncName" f"@c600 PHP.Open"("@c600 PHP.Close")"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600)~"},
        {L"<?php #[A([1, 2]), B] function g() {}",
         R"~(PHP.Begin"<?php"@c600 PHP.Open" #"@c600 PHP.Open"["@c600 PHP.FuncCall"A"@c600 PHP.Open"("@c600 PHP.Open"["@c600 PHP.Number"1"@c600 PHP.Comma","@c600 PHP.Number" 2"@c600 PHP.Close"]"@c600 PHP.Close")"@c600 PHP.Comma","@c600 PHP.Word" B"@c600 PHP.Close"]"@c600 PHP.FuncKeyword" function"@c600 PHP.FuncName" g"@c600 PHP.Open"("@c600 PHP.Close")"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600)~"},
        {L"<?php # [not] an attribute\n$x;",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" #"@c600 PHP.Comment3" [not] an attribute"@c600 PHP.Base"\n"@c600 PHP.Dollar"$"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php #x\n$y; #",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" #"@c600 PHP.Comment3"x"@c600 PHP.Base"\n"@c600 PHP.Dollar"$"@c600 PHP.VarName"y"@c600 PHP.Semicolon";"@c600 PHP.Comment1" #"@c600)~"},
    });
}

// Re-parsing after edits next to blocks inside other languages gives what a full
// parse gives: the block never becomes a place to resume, and the language it
// interrupted keeps its own context after it.
TEST(PhpFixesTest, EditsAroundBlocksInOtherLanguages)
{
    CheckEdits<CXmlPhpStatesSystem>({
        {L"<script>var u='<?php echo $u; ?>'; f();</script>", 24, 0, L"x"},
        {L"<script>var u='<?php echo $u; ?>'; f();</script>", 36, 0, L"'"},
        {L"<script>var u='<?php echo $u; ?>'; f();</script>", 33, 2, L""},
        {L"<!-- a <?php echo 1; ?> b --> <p>", 14, 0, L"x"},
        {L"<!-- a <?php echo 1; ?> b --> <p>", 26, 1, L""},
        {L"<![CDATA[ <?php echo 1; ?> ]]><p>", 17, 0, L"?>"},
        {L"<?php\n#[Attr]\nfunction f() {}", 7, 1, L""},
        {L"<?php\n#Attr]\nfunction f() {}", 7, 0, L"["},
    });
}

// A style sheet on its own: the base's context changes as constructs hand it
// back (a stray "<" gives it its own), which only the base's records carry; a
// re-parse resumes at one of them and gives every later record the context a
// full parse gives it.
TEST(PhpFixesTest, StandaloneSheetResumesWithTheBaseContext)
{
    CheckEdits<CCSSStatesSystem>({
        {L"<{0;/**/}", 4, 0, L"<"},
        {L"<{0;/**/}", 5, 0, L"<"},
        {L"a{}<b{ c: d; }\ne{ f: g; }", 10, 0, L"<"},
        {L"a{}<b{ c: d; }\ne{ f: g; }", 22, 0, L"x"},
        {L"a{ b: c; }\n</style>d{ e: f; }", 25, 0, L"x"},
    });
}

// Re-parse cases random edits of templates found: a block right after a bare "<"
// returns into the tag ("?>" typed after "$t" makes " class" a tag name, not
// text), and where a full parse has two text-coloured regions side by side
// (what follows a block that returned into a tag), a re-parse keeps them two.
TEST(ReparseFuzzCases, BlockRightAfterABareLt)
{
    const wchar_t* const szText = L"<<?= $t  class=\"x\">hi</x>";
    // "?>" typed at once and key by key, after "$t".
    const std::string sFull = CheckEdit<CXmlPhpStatesSystem>({szText, 7, 0, L"?>"});
    EXPECT_NE(sFull.find(R"~(PHP.End"?>"@100c600 XML.TagName"  class")~"), std::string::npos) << sFull;
    TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), szText);
    doc.parser.Parse(true);
    doc.Insert(7, L"?");
    doc.Insert(8, L">");
    EXPECT_EQ(Format(Regions(), doc.Text(), doc.Stored()), sFull);
    // Typing inside the block, and a line before it.
    for (const SEditCase& c : {SEditCase{L"<<?= $t ?>  class=\"x\">hi</x>", 6, 0, L"x"},
                               SEditCase{L"<p>\n<<?php echo $t; ?> id=\"c\">", 16, 0, L"x"},
                               SEditCase{L"<p>\n<<?php echo $t; ?> id=\"c\">", 3, 0, L"\n"}})
        CheckEdit<CXmlPhpStatesSystem>(c);
}

TEST(ReparseFuzzCases, AdjacentTextRegionsStaySplit)
{
    // The full parses these edits must give have text regions side by side.
    EXPECT_NE(Dump<CXmlPhpStatesSystem>(Regions(), L"<<?php echo $t; ?> id=\"c-<?php echo 1; ?>\">")
                  .find(R"~(XML.Text"="@c600 XML.Text""c-"@c600)~"),
              std::string::npos);
    EXPECT_NE(Dump<CXmlPhpStatesSystem>(Regions(), L"<style<?php echo $a; ?> }\n</style>")
                  .find(R"~(XML.Text" }"@c600 XML.Text"\n"@c600)~"),
              std::string::npos);
    CheckEdits<CXmlPhpStatesSystem>({
        {L"<<?php echo $t; ?> id=\"c-<?php echo 1; ?>\">", 12, 0, L"x"},
        {L"<<?php echo $t; ?> id=\"c-<?php echo 1; ?>\">", 25, 0, L"x"},
        {L"<<?php echo $t; ?> id=\"c-<?php echo 1; ?>\">", 22, 1, L""},
        {L"<<?php echo $t; ?> id=\"c-<?php echo 1; ?>\">", 33, 0, L"x"},
        {L"<style<?php echo $a; ?> }\n</style>", 13, 0, L"x"},
        {L"<style<?php echo $a; ?> }\n</style>", 24, 0, L"x"},
        // A deletion that joins two blocks into one that ends inside the tag.
        {L"<style<?php echo $a; ?> id=\"b\">\nbody { <?php echo f( $s ); ?> }\n</style>", 18, 7, L""},
        {L"<p class=\"a\" <?php if ( $x ) { ?>\n\n<div class=\"b\">", 28, 0, L"x"},
    });
}
