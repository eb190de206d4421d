// The property tests of the code formatter with the values of each standard the program ships
// (its built-in list, read by the standards store as the settings page reads it): every WordPress
// PHP file keeps its tokens to php-cli's tokenizer and formats to a fixed point, the PHP pass's
// headers and alignment included. The defaults and every option on are FormatProperties' own
// passes over the same files: a standard that holds the defaults is not formatted again here; nor
// is "WordPress", whose pass over every WordPress file is FormatStyle's, which checks those
// files' tokens too (one pass over all of WordPress for both, rather than two).

#include "tests/integration/synx/cf/FormatPropertiesSupport.h"

#include "Synx/Components/Cf/CFOptionTable.h"
#include "Synx/Components/Cf/CodeFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using QM::SyntaxParser::kFormatPhp;

class FormatStandardProperties : public CfTest::CFormatPropertiesFixture
{
protected:
    void CheckWordPress()
    {
        const fs::path folder = QM::SyntaxParser::Testing::WordPressFolder();
        const std::vector<fs::path> aFiles = QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"});
        ASSERT_GT(aFiles.size(), 100u);
        ExpectNoDifferences(TokenDifferences(FormatAll(aFiles, kFormatPhp)));
    }
};

} // namespace

TEST_F(FormatStandardProperties, EveryShippedStandardKeepsTheTokensOfEveryWordPressPhpFile)
{
    QM_NEED_WORDPRESS(folder);
    const auto aStandards = ShippedStandards();
    // The list names "Default" and "PSR-12" at least.
    ASSERT_GE(aStandards.size(), 2u);
    QM::SyntaxParser::CFValues defaults;
    for (const QM::SyntaxParser::SCFOption& option : QM::SyntaxParser::g_aCFOptions)
        defaults[option.m_szKey] = std::to_wstring(option.m_nDefault);
    int nFormatted = 0;
    bool bWordPress = false;
    for (const auto& [sName, values] : aStandards)
    {
        SCOPED_TRACE(Win::ToUtf8(sName));
        ASSERT_FALSE(values.empty());
        if (values == defaults)
            continue;
        if (sName == L"WordPress")
        {
            bWordPress = true;
            continue;
        }
        Apply(values);
        CheckWordPress();
        ++nFormatted;
    }
    // PSR-12 differs from the defaults; WordPress is in the list, checked by FormatStyle.
    EXPECT_GE(nFormatted, 1);
    EXPECT_TRUE(bWordPress) << "the list has no standard named WordPress";
}
