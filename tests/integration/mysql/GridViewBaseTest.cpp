// What the faces of a table document share, in the running program over its MariaDB server:
// the table selector on the view's toolbar (the current table alone between drop-downs, the
// database's tables read when the list drops down, without the tables made in the client and
// not yet created, no switch while the list is being rewritten, "*" while a table waits to be
// compiled, a selector per view), the view's parent frame checked before it is used, and the
// views made by class name.
#include "tests/integration/mysql/TableViewSupport.h"

#include "Interface/Base/Exception.h"
#include "Kit/MDIFrameWnd.h"
#include "Quillmere/Toolbars/ToolbarHandlers.h"

namespace DbTreeTest
{

namespace
{

Kit::CToolBarComboBoxButton* ComboOf(QM::IBCG::IBCGComboBoxHL* pSelector)
{
    auto* pHandler = dynamic_cast<CBCGComboBoxHandler*>(pSelector);
    return pHandler ? pHandler->GetButton() : nullptr;
}

VS Items(QM::IBCG::IBCGComboBoxHL* pSelector)
{
    VS a;
    if (Kit::CToolBarComboBoxButton* pCombo = ComboOf(pSelector))
        for (int i = 0; i < pCombo->GetCount(); ++i)
            a.push_back(pCombo->GetItem(i));
    return a;
}

// Drops the list down and closes it again, as a click on its arrow and Escape do.
void DropDown(QM::IBCG::IBCGComboBoxHL* pSelector)
{
    Kit::CToolBarComboBoxButton* pCombo = ComboOf(pSelector);
    ASSERT_NE(pCombo, nullptr);
    ASSERT_NE(pCombo->GetComboBox(), nullptr);
    pCombo->GetComboBox()->ShowDropDown(true);
    Pump();
    pCombo->GetComboBox()->ShowDropDown(false);
    Pump();
}

} // namespace

class GridViewBase : public TableViews
{
};

TEST_F(GridViewBase, TheSelectorListsTheDatabaseOnlyWhileDroppedDownAndSwitchesTheTable)
{
    const std::string sDb = Server().NewDatabase("qm_selector");
    Root("CREATE TABLE `" + sDb + "`.alpha (a INT); CREATE TABLE `" + sDb + "`.beta (b INT);"
         "CREATE TABLE `" + sDb + "`.gamma (g INT);");
    Win::HTREEITEM hDb = Connect(sDb, L"Sel");
    CSQLTableDocument* pDocument = Open(hDb, L"beta");
    ASSERT_NE(pDocument, nullptr);
    CSQLTableView* pView = ViewOf(pDocument);
    ASSERT_NE(pView, nullptr);
    QM::IBCG::IBCGComboBoxHL* pSelector = pView->GetTableSelector();
    ASSERT_NE(pSelector, nullptr);
    EXPECT_EQ(Items(pSelector), VS{L"beta"});
    EXPECT_EQ(pSelector->GetText(), L"beta");

    // A table made in the client and not yet created is no table to switch to.
    Select(hDb);
    AnswerName(L"fresh");
    Bar().CreateTableInSelected();
    Pump();
    ASSERT_NE(Find(hDb, L"fresh*"), nullptr);
    DropDown(pSelector);
    EXPECT_EQ(Items(pSelector), (VS{L"alpha", L"beta", L"gamma"}));
    EXPECT_EQ(pSelector->GetText(), L"beta");

    // Shown again, the view lists its table alone.
    pView->ShowView(Win::SW_SHOW);
    EXPECT_EQ(Items(pSelector), VS{L"beta"});

    // Picking another table switches the document to it, its columns read.
    DropDown(pSelector);
    ASSERT_TRUE(pSelector->SelectItem(L"gamma"));
    pSelector->NotifySelection();
    Pump();
    EXPECT_EQ(pDocument->GetTableName(), L"gamma");
    EXPECT_EQ(pDocument->Win::CDocument::GetTitle(), Win::FromUtf8(sDb) + L".gamma on Sel");
    EXPECT_EQ(Items(pSelector), VS{L"gamma"});
    ASSERT_EQ(pView->GetFieldList()->GetItemCount(), 1);
    EXPECT_EQ(pView->GetFieldList()->GetItemText(0, 0), L"g");
}

TEST_F(GridViewBase, APickWhileTheListIsRewrittenDoesNotSwitch)
{
    const std::string sDb = Server().NewDatabase("qm_refill");
    Root("CREATE TABLE `" + sDb + "`.one (a INT); CREATE TABLE `" + sDb + "`.two (b INT);");
    CSQLTableDocument* pDocument = Open(Connect(sDb, L"Refill"), L"two");
    ASSERT_NE(pDocument, nullptr);
    QM::IBCG::IBCGComboBoxHL* pSelector = ViewOf(pDocument)->GetTableSelector();
    ASSERT_NE(pSelector, nullptr);
    // The list is read again at the drop-down and the server fails it: while its "SQL Error"
    // box is up, in the middle of the refill, the user picks "one" in the list.
    pDocument->FindDatabase()->ClearTables();
    Root("DROP DATABASE `" + sDb + "`;");
    std::wstring sBox;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            sBox = request.sCaption;
            pSelector->AddItem(L"one", 0);
            pSelector->SelectItem(L"one");
            pSelector->NotifySelection();
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    DropDown(pSelector);
    EXPECT_EQ(sBox, L"SQL Error");
    EXPECT_EQ(pDocument->GetTableName(), L"two");
    ViewOf(pDocument)->ShowView(Win::SW_SHOW);
    EXPECT_EQ(Items(pSelector), VS{L"two"});
}

TEST_F(GridViewBase, AnUncompiledTableShowsItsMarkUntilItIsCreated)
{
    const std::string sDb = Server().NewDatabase("qm_mark");
    Win::HTREEITEM hDb = Connect(sDb, L"Mark");
    Select(hDb);
    AnswerName(L"draft");
    Bar().CreateTableInSelected();
    Pump();
    auto* pDocument = dynamic_cast<CSQLTableDocument*>(Host().Get().GetDocManager()->GetActiveDocument());
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->GetTitleText(true), L"draft*");
    EXPECT_EQ(pDocument->GetTitleText(false), L"draft");
    QM::IBCG::IBCGComboBoxHL* pSelector = ViewOf(pDocument)->GetTableSelector();
    ASSERT_NE(pSelector, nullptr);
    EXPECT_EQ(pSelector->GetText(), L"draft*");
    // Its drop-down lists the database's tables (none), and the mark stays.
    DropDown(pSelector);
    EXPECT_EQ(Items(pSelector), VS{});
    ViewOf(pDocument)->ShowView(Win::SW_SHOW);
    EXPECT_EQ(Items(pSelector), VS{L"draft*"});

    // A column, then Compile: the table is on the server and the mark goes.
    DbDesk::CSQLField* pField = pDocument->FindTable()->NewColumn();
    pField->m_sName = L"n";
    pField->m_sType = L"INTEGER";
    pField->m_nSize = 11;
    ASSERT_TRUE(pDocument->Compile(false));
    EXPECT_EQ(pSelector->GetText(), L"draft");
    DropDown(pSelector);
    EXPECT_EQ(Items(pSelector), VS{L"draft"});
}

TEST_F(GridViewBase, TwoViewsOfOneDocumentKeepSelectorsOfTheirOwn)
{
    const std::string sDb = Server().NewDatabase("qm_twoviews");
    Root("CREATE TABLE `" + sDb + "`.left_t (a INT); CREATE TABLE `" + sDb + "`.right_t (b INT);");
    CSQLTableDocument* pDocument = Open(Connect(sDb, L"Two"), L"left_t");
    ASSERT_NE(pDocument, nullptr);
    CSQLTableView* pFirst = ViewOf(pDocument);
    ASSERT_NE(pFirst, nullptr);
    // A second view of the document in its frame, made as the document makes its views.
    auto* pSecond = dynamic_cast<CSQLTableView*>(DbDesk::CSQLBaseView::CreateByClassName("CSQLTableView"));
    ASSERT_NE(pSecond, nullptr);
    pDocument->AddView(pSecond);
    pSecond->SetParentFrame(pFirst->GetParentFrame());
    ASSERT_TRUE(pSecond->Create(pFirst->GetParent(), 0xE901, Win::RECT{0, 0, 300, 200}, Win::WS_CHILD));
    ASSERT_NE(pSecond->GetTableSelector(), nullptr);
    EXPECT_NE(pSecond->GetTableSelector(), pFirst->GetTableSelector());
    EXPECT_NE(pSecond->GetToolbar(), pFirst->GetToolbar());

    // One view's drop-down leaves the other's list alone; a pick there switches the document,
    // and each view shows the new table when it shows.
    DropDown(pSecond->GetTableSelector());
    EXPECT_EQ(Items(pSecond->GetTableSelector()), (VS{L"left_t", L"right_t"}));
    EXPECT_EQ(Items(pFirst->GetTableSelector()), VS{L"left_t"});
    ASSERT_TRUE(pSecond->GetTableSelector()->SelectItem(L"right_t"));
    pSecond->GetTableSelector()->NotifySelection();
    Pump();
    EXPECT_EQ(pDocument->GetTableName(), L"right_t");
    pFirst->ShowView(Win::SW_SHOW);
    pSecond->ShowView(Win::SW_SHOW);
    EXPECT_EQ(Items(pFirst->GetTableSelector()), VS{L"right_t"});
    EXPECT_EQ(Items(pSecond->GetTableSelector()), VS{L"right_t"});
    // The view deletes itself with its window.
    pSecond->DestroyWindow();
    Pump();
    EXPECT_EQ(ViewOf(pDocument), pFirst);
}

TEST_F(GridViewBase, TheParentFrameIsCheckedBeforeItIsUsed)
{
    // The views are made by class name.
    EXPECT_EQ(DbDesk::CSQLBaseView::CreateByClassName("CSQLNoSuchView"), nullptr);
    std::unique_ptr<Win::CView> pMade(DbDesk::CSQLBaseView::CreateByClassName("CSQLTableView"));
    auto* pView = dynamic_cast<CSQLTableView*>(pMade.get());
    ASSERT_NE(pView, nullptr);

    const auto expectViolation = [pView]
    {
        try
        {
            pView->GetChildFrame();
            ADD_FAILURE() << "no access violation";
        }
        catch (const QM::Base::CAccessViolation& e)
        {
            EXPECT_EQ(e.GetLine(), 149);
            EXPECT_EQ(e.GetFile(), "Components\\SQLQueryDocument\\SQLTableView");
        }
    };
    // No frame, and a frame that is no child frame (the main window).
    expectViolation();
    pView->SetParentFrame(Host().Get().GetMainFrame()->GetFrameWnd());
    expectViolation();

    // A live child frame is answered; once it is destroyed, it is not read again.
    const std::string sDb = Server().NewDatabase("qm_frame");
    Root("CREATE TABLE `" + sDb + "`.t (a INT);");
    CSQLTableDocument* pDocument = Open(Connect(sDb, L"Frm"), L"t");
    ASSERT_NE(pDocument, nullptr);
    QM::SDK::IChildFrame* pFrame = pDocument->GetFrame();
    ASSERT_NE(pFrame, nullptr);
    CSQLTableView other;
    other.SetParentFrame(dynamic_cast<Win::CWnd*>(pFrame));
    EXPECT_EQ(other.GetChildFrame(), pFrame);
    EXPECT_EQ(ViewOf(pDocument)->GetChildFrame(), pFrame);
    ASSERT_TRUE(pDocument->Close());
    Pump();
    pView = &other;
    expectViolation();
}

} // namespace DbTreeTest
