#include "Win/Gui/Clipboard.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Win;

TEST(ClipboardTest, TextRoundTripsEveryCharacter)
{
    const std::wstring sText = L"a\U0001D11Eb \u00FC\u4E2D \U0001F600\r\nline\ttab\u00A0end";
    ASSERT_TRUE(SetClipboardText(sText));
    EXPECT_TRUE(IsClipboardTextAvailable());
    EXPECT_EQ(GetClipboardText(), std::optional<std::wstring>(sText));

    ASSERT_TRUE(SetClipboardText(L""));
    EXPECT_EQ(GetClipboardText(), std::optional<std::wstring>(L""));
}

TEST(ClipboardTest, PrivateFormatsTravelWithTheTextOrAlone)
{
    const std::string block("\x01\x00\xFFmark", 7);
    const std::string sMime = "application/x-quillmere-block";
    ASSERT_TRUE(SetClipboardText(L"copied", {{sMime, block}}));
    EXPECT_EQ(GetClipboardText(), std::optional<std::wstring>(L"copied"));
    EXPECT_TRUE(IsClipboardFormatAvailable(sMime));
    EXPECT_EQ(GetClipboardData(sMime), std::optional<std::string>(block));

    // Someone else's text replaces the mark with it.
    ASSERT_TRUE(SetClipboardText(L"other"));
    EXPECT_FALSE(IsClipboardFormatAvailable(sMime));
    EXPECT_FALSE(GetClipboardData(sMime).has_value());

    ASSERT_TRUE(SetClipboardData(sMime, block));
    EXPECT_EQ(GetClipboardData(sMime), std::optional<std::string>(block));
    EXPECT_FALSE(IsClipboardTextAvailable());
    EXPECT_FALSE(GetClipboardText().has_value());
    EXPECT_FALSE(SetClipboardData("", block));

    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(sMime));
    EXPECT_FALSE(IsClipboardTextAvailable());
}

TEST(ClipboardTest, OtherThreadsGetNoClipboard)
{
    ASSERT_TRUE(SetClipboardText(L"ui thread"));
    bool bSet = true;
    bool bHasText = true;
    std::thread worker(
        [&]
        {
            bSet = SetClipboardText(L"worker");
            bHasText = GetClipboardText().has_value() || IsClipboardTextAvailable();
        });
    worker.join();
    EXPECT_FALSE(bSet);
    EXPECT_FALSE(bHasText);
    EXPECT_EQ(GetClipboardText(), std::optional<std::wstring>(L"ui thread"));
}
