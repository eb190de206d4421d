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

// A text, an edit of it (nErase characters at nAt deleted, then sInsert typed
// there) and what the edit must leave.
struct SEditCase
{
    const wchar_t* szText;
    std::size_t nAt;
    std::size_t nErase;
    const wchar_t* szInsert;
};

// After the edit the stored regions are those of a full parse of the new text;
// answers them.
template <class TSystem> std::string CheckEdit(const SEditCase& c)
{
    TStyleDocument<TSystem> doc(Regions(), c.szText);
    doc.parser.Parse(true);
    if (c.nErase)
        doc.Erase(c.nAt, c.nErase);
    if (*c.szInsert)
        doc.Insert(c.nAt, c.szInsert);
    TStyleDocument<TSystem> fresh(Regions(), doc.Text());
    fresh.parser.Parse(true);
    const std::string sFull = Format(Regions(), fresh.Text(), fresh.Stored());
    EXPECT_EQ(Format(Regions(), doc.Text(), doc.Stored()), sFull) << "text after the edit: " << Narrow(doc.Text());
    return sFull;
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
    // The full parse of the first: " />" closes the tag, after a block that is
    // not in text.
    EXPECT_EQ(Dump<CXmlPhpStatesSystem>(Regions(), L"<input disabled <?php f(); ?> />"),
              R"~(XML.Tag1"<"@c600 XML.TagName"input"@c600 XML.AttrName" disabled"@c600 PHP.Begin" <?php"@c601 PHP.FuncCall" f"@c601 PHP.Open"("@c601 PHP.Close")"@c601 PHP.Semicolon";"@c601 PHP.End" ?>"@c601 XML.Tag3" />"@c601)~");
}


// PHP runs before the page exists: a block is PHP wherever it stands, and "?>"
// goes back to what it interrupted (script code, a string, a comment, CDATA),
// whose colours go on after it.
TEST(PhpFixesTest, BlocksWhereverTheyStand)
{
    CheckDumps<CXmlPhpStatesSystem>({
        // Script: in a string, in code, in comments; the script goes on after "?>".
        {L"<script>var u='<?php echo $u; ?>';</script>", ""},
        {L"<script>var n = <?= $n ?>; f(n);</script>", ""},
        {L"<script>// <?php echo 1 ?>\nx();</script>", ""},
        {L"<script>/* <?php echo 1 ?> */ y</script>", ""},
        {L"<script><?php if ($a) { ?>a();<?php } ?></script>", ""},
        // Script in a value.
        {L"<a href=\"javascript:go('<?= $id ?>')\">", ""},
        // Style: in comments and strings.
        {L"<style>/* <?php echo 1 ?> */ p{}</style>", ""},
        {L"<style>p{background:url('<?= $u ?>')}</style>", ""},
        // Values of the tags other machines read.
        {L"<script src=\"<?= $src ?>\"></script>", ""},
        {L"<link href=<?= $h ?>>", ""},
        // Comments and CDATA, at their start and inside; the comment ends at "-->".
        {L"<!-- wp:search {\"label\":\"<?php echo $l; ?>\"} -->", ""},
        {L"<!--<?php echo 1 ?>-->", ""},
        {L"<![CDATA[ a <?php echo 1 ?> b ]]>", ""},
        // "<" without "?" is the language's own.
        {L"<script>if (a < b) x = '<b>';</script>", ""},
    });
}

// PHP 8 reads "#[" as the start of an attribute: code up to its "]", on a line
// of its own or before the declaration; "#" alone still begins a comment.
TEST(PhpFixesTest, Php8Attributes)
{
    CheckDumps<CXmlPhpStatesSystem>({
        {L"<?php\n#[AllowDynamicProperties]\nclass A {}", ""},
        {L"<?php #[\\ReturnTypeWillChange] public function f() {}", ""},
        {L"<?php #[A([1, 2]), B] function g() {}", ""},
        {L"<?php # [not] an attribute\n$x;", ""},
        {L"<?php #x\n$y; #", ""},
    });
}

// Re-parsing after edits next to blocks inside other languages gives what a full
// parse gives: the block never becomes a place to resume, and the language it
// interrupted keeps its own context after it.
TEST(PhpFixesTest, EditsAroundBlocksInOtherLanguages)
{
    const SEditCase aCases[] = {
        {L"<script>var u='<?php echo $u; ?>'; f();</script>", 24, 0, L"x"},
        {L"<script>var u='<?php echo $u; ?>'; f();</script>", 36, 0, L"'"},
        {L"<script>var u='<?php echo $u; ?>'; f();</script>", 33, 2, L""},
        {L"<!-- a <?php echo 1; ?> b --> <p>", 14, 0, L"x"},
        {L"<!-- a <?php echo 1; ?> b --> <p>", 26, 1, L""},
        {L"<![CDATA[ <?php echo 1; ?> ]]><p>", 17, 0, L"?>"},
        {L"<?php\n#[Attr]\nfunction f() {}", 7, 1, L""},
        {L"<?php\n#Attr]\nfunction f() {}", 7, 0, L"["},
    };
    for (const SEditCase& c : aCases)
        CheckEdit<CXmlPhpStatesSystem>(c);
}
