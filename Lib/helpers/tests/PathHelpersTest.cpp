#include "Lib/helpers/PathHelpers.h"

#include "Interface/Base/Exception.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <climits>
#include <string>

namespace
{

TEST(PathHelpers, WideToIntReadsAsTheStoredNumbersWereWritten)
{
    const std::pair<const wchar_t*, int> cases[] = {
        {L"42", 42},
        {L"  \t-17x", -17},
        {L"+8:9", 8},
        {L"", 0},
        {L"abc", 0},
        {L"- 5", 0},
        {L"2147483647", INT_MAX},
        {L"99999999999", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"-99999999999", INT_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(WideToInt(text), value) << Win::ToUtf8(text);
}

TEST(PathHelpers, FolderEndsGetOneSeparatorAndDoubledSlashesCollapse)
{
    EXPECT_EQ(EnsureTrailingSlash(L"/data"), L"/data/");
    EXPECT_EQ(EnsureTrailingSlash(L"/data/"), L"/data/");
    EXPECT_EQ(EnsureTrailingSlash(L"C:\\data\\"), L"C:\\data\\");
    EXPECT_EQ(EnsureTrailingSlash(L""), L"/");
    EXPECT_EQ(CollapseDoubledSlashes(L"/a//b///c/"), L"/a/b/c/");
    EXPECT_EQ(CollapseDoubledSlashes(L"a/b"), L"a/b");
}

TEST(PathHelpers, HexDigitValueAnswersMinusOneOrRaisesForOtherCharacters)
{
    const std::pair<wchar_t, int> cases[] = {{L'0', 0},  {L'9', 9},  {L'a', 10},     {L'F', 15},
                                             {L'g', -1}, {L'/', -1}, {L'\x0660', -1}};
    for (const auto& [ch, value] : cases)
    {
        EXPECT_EQ(HexDigitValue(ch), value) << int(ch);
        if (value < 0)
            EXPECT_THROW(RequireHexDigitValue(ch), QM::Base::CWorkError) << int(ch);
        else
            EXPECT_EQ(RequireHexDigitValue(ch), value);
    }
}

TEST(PathHelpers, StripFileName)
{
    struct SCase
    {
        const wchar_t* path;
        bool keep;
        bool result;
        const wchar_t* after;
    };
    const SCase cases[] = {
        {L"C:\\a\\b.txt", false, true, L"C:\\a"},
        {L"C:\\a\\b.txt", true, true, L"C:\\a/"},
        {L"C:/a/b.txt", true, true, L"C:/a/"},
        {L"/usr/bin/quillmere", false, true, L"/usr/bin"},
        {L"/usr/bin/quillmere", true, true, L"/usr/bin/"},
        // The later of the two kinds of separator counts.
        {L"a/b\\c.txt", false, true, L"a/b"},
        {L"a\\b/c.txt", false, true, L"a\\b"},
        // A trailing separator: the file name is empty, the folder stays.
        {L"a/b/", false, true, L"a/b"},
        {L"a//b", false, true, L"a/"},
        // No separator, or only the first character: nothing changes.
        {L"b.txt", true, false, L"b.txt"},
        {L"\\b.txt", true, false, L"\\b.txt"},
        {L"/b.txt", false, false, L"/b.txt"},
        {L"/", true, false, L"/"},
        {L"", true, false, L""},
        {L"\u043f\u0430\u043f\u043a\u0430/\u0444\u0430\u0439\u043b", true, true,
         L"\u043f\u0430\u043f\u043a\u0430/"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.path) + (c.keep ? " (keep)" : ""));
        std::wstring path = c.path;
        EXPECT_EQ(StripFileName(path, c.keep), c.result);
        EXPECT_EQ(path, c.after);
    }
}

TEST(PathHelpers, WideToMultiByte)
{
    struct SCase
    {
        std::wstring text;
        int codePage;
        int length;
        std::string expected;
    };
    const SCase cases[] = {
        {L"plain", 0, -1, "plain"},
        {L"\u00e9t\u00e9 \u4e16", 65001, -1, "\xc3\xa9t\xc3\xa9 \xe4\xb8\x96"},
        {L"\u00e9t\u00e9", 1252, -1, "\xe9t\xe9"},
        // A character the page lacks becomes the default character.
        {L"a\u4e16b", 1252, -1, "a?b"},
        {L"\u0416", 1251, -1, "\xc6"},
        // A length takes that many characters; -1 stops at the first NUL.
        {L"abcdef", 0, 3, "abc"},
        {L"abcdef", 0, 0, ""},
        {L"abcdef", 0, 100, "abcdef"},
        {std::wstring(L"ab\0cd", 5), 0, -1, "ab"},
        // With a length the NUL is converted, and the result ends there.
        {std::wstring(L"ab\0cd", 5), 0, 5, "ab"},
        // A code page nobody can convert gives nothing.
        {L"abc", 12345, -1, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.text) + " cp " + std::to_string(c.codePage) + " len " +
                     std::to_string(c.length));
        EXPECT_EQ(WideToMultiByte(c.text, c.codePage, c.length), c.expected);
    }
}

class CreateFolderPathTest : public ::testing::Test
{
protected:
    QM::Testing::CTempFolder m_temp{"qm-helpers"};
    std::wstring m_sDir = m_temp.W();
};

TEST_F(CreateFolderPathTest, CreatesEveryLevel)
{
    struct SCase
    {
        const wchar_t* relative; // below the test's folder
        const wchar_t* deepest;  // the folder that must exist afterwards
    };
    const SCase cases[] = {
        {L"/x/y/z/", L"/x/y/z"},
        {L"\\b1\\b2\\b3\\\\", L"/b1/b2/b3"},
        {L"/m1\\m2/m3", L"/m1/m2/m3"},
        {L"//d1//d2", L"/d1/d2"},
        {L"/\u0434\u0430\u043d\u043d\u044b\u0435/\u8a2d\u5b9a",
         L"/\u0434\u0430\u043d\u043d\u044b\u0435/\u8a2d\u5b9a"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.relative));
        const std::wstring path = m_sDir + c.relative;
        EXPECT_TRUE(CreateFolderPath(path));
        EXPECT_TRUE(Win::IsDirectory(m_sDir + c.deepest));
        // Again: everything exists already, which is success too.
        EXPECT_TRUE(CreateFolderPath(path));
    }
    EXPECT_TRUE(Win::IsDirectory(m_sDir + L"/x"));
    EXPECT_TRUE(Win::IsDirectory(m_sDir + L"/x/y"));
    EXPECT_TRUE(CreateFolderPath(L"/"));
}

TEST_F(CreateFolderPathTest, Failures)
{
    Win::WriteFileAtomic(m_sDir + L"/file", "x");
    // A file stands where a folder should be: at the end, or on the way.
    EXPECT_FALSE(CreateFolderPath(m_sDir + L"/file"));
    EXPECT_FALSE(CreateFolderPath(m_sDir + L"/file/sub"));
    EXPECT_TRUE(Win::IsFile(m_sDir + L"/file"));
    EXPECT_FALSE(CreateFolderPath(L""));
}

TEST(PathHelpers, GetModuleFolder)
{
    const std::wstring folder = GetModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_EQ(folder, Win::GetProgramFolder() + L"/");
    EXPECT_TRUE(Win::IsDirectory(folder));
}

} // namespace
