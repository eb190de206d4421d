// The highlighter manager's dispatch without a bind.

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/PaneHighLighters.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/CodeCSSNodes.h"

#include <gtest/gtest.h>

namespace
{

using namespace QM::PagePeek;

TEST(PageHighLight, ANullHighLighterIsRefusedAndANodeWithoutABindShowsNothing)
{
    CNodeBindStorage binds;
    CHighLighterManager manager(&binds);
    EXPECT_THROW(manager.AddHighLighter(nullptr), QM::Base::CCriticalError);
    CStaticCodeContentHighLighter highlighter(&binds);
    highlighter.Init();
    EXPECT_EQ(highlighter.GetKind(), 1);
    manager.AddHighLighter(&highlighter);
    int nSelected = 0;
    binds.ConnectSelected([&](CNodeBindStorage::BindPtr, std::wstring) { ++nSelected; });
    auto pNode = std::make_shared<CStaticCSSCodeNode>(0);
    // No map for the content, then a map without the node: both end quietly.
    EXPECT_NO_THROW(manager.HighLight(pNode, nullptr, L"onmouseclick"));
    binds.GetOrCreateBindMap(nullptr);
    EXPECT_NO_THROW(manager.HighLight(pNode, nullptr, L"onmouseclick"));
    EXPECT_EQ(nSelected, 0);
    EXPECT_FALSE(manager.IsBusy());
}

} // namespace
