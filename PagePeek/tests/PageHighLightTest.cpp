// Where the page's frame around a highlighted element goes: two pixels outside the element in
// page coordinates, a BODY's over the whole page, kept inside the page's scrollable extent and
// off its scroll bars; and the highlighter manager's dispatch without a bind.

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterManager.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/PaneHighLighters.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/CodeCSSNodes.h"

#include <gtest/gtest.h>

namespace
{

using namespace QM::PagePeek;

TEST(PageHighLight, TheFrameSitsOutsideTheElementInsideTheExtentAndOffTheScrollBars)
{
    const Win::RECT kBig{0, 0, 2000, 2000};
    const Win::RECT kView{0, 0, 2000, 2000};
    const struct
    {
        const char* szWhat;
        Win::RECT element;
        Win::POINT scroll;
        Win::RECT extent;
        Win::RECT client;
        bool bLoose;
        bool bBody;
        SHighLightFrame frame;
    } aCases[] = {
        {"an element on a scrolled page",
         {10, 20, 110, 70},
         {0, 100},
         kBig,
         kView,
         false,
         false,
         {6, 118, 102, 52, {10, 116}}},
        {"the transitional document type",
         {10, 20, 110, 70},
         {0, 100},
         kBig,
         kView,
         true,
         false,
         {6, 118, 99, 48, {10, 116}}},
        {"near the page's top left the frame starts at the extent",
         {1, 1, 11, 11},
         {0, 0},
         kBig,
         kView,
         false,
         false,
         {0, 0, 12, 12, {1, -3}}},
        {"past the extent's corner: 2 pixels before its end",
         {450, 450, 520, 520},
         {0, 0},
         {0, 0, 500, 500},
         {0, 0, 500, 500},
         false,
         false,
         {446, 448, 52, 50, {450, 446}}},
        {"with both scroll bars: 18 pixels before it",
         {450, 450, 520, 520},
         {0, 0},
         {0, 0, 500, 500},
         {0, 0, 400, 400},
         false,
         false,
         {446, 448, 36, 34, {450, 446}}},
        {"BODY covers the extent, off the vertical bar",
         {8, 8, 792, 300},
         {0, 0},
         {0, 0, 800, 1200},
         {0, 0, 800, 600},
         false,
         true,
         {0, 0, 782, 1198, {8, 4}}},
        {"BODY with a horizontal bar",
         {8, 8, 792, 300},
         {0, 0},
         {0, 0, 1200, 1200},
         {0, 0, 800, 600},
         false,
         true,
         {0, 0, 786, 1182, {8, 4}}},
        {"BODY on a page shorter than the view takes the view's height",
         {8, 8, 792, 100},
         {0, 0},
         {0, 0, 800, 300},
         {0, 0, 800, 600},
         false,
         true,
         {0, 0, 786, 598, {8, 4}}},
    };
    for (const auto& c : aCases)
    {
        const SHighLightFrame f =
            CHTMLDOMContentHighLighter::FrameOf(c.element, c.scroll, c.extent, c.client, c.bLoose, c.bBody);
        EXPECT_TRUE(f == c.frame) << c.szWhat << ": " << f.x << "," << f.y << " " << f.nWidth << "x"
                                  << f.nHeight << " scroll " << f.scrollTo.x << "," << f.scrollTo.y;
    }
}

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
