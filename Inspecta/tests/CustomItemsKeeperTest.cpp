// The keeper of the HTML names plug-ins add: lower-cased by the Unicode case data whatever the
// locale, one entry per name, the count of what was given, and lookups on check threads while
// the user-interface thread adds.
#include "Inspecta/Components/HtmlCustomItemsKeeper.h"

#include "Win/CodePage.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <string>
#include <vector>

using QM::Inspecta::CHtmlCustomItemsKeeper;
using VS = std::vector<std::wstring>;

TEST(CustomItemsKeeperTest, NamesAreKeptLowerCasedOnceAndTheCountIsWhatWasGiven)
{
    CHtmlCustomItemsKeeper keeper;
    EXPECT_EQ(keeper.AddCustomTags({L"MyTag"}), 1);
    EXPECT_EQ(keeper.AddCustomTags({L"MYTAG", L"mytag"}), 2)
        << "the count of the names given, not of the new ones";
    EXPECT_EQ(keeper.GetCustomTags(), VS{L"mytag"});
    for (const wchar_t* pszAsked : {L"mytag", L"MyTag", L"MYTAG"})
        EXPECT_TRUE(keeper.IsCustomTag(pszAsked)) << Win::ToUtf8(pszAsked);
    // Tags and attributes are two sets.
    EXPECT_FALSE(keeper.IsCustomAttribute(L"mytag"));
    EXPECT_EQ(keeper.AddCustomAttributes({}), 0);
    EXPECT_TRUE(keeper.GetCustomAttributes().empty());
    EXPECT_EQ(keeper.AddCustomAttributes({L"Ng-Model", L"ÄÖ-Attr"}), 2);
    EXPECT_EQ(keeper.GetCustomAttributes(), (VS{L"ng-model", L"äö-attr"}));
    EXPECT_TRUE(keeper.IsCustomAttribute(L"NG-MODEL"));
    EXPECT_FALSE(keeper.IsCustomAttribute(L"ng-mode"));
    keeper.Clear();
    EXPECT_FALSE(keeper.IsCustomTag(L"mytag"));
}

TEST(CustomItemsKeeperTest, DottedAndDotlessIDoNotDependOnTheLocale)
{
    // A Turkish C library locale lower-cases "I" to dotless "ı" in towlower; the keeper must not
    // (where the machine has no Turkish locale the plain one is checked).
    const std::string sBefore = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "tr_TR.UTF-8");
    CHtmlCustomItemsKeeper keeper;
    keeper.AddCustomTags({L"INPUT-X"});
    EXPECT_TRUE(keeper.IsCustomTag(L"input-x"));
    EXPECT_EQ(keeper.GetCustomTags(), VS{L"input-x"});
    std::setlocale(LC_CTYPE, sBefore.c_str());
}

// Plug-ins add on one thread while check threads look up: no lookup may see a set half-changed
// (the tree of a std::set is rebuilt by each insertion). Under ThreadSanitizer any unguarded
// access is reported; in every build a name once added is never missed afterwards.
TEST(CustomItemsKeeperTest, LookupsOnOtherThreadsWhileNamesAreAdded)
{
    CHtmlCustomItemsKeeper keeper;
    constexpr int kNames = 2000;
    std::atomic<int> nAdded{0};
    std::atomic<bool> bMissed{false};
    std::atomic<bool> bDone{false};
    auto reader = [&](const Win::CStopFlag&)
    {
        while (!bDone)
        {
            const int n = nAdded.load();
            if (n > 0 && !keeper.IsCustomTag(L"Tag" + std::to_wstring(n - 1)))
                bMissed = true;
            keeper.IsCustomAttribute(L"attr" + std::to_wstring(n));
        }
        return 0u;
    };
    Win::CThread first(reader);
    Win::CThread second(reader);
    first.Resume();
    second.Resume();
    for (int i = 0; i < kNames; ++i)
    {
        keeper.AddCustomTags({L"TAG" + std::to_wstring(i)});
        keeper.AddCustomAttributes({L"Attr" + std::to_wstring(i)});
        nAdded = i + 1;
    }
    bDone = true;
    first.Join(Win::INFINITE);
    second.Join(Win::INFINITE);
    EXPECT_FALSE(bMissed) << "a lookup missed a name added before it";
    EXPECT_EQ(keeper.GetCustomTags().size(), std::size_t(kNames));
}
