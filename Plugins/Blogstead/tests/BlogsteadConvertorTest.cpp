// What every theme preview converter reads of a call's arguments, and the registry that finds a
// converter by the name the theme parser found.

#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Blogstead::CBXFuncConvertor;

std::string Narrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

TEST(BlogsteadConvertorArgs, ValueOfEachArgumentText)
{
    const std::vector<std::pair<std::wstring, std::wstring>> aCases = {
        {L"'<h2>'", L"<h2>"},
        {L"\"Read more\"", L"Read more"},
        {L"  'a'\t", L"a"},
        {L"\"it's\"", L"it's"},
        {L"'a\\'b'", L"a\\'b"},
        {L"''", L""},
        {L"' ", L""},
        {L"x", L""},
        {L"5", L""},
        {L"42", L"42"},
        {L"$before", L"$before"},
        {L"MY_CONSTANT", L"MY_CONSTANT"},
        {L"'a' . 'b'", L"a' . 'b"},
        {L"'a, b'", L"a, b"},
        {L"__( 'Edit', 'theme' )", L"Edit"},
        {L"__(\"Posted in\", 'd')", L"Posted in"},
        {L"__('It\\'s', 'd')", L"It\\'s"},
        {L"__(MY_TEXT, 'd')", L"MY_TEXT"},
        {L"__( $label , 'd' )", L"$label "},
        {L"__('a, b', 'd')", L"a, b"},
        {L"__()", L""},
        {L"__('open", L"open"},
    };
    for (const auto& [sArgument, sValue] : aCases)
        EXPECT_EQ(CBXFuncConvertor::GetArgValue(sArgument), sValue) << Narrow(sArgument);
}

TEST(BlogsteadConvertorArgs, TrueValues)
{
    for (const wchar_t* sz : {L"true", L"TRUE", L"True", L" 1 ", L"\ttrue\n"})
        EXPECT_TRUE(CBXFuncConvertor::IsTrueValue(sz)) << Narrow(sz);
    for (const wchar_t* sz : {L"false", L"FALSE", L"0", L"", L"yes", L"'1'", L"'true'", L"truer", L"10"})
        EXPECT_FALSE(CBXFuncConvertor::IsTrueValue(sz)) << Narrow(sz);
}

TEST(BlogsteadConvertorArgs, SplittingAnArgumentList)
{
    const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> aCases = {
        {L"", {}},
        {L"'<h2>', '</h2>'", {L"'<h2>'", L"'</h2>'"}},
        {L"'a, b', \"c, d\"", {L"'a, b'", L"\"c, d\""}},
        {L"'it\\', s', 2", {L"'it\\', s'", L"2"}},
        {L"my_format('df', 2), array(1, 2), [3, 4], TRUE", {L"my_format('df', 2)", L"array(1, 2)", L"[3, 4]", L"TRUE"}},
        {L", 'x' ,", {L"'x'"}},
        {L"'a' /* , */, 'b' // c, d\n", {L"'a'", L"'b'"}},
        {L"__( 'Edit', 'theme' ), '<span>'", {L"__( 'Edit', 'theme' )", L"'<span>'"}},
        // An unclosed string takes the rest.
        {L"'open, x", {L"'open, x"}},
    };
    for (const auto& [sList, aArgs] : aCases)
        EXPECT_EQ(CBXFuncConvertor::SplitArguments(sList), aArgs) << Narrow(sList);
}

// A converter of the test's, answering the given names with its tag.
class CTagConvertor : public CBXFuncConvertor
{
public:
    CTagConvertor(std::vector<std::wstring> aNames, std::wstring sTag) : m_aNames(std::move(aNames)), m_sTag(std::move(sTag)) {}
    std::vector<std::wstring> GetFunctionNames() const override { return m_aNames; }
    std::wstring Convert(const Blogstead::SBXFuncCall& call) const override
    {
        return m_sTag + (call.m_args.empty() ? L"" : GetArgValue(call.m_args[0]));
    }

private:
    std::vector<std::wstring> m_aNames;
    std::wstring m_sTag;
};

TEST(BlogsteadConvertorRegistry, FindsEachRegisteredNameExactly)
{
    Blogstead::CBXConvertorsRegistry registry;
    auto pTime = std::make_shared<CTagConvertor>(std::vector<std::wstring>{L"the_time", L"the_modified_time", L"the_modified_time"}, L"T");
    auto pTitle = std::make_shared<CTagConvertor>(std::vector<std::wstring>{L"the_title"}, L"H");
    // A later converter naming a taken name does not take it over.
    auto pLate = std::make_shared<CTagConvertor>(std::vector<std::wstring>{L"the_title", L"the_date"}, L"L");
    registry.Register(pTime);
    registry.Register(pTitle);
    registry.Register(pLate);
    registry.Register(nullptr);
    EXPECT_EQ(registry.Size(), 4u) << "one entry per distinct name";
    EXPECT_EQ(registry.Find(L"the_time"), pTime);
    EXPECT_EQ(registry.Find(L"the_modified_time"), pTime);
    EXPECT_EQ(registry.Find(L"the_title"), pTitle);
    EXPECT_EQ(registry.Find(L"the_date"), pLate);
    for (const wchar_t* sz : {L"The_Title", L" the_title", L"the_title ", L"", L"the_content"})
        EXPECT_EQ(registry.Find(sz), nullptr) << Narrow(sz);
    Blogstead::SBXFuncCall call;
    call.m_sName = L"the_title";
    call.m_args = {L"'<h2>'"};
    EXPECT_EQ(registry.Find(call.m_sName)->Convert(call), L"H<h2>");
}

TEST(BlogsteadConvertorRegistry, TheListRegistersEveryConvertorItMakes)
{
    Blogstead::CBXConvertorsRegistry registry;
    Blogstead::RegisterAllConvertors(registry, {});
    std::size_t nNames = 0;
    for (const Blogstead::FMakeConvertor& fnMake : Blogstead::ConvertorMakers())
        for (const std::wstring& sName : fnMake({})->GetFunctionNames())
        {
            ++nNames;
            EXPECT_NE(registry.Find(sName), nullptr) << Narrow(sName);
        }
    EXPECT_LE(registry.Size(), nNames);
}

} // namespace
