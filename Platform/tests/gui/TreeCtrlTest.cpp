// The tree control's state images in a shown window: drawn before the item, found by hit
// testing where they are drawn, and gone when an item's state image is set back to 0.

#include "Win/Gui/TreeCtrl.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Image.h"
#include "Win/Color.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace Win;

namespace
{

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class CFrame : public CWnd
{
};

// Records where each press of the left button landed, as a tree's owner asks.
class CClickTree : public CTreeCtrl
{
public:
    std::vector<UINT> aWhere;

protected:
    void OnLButtonDown(UINT nFlags, POINT point) override
    {
        UINT nWhere = 0;
        HitTest(point, &nWhere);
        aWhere.push_back(nWhere);
        CTreeCtrl::OnLButtonDown(nFlags, point);
    }
};

QPoint Centre(const RECT& rc)
{
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

} // namespace

TEST(TreeCtrlTest, StateImagesAreDrawnBeforeTheItemWhereHitTestingFindsThem)
{
    CFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, 0, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Frame"));
    CClickTree tree;
    ASSERT_TRUE(tree.CreateTree(&frame, 1, RECT{0, 0, 300, 200},
                                WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT));
    // Three 8x8 images; the third is blue in the middle.
    CImageList states;
    ASSERT_TRUE(states.Create(65501, 8, 4, kMagenta));
    tree.SetStateImageList(&states);
    HTREEITEM hTicked = tree.InsertItem(L"ticked", -1, -1);
    HTREEITEM hPlain = tree.InsertItem(L"plain", -1, -1);
    HTREEITEM hChild = tree.InsertItem(L"child", -1, -1, hTicked);
    tree.SetItemStateImage(hTicked, 2);
    tree.SetItemStateImage(hChild, 1);
    tree.Expand(hTicked, TVE_EXPAND);
    CApp::PumpMessages();

    EXPECT_EQ(tree.GetItemStateImage(hTicked), 2);
    EXPECT_EQ(tree.GetItemStateImage(hPlain), 0);
    const RECT rcState = tree.GetStateImageRect(hTicked);
    const RECT rcItem = tree.GetItemRect(hTicked);
    EXPECT_EQ(rcState.right - rcState.left, 8);
    EXPECT_EQ(rcState.bottom - rcState.top, 8);
    EXPECT_EQ(rcState.left, rcItem.left);
    EXPECT_GE(rcState.top, rcItem.top);
    EXPECT_LE(rcState.bottom, rcItem.bottom);
    EXPECT_EQ(tree.GetStateImageRect(hPlain), RECT{});
    // A child's box stands further in, under its parent's.
    EXPECT_GT(tree.GetStateImageRect(hChild).left, rcState.left);

    auto* pTree = qobject_cast<QTreeWidget*>(tree.GetWidget());
    ASSERT_NE(pTree, nullptr);
    const QImage shot = pTree->grab().toImage();
    EXPECT_EQ(FromQRgb(shot.pixel(rcState.left + 4, rcState.top + 4)), kBlue);

    auto press = [&](QPoint ptTree)
    {
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pTree->viewport()->mapFrom(pTree, ptTree));
        CApp::PumpMessages();
    };
    press(Centre(rcState));
    press(QPoint(rcState.right + 20, Centre(rcState).y()));
    press(QPoint(tree.GetItemRect(hPlain).left + 2, Centre(tree.GetItemRect(hPlain)).y()));
    EXPECT_EQ(tree.aWhere, (std::vector<UINT>{TVHT_ONITEMSTATEICON, TVHT_ONITEMLABEL, TVHT_ONITEMLABEL}));

    // Back to no state image: the item starts where its box was, and a press there is on it.
    tree.SetItemStateImage(hTicked, 0);
    CApp::PumpMessages();
    EXPECT_EQ(tree.GetStateImageRect(hTicked), RECT{});
    tree.aWhere.clear();
    press(Centre(rcState));
    EXPECT_EQ(tree.aWhere, std::vector<UINT>{TVHT_ONITEMLABEL});
}

namespace
{

// A tree filling a shown frame, and three 8x8 images for it.
struct STreeWithImages
{
    STreeWithImages()
    {
        bMade = frame.Create(nullptr, 0, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Frame") &&
                tree.CreateTree(&frame, 1, RECT{0, 0, 300, 200}, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS) &&
                images.Create(65501, 8, 4, kMagenta);
    }
    CFrame frame;
    CTreeCtrl tree;
    CImageList images;
    bool bMade = false;
};

} // namespace

// An owner's callback decides every item's state image, drawn and read back, until it is taken
// away; walking siblings holds after items are deleted and sorted among them.
TEST(TreeCtrlTest, StateImagesComeFromTheOwnersCallbackAndSiblingsWalkInOrder)
{
    STreeWithImages shown;
    ASSERT_TRUE(shown.bMade);
    CTreeCtrl& tree = shown.tree;
    tree.SetStateImageList(&shown.images);
    HTREEITEM hTop = tree.InsertItem(L"top", -1, -1);
    std::vector<HTREEITEM> aChildren;
    for (int i = 0; i < 6; ++i)
    {
        aChildren.push_back(tree.InsertItem(L"c" + std::to_wstring(i), -1, -1, hTop));
        tree.SetItemData(aChildren.back(), UINT_PTR(i));
    }
    tree.SetItemStateImage(hTop, 1);
    tree.Expand(hTop, TVE_EXPAND);
    int nAnswer = 2;
    tree.SetStateImageCallback([&](HTREEITEM h) { return h == hTop ? 1 : nAnswer; });
    CApp::PumpMessages();
    EXPECT_EQ(tree.GetItemStateImage(aChildren[2]), 2);
    auto* pTree = qobject_cast<QTreeWidget*>(tree.GetWidget());
    ASSERT_NE(pTree, nullptr);
    const RECT rc = tree.GetStateImageRect(aChildren[2]);
    ASSERT_NE(rc, RECT{});
    EXPECT_EQ(FromQRgb(pTree->grab().toImage().pixel(rc.left + 4, rc.top + 4)), kBlue);
    nAnswer = 0;
    tree.RedrawStateImages();
    EXPECT_EQ(tree.GetItemStateImage(aChildren[2]), 0);
    tree.SetStateImageCallback({});
    EXPECT_EQ(tree.GetItemStateImage(hTop), 1);
    EXPECT_EQ(tree.GetItemStateImage(aChildren[2]), 0);

    const auto walk = [&]
    {
        std::vector<UINT_PTR> aData;
        for (HTREEITEM h = tree.GetChildItem(hTop); h; h = tree.GetNextSiblingItem(h))
            aData.push_back(tree.GetItemData(h));
        return aData;
    };
    EXPECT_EQ(walk(), (std::vector<UINT_PTR>{0, 1, 2, 3, 4, 5}));
    tree.DeleteItem(aChildren[1]);
    EXPECT_EQ(walk(), (std::vector<UINT_PTR>{0, 2, 3, 4, 5}));
    tree.SortChildren(hTop, [](UINT_PTR a, UINT_PTR b) { return a > b; });
    EXPECT_EQ(walk(), (std::vector<UINT_PTR>{5, 4, 3, 2, 0}));
    EXPECT_EQ(tree.GetNextSiblingItem(aChildren[3]), aChildren[2]);
    EXPECT_EQ(tree.GetNextSiblingItem(hTop), nullptr);
}

namespace
{

TEST(TreeCtrlTest, ItemsInsertedInOneGoFollowTheChildrenBeforeThemWithTheirOwnTextImageAndData)
{
    STreeWithImages shown;
    ASSERT_TRUE(shown.bMade);
    CTreeCtrl& tree = shown.tree;
    tree.SetImageList(&shown.images);
    EXPECT_TRUE(tree.InsertItems({}, TVI_ROOT).empty());
    HTREEITEM hTop = tree.InsertItem(L"top", 0, 0);
    HTREEITEM hFirst = tree.InsertItem(L"first", 0, 0, hTop);
    tree.SetItemData(hFirst, 100);
    const std::vector<HTREEITEM> aNew =
        tree.InsertItems({{L"a", 1, 1}, {L"b", 2, 2}, {L"c", -1, 3}}, hTop);
    ASSERT_EQ(aNew.size(), 3u);
    EXPECT_EQ(tree.GetParentItem(aNew[0]), hTop);
    std::vector<std::wstring> aTexts;
    std::vector<UINT_PTR> aData;
    std::vector<int> aImages;
    for (HTREEITEM h = tree.GetChildItem(hTop); h; h = tree.GetNextSiblingItem(h))
    {
        aTexts.push_back(tree.GetItemText(h));
        aData.push_back(tree.GetItemData(h));
        aImages.push_back(tree.GetItemImage(h));
    }
    EXPECT_EQ(aTexts, (std::vector<std::wstring>{L"first", L"a", L"b", L"c"}));
    EXPECT_EQ(aData, (std::vector<UINT_PTR>{100, 1, 2, 3}));
    EXPECT_EQ(aImages, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(tree.GetCount(), 5);
    // They are items like any other: deleted, they leave their siblings in order.
    tree.DeleteItem(aNew[1]);
    EXPECT_EQ(tree.GetNextSiblingItem(aNew[0]), aNew[2]);
    // Top-level items too.
    const std::vector<HTREEITEM> aTop = tree.InsertItems({{L"second top", -1, 9}});
    ASSERT_EQ(aTop.size(), 1u);
    EXPECT_EQ(tree.GetNextSiblingItem(hTop), aTop[0]);
    EXPECT_EQ(tree.GetItemData(aTop[0]), 9u);
}

} // namespace

namespace
{

// Records every caret item it is told of.
class CCaretTree : public CTreeCtrl
{
public:
    std::vector<HTREEITEM> aCarets;

protected:
    void OnCaretItemChanged(HTREEITEM hItem) override { aCarets.push_back(hItem); }
};

} // namespace

// The owner hears of every change of the caret item: the program's, the user's click, and the
// one the deletion of the caret item makes, which lands outside the deleted subtree.
TEST(TreeCtrlTest, TheOwnerHearsOfEachNewCaretItemHoweverItCame)
{
    CFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, 0, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Frame"));
    CCaretTree tree;
    ASSERT_TRUE(tree.CreateTree(&frame, 1, RECT{0, 0, 300, 200}, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS));
    const HTREEITEM hFirst = tree.InsertItem(L"first", -1, -1);
    const HTREEITEM hChild = tree.InsertItem(L"child", -1, -1, hFirst);
    const HTREEITEM hSecond = tree.InsertItem(L"second", -1, -1);
    tree.Expand(hFirst, TVE_EXPAND);
    CApp::PumpMessages();
    tree.aCarets.clear();

    tree.SelectItem(hChild);
    tree.SelectItem(hChild); // no change, nothing told
    EXPECT_EQ(tree.aCarets, std::vector<HTREEITEM>{hChild});

    auto* pWidget = dynamic_cast<QTreeWidget*>(tree.GetWidget());
    ASSERT_NE(pWidget, nullptr);
    const RECT rcSecond = tree.GetItemRect(hSecond);
    ASSERT_FALSE(rcSecond == RECT{});
    QTest::mouseClick(pWidget->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pWidget->viewport()->mapFrom(pWidget, Centre(rcSecond)));
    CApp::PumpMessages();
    ASSERT_EQ(tree.aCarets.size(), 2u);
    EXPECT_EQ(tree.aCarets.back(), hSecond);
    EXPECT_EQ(tree.GetSelectedItem(), hSecond);

    // The caret's parent deleted with it (the view moves its caret without a word then): the
    // owner is told of the caret there is now, never of an item that went.
    tree.SelectItem(hChild);
    tree.aCarets.clear();
    tree.DeleteItem(hFirst);
    ASSERT_EQ(tree.aCarets.size(), 1u);
    EXPECT_EQ(tree.aCarets.back(), tree.GetSelectedItem());
    EXPECT_NE(tree.aCarets.back(), hChild);
    EXPECT_NE(tree.aCarets.back(), hFirst);
    tree.SelectItem(hSecond);
    tree.aCarets.clear();
    tree.DeleteAllItems();
    EXPECT_EQ(tree.aCarets, std::vector<HTREEITEM>{nullptr});
}
