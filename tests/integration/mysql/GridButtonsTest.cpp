// The commands of the table views in the running program over its MariaDB server: each grid
// command's enable rule over the real data grid showing a real table (no current row, the
// first, a middle and the last row, an open editor), the limit commands over the table
// document's pages, the structure commands and the face switches over a table document in its
// states (nothing selected, a row selected, the rows' face shown, a table waiting to be
// compiled), Alt+F9 registered once per frame, and no exception out of an update.
#include "tests/integration/mysql/TableViewSupport.h"

#include "Interface/SDK/IGridControl.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Plugins/MySQL/ToolbarButtoms.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <type_traits>

namespace DbTreeTest
{

using namespace DbDesk;
namespace B = DbDesk::ButtomBitmap;

namespace
{

struct SState
{
    bool bEnabled;
    int nCheck;
};

// What an update said (a command that says nothing stays enabled, as on the host's toolbars);
// -1 for a check it left alone.
SState Update(QM::SDK::ICommand& cmd)
{
    Win::CCmdUI ui;
    cmd.UpdateUI(&ui);
    return {ui.m_bEnabled, ui.m_bCheckChanged ? ui.m_nCheck : -1};
}

// An update that fails whenever the command would be enabled (as a toolbar whose button went
// away under it); it keeps what it was told otherwise.
class CFailingCmdUI : public Win::CCmdUI
{
public:
    void Enable(Win::BOOL bOn) override
    {
        if (bOn)
            throw QM::Base::CWorkError(L"the button is gone", __LINE__, __FILE__);
        Win::CCmdUI::Enable(bOn);
    }
    void SetCheck(int) override { throw QM::Base::CWorkError(L"the button is gone", __LINE__, __FILE__); }
};

// The query window's controller as the limit commands see it: a result of a known or an
// unknown size, or none.
class CResult : public ISQLQueryController
{
public:
    CResult(bool bHas, std::int64_t nOffset, std::int64_t nTotal) : m_bHas(bHas), m_nOffset(nOffset), m_nTotal(nTotal) {}
    void Execute() override {}
    void StartLimit() override {}
    void PrevLimit() override {}
    void NextLimit() override {}
    void EndLimit() override {}
    void GetLimitState(std::int64_t& nOffset, int& nLimit, std::int64_t& nTotal) override
    {
        if (!m_bHas)
            return;
        nOffset = m_nOffset;
        nLimit = 100;
        nTotal = m_nTotal;
    }

private:
    bool m_bHas;
    std::int64_t m_nOffset, m_nTotal;
};

} // namespace

class GridButtons : public TableViews
{
protected:
    // A database of the statements ("%" stands for its name) registered under the label.
    void MakeDatabase(const std::string& sStatements, const std::wstring& sLabel)
    {
        m_sDb = Server().NewDatabase("qm_gridbuttons");
        std::string s;
        for (char c : sStatements)
            s += c == '%' ? m_sDb : std::string(1, c);
        Root(s);
        m_hDb = Connect(m_sDb, sLabel);
    }

    // The table's document with a data grid of its frame attached to it, pages of nLimit rows.
    QM::SDK::IGridControl* OpenWithGrid(const std::wstring& sTable, int nLimit = 100)
    {
        m_pDocument = Open(m_hDb, sTable);
        if (!m_pDocument)
            return nullptr;
        QM::SDK::IGridControl* pGrid = m_pDocument->GetFrame()->CreateGridControl(ViewOf(m_pDocument));
        pGrid->Move(0, 0, 400, 300);
        m_pDocument->SetLimit(nLimit, false);
        EXPECT_TRUE(m_pDocument->AttachGrid(pGrid));
        Pump();
        return pGrid;
    }

    template <class T> std::unique_ptr<T> Grid(QM::SDK::IGridControl* pGrid, const wchar_t* pszCaption, int nBitmap)
    {
        return std::make_unique<T>(&Host().Get(), pGrid, m_pDocument->GetFrame(), m_pDocument, pszCaption, nBitmap);
    }
    template <class T> std::unique_ptr<T> Table(const wchar_t* pszCaption, int nBitmap)
    {
        return std::make_unique<T>(&Host().Get(), m_pDocument->GetFrame(), m_pDocument, pszCaption, nBitmap);
    }

    std::string m_sDb;
    Win::HTREEITEM m_hDb = nullptr;
    CSQLTableDocument* m_pDocument = nullptr;
};

TEST_F(GridButtons, EachGridCommandFollowsTheCurrentRowAndTheEditor)
{
    MakeDatabase("CREATE TABLE `%`.rows3 (id INT PRIMARY KEY, v VARCHAR(5)); "
                 "INSERT INTO `%`.rows3 VALUES (1,'a'),(2,'b'),(3,'c'); CREATE TABLE `%`.none (id INT);",
                 L"Grid");

    using Maker = std::function<std::unique_ptr<QM::SDK::ICommand>(QM::SDK::IGridControl*)>;
    const auto grid = [this](auto* pNone, const wchar_t* pszCaption, int nBitmap) -> Maker
    {
        using T = std::remove_pointer_t<decltype(pNone)>;
        return [=, this](QM::SDK::IGridControl* pGrid) { return Grid<T>(pGrid, pszCaption, nBitmap); };
    };
    // The commands in the order of the columns of the table below.
    const std::vector<Maker> aMakers = {
        grid((CFirstRecordButtom*)nullptr, L"First Record", B::kFirstRecord),
        grid((CPriorPageButtom*)nullptr, L"Prior Page", B::kPriorPage),
        grid((CPriorRecordButtom*)nullptr, L"Prior Record", B::kPriorRecord),
        grid((CNextRecordButtom*)nullptr, L"Next Record", B::kNextRecord),
        grid((CNextPageButtom*)nullptr, L"Next Page", B::kNextPage),
        grid((CLastRecordButtom*)nullptr, L"Last Record", B::kLastRecord),
        grid((CAddRecordButtom*)nullptr, L"Insert Record", B::kInsertRecord),
        grid((CDeleteRecordButtom*)nullptr, L"Delete Record", B::kDeleteRecord),
        grid((CEditRecordButtom*)nullptr, L"Edit Record", B::kEditRecord),
        grid((CPostEditButtom*)nullptr, L"Post Edit", B::kPostEdit),
        grid((CCancelEditButtom*)nullptr, L"Cancel Edit", B::kCancelEdit),
    };
    struct SCase
    {
        const char* pszName;
        const wchar_t* pszTable;
        std::function<void(QM::SDK::IGridControl*)> fnReach;
        const char* pszEnabled; // one letter per command: E enabled, . disabled
    };
    const std::vector<SCase> aCases = {
        {"no current row", L"none", [](QM::SDK::IGridControl*) {}, "......E...."},
        {"first row", L"rows3", [](QM::SDK::IGridControl* g) { g->MoveFirst(); }, "...EEEEEE.."},
        {"middle row", L"rows3", [](QM::SDK::IGridControl* g) { g->MoveFirst(); g->MoveNext(); }, "EEEEEEEEE.."},
        {"last row", L"rows3", [](QM::SDK::IGridControl* g) { g->MoveLast(); }, "EEE...EEE.."},
        {"open editor", L"rows3", [](QM::SDK::IGridControl* g) { g->MoveFirst(); g->MoveNext(); g->EditCurrent(); },
         "EEEEEEEE.EE"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        QM::SDK::IGridControl* pGrid = OpenWithGrid(c.pszTable);
        ASSERT_NE(pGrid, nullptr);
        c.fnReach(pGrid);
        Pump();
        std::string sGot;
        for (const Maker& make : aMakers)
            sGot += Update(*make(pGrid)).bEnabled ? 'E' : '.';
        EXPECT_EQ(sGot, c.pszEnabled) << "row " << pGrid->GetCurrentRow() << " of " << pGrid->GetRowCount();
        // Copy Data asks the grid for its selection; the Insert Record state shows no grid
        // failure left it as it was.
        EXPECT_EQ(Update(*Grid<CCopyDataButtom>(pGrid, L"Copy Data", B::kCopy)).bEnabled, pGrid->HasSelection());
        if (pGrid->IsEditing())
            pGrid->CancelEdit();
    }
}

TEST_F(GridButtons, TheLimitCommandsFollowThePageOfTheTable)
{
    // A table of five rows paged two at a time.
    MakeDatabase("CREATE TABLE `%`.five (id INT PRIMARY KEY); INSERT INTO `%`.five VALUES (1),(2),(3),(4),(5);",
                 L"Limit");
    QM::SDK::IGridControl* pGrid = OpenWithGrid(L"five", 2);
    ASSERT_NE(pGrid, nullptr);
    ASSERT_NE(m_pDocument->FindTable(), nullptr);
    m_pDocument->FindTable()->WaitForCount();
    auto pStart = Grid<CStartLimitButtom>(pGrid, L"Start Limit", B::kStartLimit);
    auto pPrev = Grid<CPrevLimitButtom>(pGrid, L"Prior Limit", B::kPriorLimit);
    auto pNext = Grid<CNextLimitButtom>(pGrid, L"Next Limit", B::kNextLimit);
    auto pEnd = Grid<CEndLimitButtom>(pGrid, L"End Limit", B::kEndLimit);
    const auto states = [&]
    {
        std::string s;
        for (QM::SDK::ICommand* p : {static_cast<QM::SDK::ICommand*>(pStart.get()), static_cast<QM::SDK::ICommand*>(pPrev.get()),
                                     static_cast<QM::SDK::ICommand*>(pNext.get()), static_cast<QM::SDK::ICommand*>(pEnd.get())})
            s += Update(*p).bEnabled ? 'E' : '.';
        return s;
    };
    EXPECT_EQ(states(), "..EE");
    pNext->Execute(0);
    Pump();
    EXPECT_EQ(states(), "EEEE");
    pEnd->Execute(0);
    Pump();
    EXPECT_EQ(states(), "EE..");
    pStart->Execute(0);
    Pump();
    EXPECT_EQ(states(), "..EE");

    // A query window's result: its size not known yet keeps the forward moves on; without a
    // result (and without a query document) all four are off.
    for (const auto& [bHas, nOffset, nTotal, pszExpected] :
         {std::tuple{true, std::int64_t(0), std::int64_t(-1), "..EE"}, std::tuple{true, std::int64_t(100), std::int64_t(150), "EE.."},
          std::tuple{false, std::int64_t(0), std::int64_t(0), "...."}})
    {
        CResult result(bHas, nOffset, nTotal);
        std::string s;
        for (auto* p : std::initializer_list<QM::SDK::ICommand*>{
                 new CStartLimitButtom(&Host().Get(), &result, pGrid, nullptr, nullptr, L"Start Limit", B::kStartLimit),
                 new CPrevLimitButtom(&Host().Get(), &result, pGrid, nullptr, nullptr, L"Prior Limit", B::kPriorLimit),
                 new CNextLimitButtom(&Host().Get(), &result, pGrid, nullptr, nullptr, L"Next Limit", B::kNextLimit),
                 new CEndLimitButtom(&Host().Get(), &result, pGrid, nullptr, nullptr, L"End Limit", B::kEndLimit)})
        {
            s += Update(*p).bEnabled ? 'E' : '.';
            p->Release();
        }
        EXPECT_EQ(s, pszExpected) << "offset " << nOffset << ", total " << nTotal << (bHas ? "" : ", no result");
    }
}

TEST_F(GridButtons, TheStructureCommandsAndTheFaceSwitchesFollowTheDocument)
{
    MakeDatabase("CREATE TABLE `%`.t (a INT, b INT);", L"Struct");
    m_pDocument = Open(m_hDb, L"t");
    ASSERT_NE(m_pDocument, nullptr);
    CSQLTableView* pView = ViewOf(m_pDocument);
    ASSERT_NE(pView, nullptr);

    // The commands in the order of the letters below; Fields and Data also say their check
    // (C checked, u not).
    const auto states = [this]
    {
        std::string s;
        s += Update(*Table<CRefreshButtom>(L"Refresh", B::kRefresh)).bEnabled ? 'E' : '.';
        s += Update(*Table<CCompeteButtom>(L"Compile", B::kCompile)).bEnabled ? 'E' : '.';
        s += Update(*Table<CRemoveButtom>(L"Remove", B::kRemove)).bEnabled ? 'E' : '.';
        s += Update(*Table<CEditFieldButtom>(L"Edit...", B::kNone)).bEnabled ? 'E' : '.';
        s += Update(*Table<CCopyFieldButtom>(L"Copy", B::kCopy)).bEnabled ? 'E' : '.';
        s += Update(*Table<CBitmapImplButtom>(L"New Field...", B::kNewField)).bEnabled ? 'E' : '.';
        for (const SState st : {Update(*Table<CFieldToolbarButtom>(L"Fields", B::kFields)),
                                Update(*Table<CDataToolbarButtom>(L"Data", B::kData))})
        {
            s += st.bEnabled ? 'E' : '.';
            s += st.nCheck == 1 ? 'C' : 'u';
        }
        return s;
    };
    SelectRows(pView, {});
    EXPECT_EQ(states(), "E....EECEu") << "nothing selected";
    SelectRows(pView, {1});
    EXPECT_EQ(states(), "E.EEEEECEu") << "a row selected";
    // The rows' face: the structure commands have no view to act on.
    Table<CDataToolbarButtom>(L"Data", B::kData)->Execute(0);
    EXPECT_EQ(m_pDocument->GetViewMode(), CSQLTableDocument::kData);
    EXPECT_FALSE(pView->IsWindowVisible());
    EXPECT_EQ(states(), "E....EEuEC") << "the rows' face";
    Table<CFieldToolbarButtom>(L"Fields", B::kFields)->Execute(0);
    EXPECT_TRUE(pView->IsWindowVisible());
    EXPECT_EQ(states(), "E.EEEEECEu") << "the structure again";

    // Remove with three selected fields asks once, for the last of them, and removes them all.
    Root("ALTER TABLE `" + m_sDb + "`.t ADD c INT, ADD d INT;");
    m_pDocument->SetConnection(m_pDocument->GetConnection());
    SelectRows(pView, {0, 2, 3});
    m_responder.Push(Win::IDYES);
    Table<CRemoveButtom>(L"Remove", B::kRemove)->Execute(0);
    ASSERT_FALSE(m_responder.GetRequests().empty());
    EXPECT_EQ(m_responder.GetRequests().back().sText, L"Do you want to delete the field 'd'?");
    EXPECT_EQ(Rows(pView), VS{L"b|INTEGER|11|0|NO|"});
    EXPECT_EQ(Root("SHOW COLUMNS FROM `" + m_sDb + "`.t;").substr(0, 2), "b\t");

    // A table made in the client: Compile on, Refresh off, until it is created.
    Select(m_hDb);
    AnswerName(L"draft");
    Bar().CreateTableInSelected();
    Pump();
    m_pDocument = dynamic_cast<CSQLTableDocument*>(Host().Get().GetDocManager()->GetActiveDocument());
    ASSERT_NE(m_pDocument, nullptr);
    ASSERT_TRUE(m_pDocument->IsNewTable());
    EXPECT_EQ(states(), ".E...EECEu") << "a new table";
    DbDesk::CSQLField* pField = m_pDocument->FindTable()->NewColumn();
    pField->m_sName = L"n";
    pField->m_sType = L"INTEGER";
    pField->m_nSize = 11;
    Table<CCompeteButtom>(L"Compile", B::kCompile)->Execute(0);
    EXPECT_FALSE(m_pDocument->IsNewTable());
    EXPECT_EQ(states().substr(0, 2), "E.") << "compiled";
}

TEST_F(GridButtons, AltF9IsRegisteredOncePerFrame)
{
    MakeDatabase("CREATE TABLE `%`.q1 (a INT); CREATE TABLE `%`.q2 (a INT);", L"F9");
    QM::SDK::ICommandsStorage* pStorage = Host().Get().GetMainFrame()->GetCommandsStorage();
    QM::SDK::IHotKeyManager* pKeys = Host().Get().GetMainFrame()->GetHotKeyManager();
    const auto executes = [&](QM::SDK::IChildFrame* pFrame)
    {
        int n = 0;
        for (QM::SDK::ICommand* pCmd : pStorage->GetCommands())
            if (QM::Base::IsAlive(pCmd) && pCmd->GetId() == 0 && pCmd->GetCaption() == L"Execute" &&
                pCmd->GetOwnerFrame() == reinterpret_cast<std::intptr_t>(pFrame))
            {
                ++n;
                EXPECT_EQ(pKeys->GetHotKeys(pCmd),
                          (std::vector<std::pair<int, int>>{{int(Win::VK_F9), QM::SDK::kHotKeyAlt}}));
            }
        return n;
    };
    std::vector<QM::SDK::IChildFrame*> aFrames;
    for (const wchar_t* pszTable : {L"q1", L"q2"})
    {
        CSQLTableDocument* pDocument = Open(m_hDb, pszTable);
        ASSERT_NE(pDocument, nullptr);
        QM::SDK::IChildFrame* pFrame = pDocument->GetFrame();
        QM::SDK::IToolBar* pBar = pFrame->AddToolBar(10273, L"Query Toolbar");
        ASSERT_NE(pBar, nullptr);
        // The toolbar and a second time (as a view made again would): one command of the frame.
        for (int i = 0; i < 2; ++i)
            pBar->AddButton(new CExecuteButtom(&Host().Get(), nullptr, pFrame, pDocument, L"Execute", B::kExecute), -1,
                            Win::RECT{}, 0);
        aFrames.push_back(pFrame);
    }
    EXPECT_EQ(executes(aFrames[0]), 1);
    EXPECT_EQ(executes(aFrames[1]), 1);
}

TEST_F(GridButtons, AnUpdateNeverLetsAnExceptionOut)
{
    MakeDatabase("CREATE TABLE `%`.t (a INT);", L"Fail");
    m_pDocument = Open(m_hDb, L"t");
    ASSERT_NE(m_pDocument, nullptr);
    SelectRows(ViewOf(m_pDocument), {0});
    QM::SDK::IGridControl* pGrid = m_pDocument->GetFrame()->CreateGridControl(ViewOf(m_pDocument));
    // Refresh, Edit..., Remove and the grid's commands stay as they were; Copy, Fields and Data
    // are turned off.
    struct SCase
    {
        std::unique_ptr<QM::SDK::ICommand> pCmd;
        bool bDisabled;
    };
    std::vector<SCase> aCases;
    aCases.push_back({Table<CRefreshButtom>(L"Refresh", B::kRefresh), false});
    aCases.push_back({Table<CEditFieldButtom>(L"Edit...", B::kNone), false});
    aCases.push_back({Table<CRemoveButtom>(L"Remove", B::kRemove), false});
    aCases.push_back({Grid<CAddRecordButtom>(pGrid, L"Insert Record", B::kInsertRecord), false});
    aCases.push_back({Table<CCopyFieldButtom>(L"Copy", B::kCopy), true});
    aCases.push_back({Table<CFieldToolbarButtom>(L"Fields", B::kFields), true});
    aCases.push_back({Table<CDataToolbarButtom>(L"Data", B::kData), true});
    for (SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pCmd->GetCaption()));
        CFailingCmdUI ui;
        EXPECT_NO_THROW(c.pCmd->UpdateUI(&ui));
        EXPECT_EQ(ui.m_bEnableChanged, c.bDisabled);
        if (c.bDisabled)
        {
            EXPECT_FALSE(ui.m_bEnabled);
        }
    }
}

} // namespace DbTreeTest
