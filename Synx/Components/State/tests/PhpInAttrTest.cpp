// PHP blocks inside attribute values of a PHP document: PHP runs before the page exists, so a
// block is PHP in every attribute form (a style attribute's CSS, at its start, inside a property
// value, between declarations and in a property name; title and onclick; double, single and no
// quotes), and what the block interrupted goes on after "?>". Re-parsing after edits in and
// around the blocks gives what a full parse gives.

#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

// The label of the region each character of the text lies in ("" where none does).
std::vector<std::string> LabelPerChar(const std::wstring& sText)
{
    static const auto labels = StyleLabels(Regions());
    TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), sText);
    doc.parser.Parse(true);
    std::vector<std::size_t> aLineStarts{0};
    for (std::size_t i = 0; i < sText.size(); ++i)
        if (sText[i] == L'\n')
            aLineStarts.push_back(i + 1);
    const auto offsetOf = [&](const QM::Base::CTextPoint& pt)
    { return std::min(aLineStarts[std::size_t(pt.y)] + std::size_t(pt.x), sText.size()); };
    std::vector<std::string> aLabels(sText.size());
    for (const SRegionSeen& seen : doc.Stored())
    {
        const auto it = labels.find(seen.pRegion);
        for (std::size_t i = offsetOf(seen.ptStart); i < offsetOf(seen.ptEnd); ++i)
            aLabels[i] = it == labels.end() ? "?" : it->second;
    }
    return aLabels;
}

struct SAttrCase
{
    const char* szForm;
    const wchar_t* szText;
    const char* szAfter; // the label of the first character after the block's "?>"
};

// Every attribute form a template puts a block in; the block is "<?php echo $c; ?>" each time.
const SAttrCase kForms[] = {
    {"style, inside a property value", L"<td style=\"background-color: <?php echo $c; ?>\">x</td>", "B.Base3"},
    {"style, a value going on after the block", L"<span style=\"width: <?php echo $c; ?>px;\"></span>",
     "ParamValue"},
    {"style, single-quoted", L"<td style='color: <?php echo $c; ?>; top: 1px'>x</td>", "C.Base5"},
    {"style, the whole value", L"<div style=\"<?php echo $c; ?>\">", "B.Base3"},
    {"style, between declarations", L"<div style=\"a: b; <?php echo $c; ?> c: d\">", "ParamName"},
    {"style, in a property name", L"<div style=\"margin-<?php echo $c; ?>: 0\">", "C.Base4"},
    {"style, unquoted", L"<td style=<?php echo $c; ?>>x</td>", "XML.Tag2"},
    {"title", L"<a title=\"<?php echo $c; ?>\">x</a>", "XML.Val2"},
    {"title, single-quoted", L"<a title='on <?php echo $c; ?> off'>x</a>", "XML.Val3"},
    {"onclick", L"<a onclick=\"f(<?php echo $c; ?>)\">x</a>", "XML.Val3"},
    {"class, unquoted", L"<td class=<?php echo $c; ?>>x</td>", "XML.Tag2"},
};

} // namespace

TEST(PhpInAttr, BlocksLexAsPhpInEveryAttributeForm)
{
    for (const SAttrCase& c : kForms)
    {
        SCOPED_TRACE(c.szForm);
        const std::wstring sText = c.szText;
        const std::vector<std::string> aLabels = LabelPerChar(sText);
        const std::size_t nOpen = sText.find(L"<?php"), nClose = sText.find(L"?>") + 2;
        for (std::size_t i = nOpen; i < nClose; ++i)
            EXPECT_TRUE(aLabels[i].starts_with("PHP.")) << "'" << Narrow(sText.substr(i, 1)) << "' at " << i
                                                        << " is " << aLabels[i] << " in "
                                                        << Dump<CXmlPhpStatesSystem>(Regions(), sText);
        ASSERT_LT(nClose, aLabels.size());
        // What the block interrupted goes on after it, in its own colours.
        const std::size_t nNext = sText.find_first_not_of(L" ", nClose);
        EXPECT_EQ(aLabels[nNext], c.szAfter) << Dump<CXmlPhpStatesSystem>(Regions(), sText);
        // And the tag closes as a tag.
        EXPECT_EQ(aLabels[sText.find(L'>', nClose)], "XML.Tag2") << Dump<CXmlPhpStatesSystem>(Regions(), sText);
    }
    // The line of WordPress's wp-admin/includes/misc.php, whole.
    EXPECT_EQ(
        Dump<CXmlPhpStatesSystem>(Regions(),
                                  L"<td style=\"background-color: <?php echo esc_attr( $html_color ); ?>\">&nbsp;</td>"),
        R"~(XML.Tag1"<"@c600 XML.TagName"td"@c600 XML.AttrName" style"@c600 XML.AttrEq"="@c600 B.Base2"""@c600 ParamName"background"@c600 ParamName"-color"@c600 C.Base4":"@c600 PHP.Begin" <?php"@100c600 PHP.Keyword" echo"@100c600 PHP.FuncCall" esc_attr"@100c600 PHP.Open"("@100c600 PHP.Dollar" $"@100c600 PHP.VarName"html_color"@100c600 PHP.Close" )"@100c600 PHP.Semicolon";"@100c600 PHP.End" ?>"@100c600 B.Base3""" XML.Tag2">"@c600 XML.Special"&nbsp;"@c600 XML.TagBracket"</"@c600 XML.CloseName"td"@c600 XML.Close2">"@c600)~");
}

// Typing in the block, before and after it, and taking the attribute's quote away: the regions
// a re-parse leaves are those of a full parse of the new text.
TEST(PhpInAttr, EditsInAndAroundTheBlocksReparseAsAFullParse)
{
    for (const SAttrCase& c : kForms)
    {
        SCOPED_TRACE(c.szForm);
        const std::wstring sText = c.szText;
        const std::size_t nOpen = sText.find(L"<?php"), nClose = sText.find(L"?>") + 2;
        const std::size_t nVar = sText.find(L"$c");
        const SEditCase aEdits[] = {
            {c.szText, nVar + 2, 0, L"olor"},     // typing in the block
            {c.szText, nVar, 2, L""},             // deleting in it
            {c.szText, nOpen, 0, L"x"},           // typing before it
            {c.szText, nClose, 0, L"y"},          // and after it
            {c.szText, nClose - 2, 2, L""},       // its "?>" taken away
            {c.szText, nOpen - 1, 1, L""},        // the character in front of it taken away
            {c.szText, sText.find(L'='), 1, L""}, // the attribute's "=" taken away
        };
        for (const SEditCase& e : aEdits)
            CheckEdit<CXmlPhpStatesSystem>(e);
    }
}
