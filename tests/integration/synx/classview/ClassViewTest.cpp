// The "Class View" bar of the running program: the parser component's own bar over the
// program's code model, fed through the PHP member tree's signals as the model's merges fire
// them, in a window inside the program's frame, with the frame's timer controller and the
// scripted responder in place of the user. The picture of the bar is saved as "class-view.png"
// in QM_SCREENSHOT_DIR when that is set.

#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/NodeOrder.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/tests/RunningHost.h"
#include "Synx/Components/ClassView/BarTreeCtrl.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/ParserComponent/ResolveAmbiguityDlg/ResolveAmbiguityDlg.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Responder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace QM::SyntaxParser;
using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;
using HTREEITEM = CBarTreeCtrl::HTREEITEM;

QM_RUNNING_HOST("qm_classview_host");

using QM::Testing::Pump;
using QM::Testing::PumpUntil;

CParserComponent& Parser()
{
    auto* pParser = dynamic_cast<CParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
    EXPECT_NE(pParser, nullptr);
    return *pParser;
}

CPhpCodeStructure& Model()
{
    return *Parser().GetPhpComponents()->GetCodeStructure();
}

const SPhpRegions& Php()
{
    return *Parser().GetDefRegions()->m_pPhp;
}

// The bar's rows below a row (null: the top), one line a row: the text indented by depth.
void Dump(HTREEITEM hFirst, int nDepth, std::vector<std::wstring>& aLines)
{
    for (HTREEITEM h = hFirst; h; h = h->next_sibling)
    {
        aLines.push_back(std::wstring(std::size_t(nDepth) * 2, L' ') + h->data.sText);
        Dump(h->first_child, nDepth + 1, aLines);
    }
}

class ClassViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host().Get();
        ASSERT_TRUE(Model().IsInitialised());
        // The definition tables go into "__GLOBAL__" at the first idle moment: before the test
        // changes anything.
        Model().LoadDefinitionTables();
        m_pBar = Parser().GetClassView();
        ASSERT_NE(m_pBar, nullptr);
        if (!m_pBar->IsWindow())
        {
            // The frame shows the bar once its handler adds it; a window of the test's own
            // holds it until then.
            ASSERT_TRUE(m_holder.Create(nullptr, 0, Win::RECT{0, 0, 300, 500}, Win::WS_OVERLAPPEDWINDOW));
            m_holder.ShowWindow(Win::SW_SHOW);
            ASSERT_TRUE(m_pBar->Create(&m_holder));
            m_pBar->Move(0, 0, 300, 500);
        }
        else if (auto* pDocked = dynamic_cast<QM::SDK::IBar*>(m_pBar->GetParent()))
        {
            // Docked by the frame as a tab behind the "File" bar: brought forward, as a click on
            // its tab does, so that it paints and takes clicks.
            Host().Get().GetMainFrame()->GetDocBarManager()->ShowBar(pDocked, 1);
            Pump();
        }
        Settle();
        m_paint = m_pBar->Control().GetWnd().sigPaint.connect([this](Win::CDC*, Win::RECT) { ++m_nPaints; });
    }
    void TearDown() override
    {
        Model().ClearProjectMembers();
        Settle();
        m_paint.disconnect();
    }

    // Lets the bar's pending repaint happen.
    void Settle()
    {
        PumpUntil([&] { return !m_pBar->IsRepaintPending(); }, 5000);
        Pump();
    }

    CTree& Tree() { return *Model().GetPhpTree(); }
    CNode* Root() { return Tree().GetRoot(); }
    std::wstring File(const std::wstring& sName) const { return L"/classview/" + sName; }
    CNode* Declare(CNode* pParent, const std::wstring& sName, ISynRegion* pKind, const std::wstring& sFile, int nLine = 0)
    {
        return Tree().InsertFromNode(pParent, SSemanticTreeNode(sName, pKind, 4, nLine, 9, nLine + 2), sFile);
    }
    // The bar makes the rows below a closed row when it first opens: each closed row not made
    // yet is opened and closed again, so that the rows are read whole and stay as they were.
    void MakeEveryRow(CBarTreeCtrl* pBar = nullptr, HTREEITEM hFirst = nullptr)
    {
        pBar = pBar ? pBar : m_pBar;
        for (HTREEITEM h = hFirst ? hFirst : pBar->Model().begin().node; h; h = h->next_sibling)
        {
            if (!h->data.bFilled)
            {
                const CBarTreeCtrl::TModel::iterator it(h);
                const bool bOpen = pBar->Control().IsExpanded(it);
                pBar->Control().Expand(it, 2);
                if (!bOpen)
                    pBar->Control().Expand(it, 1);
            }
            if (h->first_child)
                MakeEveryRow(pBar, h->first_child);
        }
    }
    HTREEITEM ItemOf(const CNode* pNode)
    {
        MakeEveryRow();
        return m_pBar->GetItemOf(pNode);
    }
    std::vector<std::wstring> Rows(CBarTreeCtrl* pBar = nullptr)
    {
        MakeEveryRow(pBar);
        return MadeRows(pBar);
    }
    // The rows as they are, none made to read them.
    std::vector<std::wstring> MadeRows(CBarTreeCtrl* pBar = nullptr)
    {
        std::vector<std::wstring> aLines;
        Dump((pBar ? pBar : m_pBar)->Model().begin().node, 0, aLines);
        return aLines;
    }
    // The row's middle in the tree window, once its owners are open.
    Win::POINT PointOf(HTREEITEM hItem)
    {
        for (HTREEITEM p = hItem->parent; p; p = p->parent)
            m_pBar->Control().Expand(CBarTreeCtrl::TModel::iterator(p), 2);
        const Win::RECT rc = m_pBar->Control().GetCellRect(CBarTreeCtrl::TModel::iterator(hItem), 0);
        return Win::POINT{rc.left + 60, (rc.top + rc.bottom) / 2};
    }
    // A double-click of the left button, as the toolkit delivers it to the tree's window.
    void DoubleClick(HTREEITEM hItem)
    {
        const Win::POINT pt = PointOf(hItem);
        QWidget* pWidget = m_pBar->Control().GetWnd().GetWidget();
        const QPointF at(pt.x, pt.y);
        for (QEvent::Type eType : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                   QEvent::MouseButtonRelease})
        {
            QMouseEvent event(eType, at, pWidget->mapToGlobal(at), Qt::LeftButton,
                              eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pWidget, &event);
        }
    }

    CBarTreeCtrl* m_pBar = nullptr;
    Win::CWnd m_holder;
    int m_nPaints = 0;
    boost::signals2::scoped_connection m_paint;
};

TEST_F(ClassViewTest, RowsAreOrderedByKindThenNameWithMembersOfNoKindLastAndEveryPairOrderedOneWay)
{
    // Records of a tree of the test's own: the order reads only the nodes.
    CTree tree;
    CNode* pRoot = tree.GetRoot();
    const auto Add = [&](CNode* pParent, const wchar_t* szName, ISynRegion* pKind)
    { return tree.InsertMember(pParent, CPhpMember(szName, pKind)); };
    CNode* pShop = Add(pRoot, L"Shop", Php().m_pClass->m_pName);
    CNode* pCart = Add(pRoot, L"cart", Php().m_pClass->m_pName);
    CNode* pPay = Add(pRoot, L"pay", Php().m_pFunction->m_pName);
    CNode* pPayUpper = Add(pRoot, L"Pay", Php().m_pFunction->m_pName);
    CNode* pVar = Add(pRoot, L"$total", Php().m_pVar->m_pName);
    CNode* pGlobalVar = Add(pRoot, L"$total", Php().m_pGlobal->m_pVarName);
    CNode* pCountable = Add(pRoot, L"Countable", Php().m_pInterface->m_pName);
    CNode* pNoKind = Add(pRoot, L"aaa", nullptr);
    CNode* pNoKind2 = Add(pRoot, L"zzz", nullptr);
    // One region and name twice, under two owners (never siblings in the code model).
    CNode* pAddA = Add(pShop, L"addItem", Php().m_pFunction->m_pName);
    CNode* pAddB = Add(pCart, L"addItem", Php().m_pFunction->m_pName);

    struct SCase
    {
        const CNode* a;
        const CNode* b;
        int nExpected; // sign
        const char* szWhy;
    };
    const int nClassFirst = Php().m_pClass->m_pName->GetId() < Php().m_pFunction->m_pName->GetId() ? -1 : 1;
    const SCase aCases[] = {
        {pShop, pPay, nClassFirst, "kinds: by region identifier"},
        {pCart, pShop, -1, "names: letters compared without case first"},
        {pPayUpper, pPay, -1, "names: equal without case, then by code unit"},
        {pVar, pNoKind, -1, "a member of no kind comes after every kind"},
        {pNoKind2, pCountable, 1, "a member of no kind comes after every kind"},
        {pNoKind, pNoKind2, -1, "members of no kind by name"},
        {nullptr, pShop, -1, "a group (no record) comes first"},
        {pShop, nullptr, 1, "a group (no record) comes first"},
        {nullptr, nullptr, 0, "two groups"},
        {pShop, pShop, 0, "the same record"},
    };
    for (const SCase& c : aCases)
    {
        const int n = CBarTreeCtrl::CompareMembers(c.a, c.b);
        EXPECT_EQ((n > 0) - (n < 0), c.nExpected) << c.szWhy;
    }
    const int nEqual = CBarTreeCtrl::CompareMembers(pAddA, pAddB);
    EXPECT_NE(nEqual, 0) << "equal records of two nodes are still two rows";
    EXPECT_EQ(nEqual > 0, CBarTreeCtrl::CompareMembers(pAddB, pAddA) < 0);

    // A total order: one way for every pair, 0 for a record with itself only, and transitive,
    // so that a sort over it is defined and every sort of the same rows gives one order.
    const std::vector<const CNode*> aAll{nullptr, pShop, pCart, pPay, pPayUpper, pVar, pGlobalVar,
                                         pCountable, pNoKind, pNoKind2, pAddA, pAddB};
    for (const CNode* a : aAll)
        for (const CNode* b : aAll)
        {
            const int nAB = CBarTreeCtrl::CompareMembers(a, b);
            const int nBA = CBarTreeCtrl::CompareMembers(b, a);
            EXPECT_EQ((nAB > 0) - (nAB < 0), -((nBA > 0) - (nBA < 0)));
            EXPECT_EQ(nAB == 0, a == b);
            for (const CNode* c : aAll)
            {
                if (nAB < 0 && CBarTreeCtrl::CompareMembers(b, c) < 0)
                {
                    EXPECT_LT(CBarTreeCtrl::CompareMembers(a, c), 0);
                }
            }
        }

    // Members of a kind sort as the code model keeps its siblings: the bar places rows where the
    // model's merge put the members.
    for (CNode* c = pRoot->first_child; c && c->next_sibling; c = c->next_sibling)
    {
        if (c->data.m_pRegion && c->next_sibling->data.m_pRegion)
        {
            EXPECT_LT(CBarTreeCtrl::CompareMembers(c, c->next_sibling), 0)
                << Win::ToUtf8(c->data.m_sName) << " before " << Win::ToUtf8(c->next_sibling->data.m_sName);
        }
    }
}

TEST_F(ClassViewTest, MembersShowUnderTheirGroupsInOrderAndOnlyThere)
{
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Variables", L"Functions", L"Classes", L"Interfaces"}));
    CNode* pShop = Declare(Root(), L"Shop", Php().m_pClass->m_pName, File(L"a.php"));
    Declare(pShop, L"total", Php().m_pFunction->m_pName, File(L"a.php"));
    Declare(pShop, L"addItem", Php().m_pFunction->m_pName, File(L"a.php"));
    Declare(pShop, L"$items", Php().m_pVar->m_pName, File(L"a.php"));
    Declare(Root(), L"Cart", Php().m_pClass->m_pName, File(L"a.php"));
    Declare(Root(), L"pay", Php().m_pFunction->m_pName, File(L"a.php"));
    Declare(Root(), L"Countable2", Php().m_pInterface->m_pName, File(L"a.php"));
    Declare(Root(), L"$cfg", Php().m_pVar->m_pName, File(L"a.php"));
    // Kept out: a top-level member of another kind, and whatever the containers hold.
    Declare(Root(), L"helper", Php().m_pGlobal->m_pFuncName, File(L"a.php"));
    CNode* pGlobal = Tree().FindChild(Root(), Php().m_pGlobal->m_pBlock, L"__GLOBAL__");
    CNode* pLibrary = Tree().FindChild(Root(), Php().m_pGlobal->m_pBlock, L"__LIBRARY__");
    ASSERT_TRUE(pGlobal && pLibrary);
    CNode* pHidden = Declare(pGlobal, L"HiddenClass", Php().m_pClass->m_pName, File(L"a.php"));
    Declare(pHidden, L"hiddenMethod", Php().m_pFunction->m_pName, File(L"a.php"));
    Declare(pLibrary, L"LibraryClass", Php().m_pClass->m_pName, File(L"a.php"));

    const int nMethod = Php().m_pFunction->m_pName->GetId();
    const int nProperty = Php().m_pVar->m_pName->GetId();
    std::vector<std::wstring> aShop = {L"    addItem", L"    total"};
    aShop.insert(nProperty < nMethod ? aShop.begin() : aShop.end(), L"    $items");
    std::vector<std::wstring> aExpected{L"Variables", L"  $cfg", L"Functions", L"  pay", L"Classes", L"  Cart",
                                        L"  Shop"};
    aExpected.insert(aExpected.end(), aShop.begin(), aShop.end());
    aExpected.insert(aExpected.end(), {L"Interfaces", L"  Countable2"});
    EXPECT_EQ(Rows(), aExpected);
    EXPECT_EQ(ItemOf(pHidden), nullptr);

    // Each row shows its kind's image; the groups too.
    HTREEITEM hShop = ItemOf(pShop);
    ASSERT_NE(hShop, nullptr);
    EXPECT_EQ(hShop->data.nImage, 2);
    EXPECT_EQ(hShop->parent->data.nImage, 2);
    EXPECT_EQ(m_pBar->ImageOf(Php().m_pGlobal->m_pBlock), 6);
    EXPECT_EQ(m_pBar->ImageOf(Php().m_pClass->m_pExtends), 0) << "a kind without an image of its own shows the first";
    EXPECT_EQ(m_pBar->GetItemPath(ItemOf(Tree().FindChild(pShop, Php().m_pFunction->m_pName, L"addItem"))),
              L"Shop::addItem");
    EXPECT_EQ(m_pBar->GetItemPath(hShop->parent), L"");
    EXPECT_EQ(m_pBar->GetItemPath(nullptr), L"");

    // What the window shows once the rows are open.
    m_pBar->Control().Expand(CBarTreeCtrl::TModel::iterator(hShop->parent), 2);
    m_pBar->Control().Expand(CBarTreeCtrl::TModel::iterator(hShop), 2);
    Settle();
    if (const char* pszDir = std::getenv("QM_SCREENSHOT_DIR"))
        m_pBar->GetWidget()->grab().toImage().save(QString::fromUtf8(pszDir) + QStringLiteral("/class-view.png"));
}

// Thousands of classes: rows are made only below what is open, so that the bar costs what the
// user opens and not the size of the project.
TEST_F(ClassViewTest, AClosedRowMakesNoRowsBelowItUntilItOpens)
{
    constexpr std::size_t kClasses = 2000;
    std::vector<CNode*> aClasses;
    for (std::size_t i = 0; i < kClasses; ++i)
    {
        CNode* pClass = Declare(Root(), L"C" + std::to_wstring(i), Php().m_pClass->m_pName, File(L"many.php"), int(i));
        Declare(pClass, L"m", Php().m_pFunction->m_pName, File(L"many.php"), int(i));
        aClasses.push_back(pClass);
    }
    // The four groups, "Classes" with its stand-in.
    EXPECT_EQ(m_pBar->GetRowCount(), 5u);
    const HTREEITEM hClasses = m_pBar->GetGroup(Php().m_pClass->m_pName);
    ASSERT_NE(hClasses->first_child, nullptr);
    EXPECT_TRUE(CBarTreeCtrl::IsStandIn(hClasses->first_child->data));
    EXPECT_EQ(m_pBar->GetItemOf(aClasses.front()), nullptr);

    // Opening "Classes": a row for each class, closed with its stand-in, in order.
    m_pBar->Control().Expand(CBarTreeCtrl::TModel::iterator(hClasses), 2);
    EXPECT_EQ(m_pBar->GetRowCount(), 4 + 2 * kClasses);
    const HTREEITEM hFirst = m_pBar->GetItemOf(aClasses.front());
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(hFirst->parent, hClasses);
    EXPECT_EQ(MadeRows()[3], L"  C0");
    EXPECT_EQ(MadeRows()[5], L"  C1");
    // A new member below a closed class makes no row; one of an open class does.
    CNode* pLater = Declare(aClasses[1], L"later", Php().m_pFunction->m_pName, File(L"many.php"));
    EXPECT_EQ(m_pBar->GetItemOf(pLater), nullptr);
    m_pBar->Control().Expand(CBarTreeCtrl::TModel::iterator(hFirst), 2);
    EXPECT_EQ(MadeRows()[4], L"    m");
    CNode* pOpen = Declare(aClasses.front(), L"more", Php().m_pFunction->m_pName, File(L"many.php"));
    EXPECT_NE(m_pBar->GetItemOf(pOpen), nullptr);
    EXPECT_EQ(m_pBar->GetRowCount(), 4 + 2 * kClasses + 1);
    // The members go with the file, and their rows with them.
    Tree().RemoveFile(File(L"many.php"));
    EXPECT_EQ(m_pBar->GetRowCount(), 4u);
}

TEST_F(ClassViewTest, ABurstOfAdditionsRepaintsOnceHalfASecondAfterTheLast)
{
    Settle();
    m_nPaints = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i)
        Declare(Root(), L"burst_" + std::to_wstring(i), Php().m_pFunction->m_pName, File(L"burst.php"), i);
    EXPECT_EQ(m_nPaints, 0) << "the rows change without a paint";
    Pump(200);
    const qint64 nFirstHalf = clock.elapsed();
    const qint64 nLast = clock.elapsed();
    for (int i = 5; i < 10; ++i)
        Declare(Root(), L"burst_" + std::to_wstring(i), Php().m_pFunction->m_pName, File(L"burst.php"), i);
    ASSERT_TRUE(PumpUntil([&] { return m_nPaints > 0; }, 5000));
    const qint64 nPainted = clock.elapsed();
    // A timer never fires early: the wait started again with the last addition.
    EXPECT_GE(nPainted - nLast, 500);
    if (nFirstHalf < 450)
    {
        EXPECT_EQ(m_nPaints, 1) << "no paint half a second after the first additions";
    }
    Pump(700);
    EXPECT_EQ(m_nPaints, 1);
    EXPECT_FALSE(m_pBar->IsRepaintPending());
    EXPECT_EQ(m_pBar->GetGroup(Php().m_pFunction->m_pName)->first_child != nullptr, true);
}

TEST_F(ClassViewTest, ADoubleClickOnAMethodDeclaredTwiceOffersBothPlacesAndOneOnAGroupDoesNothing)
{
    CNode* pShop = Declare(Root(), L"Shop", Php().m_pClass->m_pName, File(L"a.php"));
    Declare(pShop, L"addItem", Php().m_pFunction->m_pName, File(L"a.php"), 3);
    Declare(Root(), L"Shop", Php().m_pClass->m_pName, File(L"b.php"));
    CNode* pAdd = Declare(pShop, L"addItem", Php().m_pFunction->m_pName, File(L"b.php"), 7);
    ASSERT_EQ(pAdd->data.m_aLocations.size(), 2u);
    HTREEITEM hAdd = ItemOf(pAdd);
    ASSERT_NE(hAdd, nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Variables", L"Functions", L"Classes", L"  Shop", L"    addItem",
                                                 L"Interfaces"}))
        << "one row for the member, whatever number of places";
    Settle();

    Win::CScriptedResponder responder;
    std::vector<std::wstring> aLines;
    responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_EQ(request.eKind, Win::EDialogKind::Dialog);
            if (!request.pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            EXPECT_EQ(request.pDialog->GetCaption(), L"Resolve Ambiguity");
            Win::CListBox* pList = request.pDialog->GetControl<Win::CListBox>(CResolveAmbiguityDlg::IDC_SYMBOLS);
            for (int i = 0; pList && i < pList->GetCount(); ++i)
                aLines.push_back(pList->GetText(i));
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    DoubleClick(hAdd);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(aLines, (std::vector<std::wstring>{L"Shop::addItem - " + File(L"a.php"),
                                                 L"Shop::addItem - " + File(L"b.php")}));

    // Enter on the selected row asks the same.
    responder.Push(Win::IDCANCEL);
    m_pBar->Control().SelectNode(CBarTreeCtrl::TModel::iterator(hAdd));
    m_pBar->Control().OnKeyDown(Win::VK_RETURN);
    EXPECT_EQ(responder.GetRequests().size(), 2u);

    // A group neither jumps nor opens or closes.
    HTREEITEM hFunctions = m_pBar->GetGroup(Php().m_pFunction->m_pName);
    HTREEITEM hClasses = m_pBar->GetGroup(Php().m_pClass->m_pName);
    Declare(Root(), L"pay", Php().m_pFunction->m_pName, File(L"a.php"));
    Settle();
    const bool bWasOpen = m_pBar->Control().IsExpanded(CBarTreeCtrl::TModel::iterator(hClasses));
    DoubleClick(hClasses);
    EXPECT_EQ(m_pBar->Control().IsExpanded(CBarTreeCtrl::TModel::iterator(hClasses)), bWasOpen);
    EXPECT_FALSE(m_pBar->Control().IsExpanded(CBarTreeCtrl::TModel::iterator(hFunctions)));
    DoubleClick(hFunctions);
    EXPECT_FALSE(m_pBar->Control().IsExpanded(CBarTreeCtrl::TModel::iterator(hFunctions)));
    EXPECT_EQ(responder.GetRequests().size(), 2u);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST_F(ClassViewTest, ErasedMembersTakeTheirRowsWithThemAndTheProjectsDropAndReplaceRebuildTheGroups)
{
    CNode* pShop = Declare(Root(), L"Shop", Php().m_pClass->m_pName, File(L"a.php"));
    CNode* pAdd = Declare(pShop, L"addItem", Php().m_pFunction->m_pName, File(L"a.php"));
    Declare(pShop, L"pay", Php().m_pFunction->m_pName, File(L"b.php"));
    Declare(Root(), L"Shop", Php().m_pClass->m_pName, File(L"b.php"));
    Declare(Root(), L"helper", Php().m_pFunction->m_pName, File(L"a.php"));
    // The row of a member that goes is selected: the selection goes with it.
    m_pBar->Control().SelectNode(CBarTreeCtrl::TModel::iterator(ItemOf(pAdd)));
    Tree().RemoveFile(File(L"a.php"));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Variables", L"Functions", L"Classes", L"  Shop", L"    pay",
                                                 L"Interfaces"}));
    EXPECT_EQ(m_pBar->Control().GetSelected().node, nullptr);
    m_pBar->Control().OnKeyDown(Win::VK_RETURN);
    // A node made where an erased one lay gets a row of its own.
    CNode* pNew = Declare(pShop, L"addItem", Php().m_pFunction->m_pName, File(L"c.php"));
    ASSERT_NE(ItemOf(pNew), nullptr);
    EXPECT_EQ(ItemOf(pNew)->data.pMember, pNew);
    Tree().RemoveFile(File(L"b.php"));
    Tree().RemoveFile(File(L"c.php"));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Variables", L"Functions", L"Classes", L"Interfaces"}));

    // The project's close drops its members, the row with them; the groups are made again.
    CNode* pCart = Declare(Root(), L"Cart", Php().m_pClass->m_pName, File(L"a.php"));
    Declare(pCart, L"add", Php().m_pFunction->m_pName, File(L"a.php"));
    HTREEITEM hOldClasses = m_pBar->GetGroup(Php().m_pClass->m_pName);
    Model().ClearProjectMembers();
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Variables", L"Functions", L"Classes", L"Interfaces"}));
    EXPECT_EQ(m_pBar->GetGroup(Php().m_pClass->m_pName)->first_child, nullptr);
    (void)hOldClasses;

    // A run's result replaces the members: announced before the old ones go.
    Declare(Root(), L"Old", Php().m_pClass->m_pName, File(L"a.php"));
    Model().sigProjectMembersReplaced();
    // Read as they are: opening "Classes" now would show the old members, still in the model
    // until the replace takes them.
    EXPECT_EQ(MadeRows(), (std::vector<std::wstring>{L"Variables", L"Functions", L"Classes", L"Interfaces"}));
    Model().ClearProjectMembers();
    Declare(Root(), L"New", Php().m_pClass->m_pName, File(L"a.php"));
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Variables", L"Functions", L"Classes", L"  New", L"Interfaces"}));
}

TEST_F(ClassViewTest, HandOversQueuedForTheWindowRunInOrderOnTheUserInterfaceThreadEvenWhenItGoes)
{
    const Win::HWND hWnd = m_pBar->GetSafeHwnd();
    std::vector<unsigned> aRan;
    bool bOffThread = false;
    const auto Queue = [&](unsigned nMessage)
    {
        return CBarTreeCtrl::PostHandOver(hWnd, nMessage, [&, nMessage]
                                          {
                                              bOffThread = bOffThread || !Win::IsUIThread();
                                              aRan.push_back(nMessage);
                                          });
    };
    std::thread worker([&] {
        for (unsigned n : {1529u, 1525u, 1527u, 1528u})
            EXPECT_TRUE(Queue(n));
        EXPECT_FALSE(Queue(1530)) << "only the code model's numbers";
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return aRan.size() == 4; }, 5000));
    EXPECT_EQ(aRan, (std::vector<unsigned>{1529, 1525, 1527, 1528}));
    EXPECT_FALSE(bOffThread);

    // Calls still queued when the window goes run all the same, in their order. The frame's bar
    // stays with the frame: a bar of the test's own, over the same code model, goes instead.
    std::unique_ptr<CBarTreeCtrl> pOwn;
    CBarTreeCtrl* pBar = m_pBar;
    if (m_pBar->GetParent() != &m_holder)
    {
        pOwn = std::make_unique<CBarTreeCtrl>(Parser().GetDefRegions());
        pOwn->Init(&Host().Get(), &Model());
        ASSERT_TRUE(m_holder.Create(nullptr, 0, Win::RECT{0, 0, 300, 500}, Win::WS_OVERLAPPEDWINDOW));
        ASSERT_TRUE(pOwn->Create(&m_holder));
        pBar = pOwn.get();
    }
    const Win::HWND hOwnWnd = pBar->GetSafeHwnd();
    const auto QueueForBar = [&](unsigned nMessage)
    {
        return CBarTreeCtrl::PostHandOver(hOwnWnd, nMessage, [&, nMessage] { aRan.push_back(nMessage); });
    };
    aRan.clear();
    EXPECT_TRUE(QueueForBar(1529));
    EXPECT_TRUE(QueueForBar(1528));
    m_holder.DestroyWindow();
    EXPECT_FALSE(pBar->IsWindow());
    EXPECT_FALSE(QueueForBar(1525)) << "no window to queue for";
    ASSERT_TRUE(PumpUntil([&] { return aRan.size() == 2; }, 5000));
    EXPECT_EQ(aRan, (std::vector<unsigned>{1529, 1528}));
    // Without its window the bar keeps nothing the model may erase meanwhile; made again, the
    // window shows what the code model holds then.
    Declare(Root(), L"Gone", Php().m_pClass->m_pName, File(L"a.php"));
    Model().ClearProjectMembers();
    Declare(Root(), L"Again", Php().m_pClass->m_pName, File(L"a.php"));
    Declare(Root(), L"Zeta", Php().m_pClass->m_pName, File(L"a.php"));
    Tree().RemoveFile(File(L"a.php"));
    Declare(Root(), L"Again", Php().m_pClass->m_pName, File(L"a.php"));
    ASSERT_TRUE(m_holder.Create(nullptr, 0, Win::RECT{0, 0, 300, 500}, Win::WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(pBar->Create(&m_holder));
    EXPECT_EQ(Rows(pBar),
              (std::vector<std::wstring>{L"Variables", L"Functions", L"Classes", L"  Again", L"Interfaces"}));
}

TEST_F(ClassViewTest, ADocumentOpenInTheProgramShowsItsMembersOnceAndTheirJumpOpensTheFile)
{
    QM::Testing::CTempFolder folder{"qm_classview"};
    const std::wstring sShop = folder.W() + L"/shop.php";
    std::ofstream(Win::ToUtf8(sShop), std::ios::binary)
        << "<?php\nclass Shop\n{\n    public function addItem($x) {}\n    public function total() {}\n}\n"
           "function pay($amount)\n{\n}\n";
    QM::SDK::IDocManager* pDocuments = Host().Get().GetDocManager();
    QM::SDK::IDocument* pShop = pDocuments->OpenDocument(sShop, nullptr, true);
    ASSERT_NE(pShop, nullptr);
    // The document's parse reaches the code model after its wait, in one merge of the file.
    // Below a function, what the model keeps below it: its parameters.
    const std::vector<std::wstring> aShown{L"Variables", L"Functions", L"  pay",       L"    amount", L"Classes",
                                           L"  Shop",    L"    addItem", L"      x",   L"    total",  L"Interfaces"};
    ASSERT_TRUE(PumpUntil([&] { return Rows() == aShown; }, 10000)) << ::testing::PrintToString(Rows());
    Settle();
    EXPECT_EQ(Rows(), aShown) << "each member once, though the merge announces it twice";

    // One place: Enter opens the file at the function with no dialog, from another file in front.
    const std::wstring sOther = folder.W() + L"/other.php";
    std::ofstream(Win::ToUtf8(sOther), std::ios::binary) << "<?php\n";
    ASSERT_NE(pDocuments->OpenDocument(sOther, nullptr, true), nullptr);
    ASSERT_EQ(pDocuments->GetActiveDocument()->GetPathName(), sOther);
    Win::CScriptedResponder responder;
    MakeEveryRow();
    HTREEITEM hPay = m_pBar->GetGroup(Php().m_pFunction->m_pName)->first_child;
    ASSERT_NE(hPay, nullptr);
    m_pBar->Control().SelectNode(CBarTreeCtrl::TModel::iterator(hPay));
    m_pBar->Control().OnKeyDown(Win::VK_RETURN);
    EXPECT_TRUE(responder.GetRequests().empty());
    ASSERT_NE(pDocuments->GetActiveDocument(), nullptr);
    EXPECT_EQ(pDocuments->GetActiveDocument()->GetPathName(), sShop);

    // Closed, a file outside the project leaves the model, and its rows go.
    pDocuments->CloseAll()->Close();
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 4; }, 5000)) << ::testing::PrintToString(Rows());
}

// A file's declarations as the test keeps them: what the bar must show follows from these alone.
struct SDecl
{
    int nKind; // 0 variable, 1 function, 2 class, 3 interface, 4 a kind without a group
    std::wstring sName;
    std::vector<std::wstring> aMethods; // classes and interfaces
};

TEST_F(ClassViewTest, ARandomRunOfDeclarationsErasuresAndReplacesKeepsTheRowsAsTheDeclarationsSay)
{
    ISynRegion* const aKinds[] = {Php().m_pVar->m_pName, Php().m_pFunction->m_pName, Php().m_pClass->m_pName,
                                  Php().m_pInterface->m_pName, Php().m_pGlobal->m_pFuncName};
    const wchar_t* const aGroups[] = {L"Variables", L"Functions", L"Classes", L"Interfaces"};
    const std::vector<std::wstring> aNames{L"alpha", L"Beta", L"beta", L"gamma", L"Delta", L"x", L"X1", L"y_2"};
    std::map<std::wstring, std::vector<SDecl>> files;
    std::mt19937 random(110);
    const auto Pick = [&](std::size_t n) { return std::size_t(random() % n); };

    const auto Expected = [&]
    {
        // (kind, name) -> the methods any file declares for it.
        std::map<std::pair<int, std::wstring>, std::set<std::wstring>> shown;
        for (const auto& [sFile, aDecls] : files)
            for (const SDecl& decl : aDecls)
                if (decl.nKind < 4)
                    shown[{decl.nKind, decl.sName}].insert(decl.aMethods.begin(), decl.aMethods.end());
        const auto ByName = [](const std::wstring& a, const std::wstring& b) { return CompareNodeNames(a, b) < 0; };
        std::vector<std::wstring> aLines;
        for (int nKind = 0; nKind < 4; ++nKind)
        {
            aLines.push_back(aGroups[nKind]);
            std::vector<std::wstring> aMembers;
            for (const auto& [key, methods] : shown)
                if (key.first == nKind)
                    aMembers.push_back(key.second);
            std::sort(aMembers.begin(), aMembers.end(), ByName);
            for (const std::wstring& sName : aMembers)
            {
                aLines.push_back(L"  " + sName);
                std::vector<std::wstring> aMethods(shown[{nKind, sName}].begin(), shown[{nKind, sName}].end());
                std::sort(aMethods.begin(), aMethods.end(), ByName);
                for (const std::wstring& sMethod : aMethods)
                    aLines.push_back(L"    " + sMethod);
            }
        }
        return aLines;
    };

    for (int nStep = 0; nStep < 300; ++nStep)
    {
        const std::size_t nOp = Pick(10);
        const std::wstring sFile = File(L"r" + std::to_wstring(Pick(5)) + L".php");
        if (nOp < 6)
        {
            // A declaration, as a file's merge brings it.
            SDecl decl{int(Pick(5)), aNames[Pick(aNames.size())], {}};
            CNode* pNode = Declare(Root(), decl.sName, aKinds[decl.nKind], sFile, int(Pick(50)));
            if (decl.nKind == 2 || decl.nKind == 3)
                for (std::size_t n = Pick(3); n > 0; --n)
                {
                    decl.aMethods.push_back(aNames[Pick(aNames.size())] + L"_m");
                    Declare(pNode, decl.aMethods.back(), Php().m_pFunction->m_pName, sFile, int(Pick(50)));
                }
            files[sFile].push_back(decl);
        }
        else if (nOp < 9)
        {
            // The file goes (closed, deleted): its members lose it, and go when nothing else declares them.
            Tree().RemoveFile(sFile);
            files.erase(sFile);
        }
        else
        {
            // A project's drop, then a new run's members.
            Model().ClearProjectMembers();
            files.clear();
        }
        ASSERT_EQ(Rows(), Expected()) << "after step " << nStep;
    }
    // Every row names a live node that names it back.
    for (CBarTreeCtrl::TModel::iterator it = m_pBar->Model().begin(); it.node; ++it)
    {
        if (it->pMember)
        {
            EXPECT_EQ(ItemOf(it->pMember), it.node);
        }
    }
}

} // namespace
