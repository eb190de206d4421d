// A pane's navigator: which navigations reach the highlighter manager, the last node kept apart
// from hovers, the stopped state, and the frame-wide guard that ends a navigation started while
// another is being delivered.

#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/CodeCSSNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace QM::PagePeek;

// Sees every navigation its navigator delivers.
struct SWatch : IContentNavigatorHandler
{
    std::vector<std::wstring> aSeen;
    std::function<void()> onNavigate;
    bool IsEnabled() override { return true; }
    void Navigate(std::shared_ptr<IContentNode>, std::wstring sReason) override
    {
        aSeen.push_back(sReason);
        if (onNavigate)
            onNavigate();
    }
};

struct SNavigators
{
    CNodeBindStorage binds;
    CHighLighterManager highlighters{&binds};
    CNavigatorCollection collection;
    CContentNavigator code{&collection, &highlighters, nullptr};
    CContentNavigator page{&collection, &highlighters, nullptr};
    SWatch watchCode, watchPage;
    std::shared_ptr<IContentNode> a = std::make_shared<CDynCSSCodeContentNode>(0);
    std::shared_ptr<IContentNode> b = std::make_shared<CDynCSSCodeContentNode>(0);

    SNavigators()
    {
        for (auto [pNavigator, pWatch] : {std::pair{&code, &watchCode}, std::pair{&page, &watchPage}})
        {
            pNavigator->Init();
            pNavigator->GetHandlerStorage()->AddHandlerTo(
                pWatch, pNavigator->GetHandlerStorage()->GetBroadcastHandlers());
            collection.AddNavigator(pNavigator);
        }
    }
};

TEST(ContentNavigator, ANodeIsNavigatedOnceAHoverIsNotRememberedAndAStoppedNavigatorFollowsOnlyPostFill)
{
    SNavigators n;
    // Stopped at first: only "PostFill" goes through.
    n.code.Navigate(n.a, L"ChangeCaret");
    n.code.Navigate(n.a, L"PostFill");
    EXPECT_EQ(n.watchCode.aSeen, std::vector<std::wstring>{L"PostFill"});

    n.collection.StartAll();
    n.watchCode.aSeen.clear();
    const struct
    {
        std::shared_ptr<IContentNode> pNode;
        const wchar_t* pszReason;
        bool bDelivered;
    } aSteps[] = {
        {n.b, L"ChangeCaret", true}, {n.b, L"ChangeCaret", false}, {n.a, L"onmouseover", true},
        {n.a, L"onmouseover", true}, {n.a, L"onmouseclick", true}, {n.a, L"onmouseclick", false},
        {n.a, L"PostFill", true},
    };
    std::vector<std::wstring> aExpected;
    for (const auto& s : aSteps)
    {
        n.code.Navigate(s.pNode, s.pszReason);
        if (s.bDelivered)
            aExpected.push_back(s.pszReason);
    }
    EXPECT_EQ(n.watchCode.aSeen, aExpected);
    // Forgotten, the last node goes through again.
    n.collection.ForgetAll();
    n.code.Navigate(n.a, L"onmouseclick");
    EXPECT_EQ(n.watchCode.aSeen.size(), aExpected.size() + 1);
    n.collection.StopAll();
    n.code.Navigate(n.b, L"onmouseclick");
    EXPECT_EQ(n.watchCode.aSeen.size(), aExpected.size() + 1);
    EXPECT_THROW(n.code.DoNavigate(nullptr, L"x"), QM::Base::CCriticalError);
}

TEST(ContentNavigator, ANavigationStartedWhileAnotherIsDeliveredEndsAtTheGuardWhichIsClearedAfter)
{
    SNavigators n;
    n.collection.StartAll();
    // The page's navigation moves the source caret, whose navigator tries to navigate back.
    n.watchPage.onNavigate = [&]
    {
        EXPECT_EQ(n.collection.GetInProgress(), &n.page);
        n.code.Navigate(n.b, L"ChangeCaret");
    };
    n.page.Navigate(n.a, L"onmouseclick");
    EXPECT_EQ(n.watchPage.aSeen.size(), 1u);
    EXPECT_TRUE(n.watchCode.aSeen.empty());
    EXPECT_EQ(n.collection.GetInProgress(), nullptr);

    // A delivery that fails clears the guard too.
    n.watchPage.onNavigate = [] { throw QM::Base::CCriticalError(std::string("x"), 1, "test"); };
    EXPECT_THROW(n.page.Navigate(n.b, L"onmouseclick"), QM::Base::CCriticalError);
    EXPECT_EQ(n.collection.GetInProgress(), nullptr);
    n.code.Navigate(n.b, L"ChangeCaret");
    EXPECT_EQ(n.watchCode.aSeen.size(), 1u);
}

} // namespace
