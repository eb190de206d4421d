// Query windows in the running program over its MariaDB server: which documents become one (an
// SQL file in any letter case, not a text file), the split with the result grid under the
// editor, the connection box (the tree's labels, refilled as the list changes, only a listed
// label kept as the default), Execute of a typed SELECT, an UPDATE and a statement the server
// refuses with their lines in the "Output" bar, an empty default running nothing, Escape
// stopping a long statement while the program keeps running, Execute reading "Cancel" while the
// statement runs and a click on it stopping it, the running time on the status bar, New SQL
// File on a database node, and a closed window's controller hearing nothing more.
#include "tests/integration/mysql/DataViewSupport.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Kit/ToolBar.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Win/Gui/BoundedWait.h"
#include "Win/Gui/Splitter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <fstream>

namespace DbTreeTest
{

class QueryDoc : public DataViews
{
protected:
    void SetUp() override
    {
        DataViews::SetUp();
        m_sDefault = Registry()->ReadString(L"MySQL", L"DefConnection");
    }
    void TearDown() override
    {
        for (QM::SDK::IDocument* p : m_aDocuments)
            if (QM::Base::IsAlive(p))
            {
                if (auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(p); pText && pText->IsModified())
                    m_responder.Push(Win::IDNO);
                p->Close();
            }
        Pump();
        Registry()->WriteString(L"MySQL", L"DefConnection", m_sDefault);
        DataViews::TearDown();
    }

    static CSQLFileDocImpl* ControllerOf(QM::SDK::IDocument* pDocument)
    {
        return Plugin()->GetFileFrames().Find(pDocument);
    }

    QM::SDK::IDocument* OpenFile(const std::string& sName, const std::string& sText)
    {
        const std::string sPath = m_folder.Path() + "/" + sName;
        std::ofstream(sPath) << sText;
        QM::SDK::IDocument* p = Host().Get().GetDocManager()->OpenAndShowDocument(Win::FromUtf8(sPath), nullptr);
        Pump();
        EXPECT_NE(p, nullptr) << sName;
        if (p)
            m_aDocuments.push_back(p);
        return p;
    }

    // A query window over the label's database, chosen in its box as the user picks it.
    CSQLFileDocImpl* OpenQuery(const std::wstring& sLabel)
    {
        QM::SDK::IDocument* pDocument = OpenFile("q" + std::to_string(m_aDocuments.size()) + ".sql", "");
        CSQLFileDocImpl* pQuery = pDocument ? ControllerOf(pDocument) : nullptr;
        EXPECT_NE(pQuery, nullptr);
        if (!pQuery || !pQuery->GetDataView())
            return nullptr;
        QM::IBCG::IBCGComboBoxHL* pBox = pQuery->GetDataView()->GetConnectionSelector();
        EXPECT_TRUE(pBox->SelectItem(sLabel.c_str())) << Win::ToUtf8(sLabel);
        pBox->sigControlNotify(QM::IBCG::kComboSelEndOk);
        return pQuery;
    }

    static QM::Editor::IDocBuffer* BufferOf(CSQLFileDocImpl* pQuery)
    {
        auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pQuery->GetDocument());
        return pText && pText->GetController() ? pText->GetController()->GetDocBuffer() : nullptr;
    }
    // The editor's text replaced, as a paste over everything would.
    static void SetText(CSQLFileDocImpl* pQuery, const std::wstring& sText)
    {
        QM::Editor::IDocBuffer* pBuffer = BufferOf(pQuery);
        ASSERT_NE(pBuffer, nullptr);
        QM::Editor::CTextIterator from = pBuffer->Begin(), to = pBuffer->End();
        pBuffer->DeleteText(from, to);
        pBuffer->InsertText(pBuffer->Begin(), sText);
    }
    // Execute from the window's toolbar; the "Output" bar's lines it added.
    static VS Execute(CSQLFileDocImpl* pQuery)
    {
        const std::size_t nBefore = OutputLines().size();
        Run(pQuery->GetFrame(), L"Execute");
        return OutputLines(nBefore);
    }

    // A click as the window system delivers it: at the widget's middle in its window, and to
    // whatever widget is there.
    static void ClickAsTheUser(QWidget* pWidget)
    {
        QWindow* pWindow = pWidget->window()->windowHandle();
        ASSERT_NE(pWindow, nullptr);
        const QPoint at = pWindow->mapFromGlobal(pWidget->mapToGlobal(pWidget->rect().center()));
        QTest::mouseClick(pWindow, Qt::LeftButton, {}, at);
    }

    QM::Testing::CTempFolder m_folder{"qm_querydoc"};
    std::vector<QM::SDK::IDocument*> m_aDocuments;
    std::wstring m_sDefault;
};

TEST_F(QueryDoc, AnSqlFileInAnyCaseGetsTheResultGridUnderItsEditorAndATextFileNone)
{
    for (const char* pszName : {"q.sql", "Q.SQL"})
    {
        SCOPED_TRACE(pszName);
        QM::SDK::IDocument* pDocument = OpenFile(pszName, "SELECT 1;\n");
        CSQLFileDocImpl* pQuery = ControllerOf(pDocument);
        ASSERT_NE(pQuery, nullptr);
        Win::CSplitterWnd* pSplitter = pQuery->GetSplitter();
        ASSERT_NE(pSplitter, nullptr);
        EXPECT_EQ(pSplitter->GetRowCount(), 2);
        EXPECT_EQ(pSplitter->GetColumnCount(), 1);
        EXPECT_TRUE(pSplitter->IsWindowVisible());
        // The editor above (the document's own view), the grid below.
        auto* pEditor = dynamic_cast<QM::SDK::IStandartView*>(pSplitter->GetPane(0, 0));
        ASSERT_NE(pEditor, nullptr);
        EXPECT_EQ(pSplitter->GetPane(1, 0), pQuery->GetDataView());
        EXPECT_EQ(BufferOf(pQuery)->GetText(L"\n"), L"SELECT 1;\n");
        CSQLDataView* pView = pQuery->GetDataView();
        ASSERT_NE(pView->GetGrid(), nullptr);
        ASSERT_NE(pView->GetConnectionSelector(), nullptr);
        // Query mode: Execute and the connection box, no record editing.
        EXPECT_NE(FrameCommand(pQuery->GetFrame(), L"Execute"), nullptr);
        EXPECT_EQ(FrameCommand(pQuery->GetFrame(), L"Insert Record"), nullptr);
        EXPECT_EQ(pView->GetTableSelector(), nullptr);
    }
    QM::SDK::IDocument* pText = OpenFile("notes.txt", "SELECT 1;\n");
    EXPECT_EQ(ControllerOf(pText), nullptr);
}

TEST_F(QueryDoc, TheBoxListsTheTreesLabelsAndKeepsOnlyAListedOneAsTheDefault)
{
    MakeDatabase("", L"Local", "shop");
    const std::wstring sLocal = L"Local:" + Win::FromUtf8(m_sDb);
    Registry()->WriteString(L"MySQL", L"DefConnection", sLocal);
    CSQLFileDocImpl* pQuery = OpenQuery(sLocal);
    ASSERT_NE(pQuery, nullptr);
    QM::IBCG::IBCGComboBoxHL* pBox = pQuery->GetDataView()->GetConnectionSelector();
    EXPECT_EQ(pBox->GetText(), sLocal) << "the stored default is selected";
    EXPECT_GE(pBox->FindItem(sLocal.c_str()), 0);

    // A connection registered meanwhile shows at once.
    const std::string sOther = Server().NewDatabase("other");
    Register(Admin(sOther, L"Remote"));
    m_aLabels.push_back(L"Remote");
    Pump();
    const std::wstring sRemote = L"Remote:" + Win::FromUtf8(sOther);
    EXPECT_GE(pBox->FindItem(sRemote.c_str()), 0);
    EXPECT_EQ(pBox->GetText(), sLocal);

    // Picking a label stores it for every window; a text naming no connection is not kept.
    ASSERT_TRUE(pBox->SelectItem(sRemote.c_str()));
    pBox->sigControlNotify(QM::IBCG::kComboSelEndOk);
    EXPECT_EQ(Registry()->ReadString(L"MySQL", L"DefConnection"), sRemote);
    pBox->SetText(L"Remote:typo", 0);
    pBox->sigControlMessage(Win::WM_KEYDOWN, 0, Win::VK_RETURN);
    EXPECT_EQ(Registry()->ReadString(L"MySQL", L"DefConnection"), sRemote);
    EXPECT_EQ(pBox->GetText(), sRemote) << "the box shows the label in use again";
    EXPECT_EQ(pQuery->GetCurrentLabel(), sRemote);

    // A window opened later starts on the stored default.
    CSQLFileDocImpl* pLater = ControllerOf(OpenFile("later.sql", ""));
    ASSERT_NE(pLater, nullptr);
    EXPECT_EQ(pLater->GetDataView()->GetConnectionSelector()->GetText(), sRemote);

    // A closed window's controller hears nothing more of the tree.
    QM::SDK::IDocument* pDocument = pQuery->GetDocument();
    pDocument->Close();
    Pump();
    m_aDocuments.erase(std::find(m_aDocuments.begin(), m_aDocuments.end(), pDocument));
    EXPECT_EQ(ControllerOf(pDocument), nullptr);
    Unregister(L"Remote");
    m_aLabels.pop_back();
    Pump();
    EXPECT_LT(pLater->GetDataView()->GetConnectionSelector()->FindItem(sRemote.c_str()), 0);
}

TEST_F(QueryDoc, ExecuteShowsTheRowsOrTheServersAnswerInTheOutputBar)
{
    MakeDatabase("CREATE TABLE `%`.items (id INT PRIMARY KEY, n INT);"
                 "INSERT INTO `%`.items SELECT seq, seq * 2 FROM `%`.seq_1_to_250;",
                 L"Exec");
    CSQLFileDocImpl* pQuery = OpenQuery(L"Exec:" + Win::FromUtf8(m_sDb));
    ASSERT_NE(pQuery, nullptr);
    CSQLDataView* pView = pQuery->GetDataView();

    // Typed into the editor as the user types it.
    QWidget* pEditor = dynamic_cast<Win::CWnd*>(pQuery->GetSplitter()->GetPane(0, 0))->GetWidget();
    ASSERT_NE(pEditor, nullptr);
    pQuery->GetSplitter()->GetPane(0, 0)->SetFocus();
    QTest::keyClicks(pEditor, QString::fromUtf8("SELECT id, n FROM items ORDER BY id"));
    Pump();
    EXPECT_EQ(Execute(pQuery), (VS{L"100 rows fetched."}));
    EXPECT_EQ(pView->GetGrid()->GetRowCount(), 100);
    EXPECT_EQ(pView->GetRecordsText(), L"Records 100 from ? (1 - 100)");
    ASSERT_NE(pQuery->ResultTable(), nullptr);
    EXPECT_EQ(pQuery->ResultTable()->FindCell(0, 1)->value.lVal, 2);
    // The page moves read on from the open result.
    Run(pQuery->GetFrame(), L"Next Limit");
    EXPECT_EQ(pQuery->ResultTable()->FindCell(0, 0)->value.lVal, 101);
    Run(pQuery->GetFrame(), L"End Limit");
    EXPECT_EQ(pView->GetRecordsText(), L"Records 50 from 250 (201 - 250)");
    EXPECT_EQ(pView->GetGrid()->GetRowCount(), 50);

    SetText(pQuery, L"UPDATE items SET n = 0 WHERE id <= 3");
    EXPECT_EQ(Execute(pQuery), (VS{L"Query OK, 3 rows affected."}));
    EXPECT_EQ(Root("SELECT COUNT(*) FROM `" + m_sDb + "`.items WHERE n = 0;"), "3\n");
    EXPECT_EQ(pView->GetGrid()->GetRowCount(), 0);
    EXPECT_FALSE(pView->IsShowingRecordsText()) << "no result set, no records";

    // The server's own text, as an error line, and the bar brought into view.
    auto* pBar = dynamic_cast<COutputBar*>(Host().Get().GetMainFrame()->GetOutputBar());
    ASSERT_NE(pBar, nullptr);
    SetText(pQuery, L"SELEC id FROM items");
    const VS aError = Execute(pQuery);
    ASSERT_EQ(aError.size(), 1u);
    EXPECT_NE(aError[0].find(L"You have an error in your SQL syntax"), std::wstring::npos) << Win::ToUtf8(aError[0]);
    EXPECT_EQ(aError[0].rfind(L"Error:\t", 0), 0u) << "line kind 1";
    auto* pBarWnd = dynamic_cast<Win::CWnd*>(pBar->GetOutputWnd());
    ASSERT_NE(pBarWnd, nullptr);
    EXPECT_TRUE(pBarWnd->IsWindowVisible());
    EXPECT_EQ(pView->GetGrid()->GetRowCount(), 0);

    // With no default and nothing picked, Execute finds no database and does nothing.
    Registry()->WriteString(L"MySQL", L"DefConnection", L"");
    CSQLFileDocImpl* pNone = ControllerOf(OpenFile("none.sql", "SELECT 1"));
    ASSERT_NE(pNone, nullptr);
    EXPECT_EQ(pNone->GetDataView()->GetConnectionSelector()->GetText(), L"");
    EXPECT_EQ(Execute(pNone), VS{});
    EXPECT_FALSE(pNone->HasResult());
}

TEST_F(QueryDoc, ALargeResultLeftUnreadIsStoppedOnTheServerAndTheNextStatementRuns)
{
    MakeDatabase("CREATE TABLE `%`.big (id INT PRIMARY KEY, pad CHAR(200));"
                 "INSERT INTO `%`.big SELECT seq, REPEAT('x', 200) FROM `%`.seq_1_to_300000;",
                 L"Large");
    CSQLFileDocImpl* pQuery = OpenQuery(L"Large:" + Win::FromUtf8(m_sDb));
    ASSERT_NE(pQuery, nullptr);
    const auto rowsSent = [&]
    { return std::stoll(Root("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS"
                             " WHERE VARIABLE_NAME = 'ROWS_SENT';")); };
    SetText(pQuery, L"SELECT * FROM big");
    const long long nBefore = rowsSent();
    EXPECT_EQ(Execute(pQuery), (VS{L"100 rows fetched."}));
    // The next statement takes the connection: the rows the first one still had to send are not
    // all read through, and the stop of the first one does not reach the second.
    SetText(pQuery, L"SELECT COUNT(*) FROM big");
    EXPECT_EQ(Execute(pQuery), (VS{L"1 rows fetched."}));
    EXPECT_EQ(pQuery->ResultTable()->FindCell(0, 0)->value.llVal, 300000);
    EXPECT_LT(rowsSent() - nBefore, 150000) << "the first result was read to its end";
    SetText(pQuery, L"SELECT 1");
    EXPECT_EQ(Execute(pQuery), (VS{L"1 rows fetched."}));
}

TEST_F(QueryDoc, EscapeStopsALongStatementWhileTheProgramKeepsRunning)
{
    MakeDatabase("", L"Sleepy");
    CSQLFileDocImpl* pQuery = OpenQuery(L"Sleepy:" + Win::FromUtf8(m_sDb));
    ASSERT_NE(pQuery, nullptr);
    SetText(pQuery, L"SELECT SLEEP(60)");
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    int nTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++nTicks; });
    ticker.start(50);
    QElapsedTimer sinceEscape;
    // Escape half a second into the statement's wait: a fixed moment from the start could come
    // before the statement is sent on a busy machine, and the key would reach the editor.
    QElapsedTimer waiting;
    QTimer escaper;
    QObject::connect(&escaper, &QTimer::timeout,
                     [&]
                     {
                         if (sinceEscape.isValid() || !Win::CBoundedWait::IsWaiting())
                             return;
                         if (!waiting.isValid())
                             waiting.start();
                         if (waiting.elapsed() < 500)
                             return;
                         sinceEscape.start();
                         QTest::keyClick(&edit, Qt::Key_Escape);
                     });
    escaper.start(20);
    const VS aLines = Execute(pQuery);
    escaper.stop();
    const qint64 nMs = sinceEscape.isValid() ? sinceEscape.elapsed() : -1;
    ticker.stop();
    ASSERT_GE(nMs, 0) << "the statement ended before Escape";
    EXPECT_LT(nMs, 2000) << "the server was asked to stop the statement";
    // A 50 ms timer over the half second before Escape: a loaded machine delays some of its turns.
    EXPECT_GE(nTicks, 3) << "the program kept running during the wait";
    EXPECT_EQ(aLines, (VS{L"Error:\tQuery cancelled."}));
}

TEST_F(QueryDoc, ExecuteReadsCancelWhileTheStatementRunsAndAClickOnItStopsIt)
{
    MakeDatabase("", L"Slow");
    CSQLFileDocImpl* pQuery = OpenQuery(L"Slow:" + Win::FromUtf8(m_sDb));
    ASSERT_NE(pQuery, nullptr);
    CSQLDataView* pView = pQuery->GetDataView();
    QM::SDK::IToolBar* pToolbar = pView->GetToolbar();
    auto* pBar = dynamic_cast<Kit::CToolBar*>(pToolbar);
    ASSERT_NE(pBar, nullptr);
    const int nExecute = pView->GetExecuteButton();
    ASSERT_GE(nExecute, 0);
    Kit::CToolBarButton* pButton = pBar->GetButton(nExecute);
    ASSERT_NE(pButton, nullptr);
    auto* pWidget = qobject_cast<QToolButton*>(pButton->GetButtonWidget());
    ASSERT_NE(pWidget, nullptr);
    ASSERT_EQ(pToolbar->GetButtonText(nExecute), L"Execute");
    const QImage executeImage = pWidget->icon().pixmap(16, 16).toImage();
    auto* pMain = dynamic_cast<CMainFrame*>(Host().Get().GetMainFrame());
    ASSERT_NE(pMain, nullptr);
    const auto statusText = [&] { return pMain->GetQMStatusBar()->GetPaneText(0); };

    SetText(pQuery, L"SELECT SLEEP(60)");
    // What the user sees while it runs, looked at every 20 ms; at the second running second
    // the user clicks the button.
    std::vector<std::wstring> aStatus;
    std::wstring sButtonWhileRunning, sTipWhileRunning;
    bool bOtherPicture = false;
    QElapsedTimer sinceClick;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout,
                     [&]
                     {
                         const std::wstring sStatus = statusText();
                         if (sStatus.rfind(L"Running query", 0) == 0 &&
                             (aStatus.empty() || aStatus.back() != sStatus))
                             aStatus.push_back(sStatus);
                         if (sinceClick.isValid() || aStatus.size() < 2)
                             return;
                         sButtonWhileRunning = pButton->GetShownText();
                         sTipWhileRunning = pWidget->toolTip().toStdWString();
                         bOtherPicture = pWidget->icon().pixmap(16, 16).toImage() != executeImage;
                         sinceClick.start();
                         ClickAsTheUser(pWidget);
                     });
    watcher.start(20);
    const std::size_t nBefore = OutputLines().size();
    Run(pQuery->GetFrame(), L"Execute");
    const qint64 nMs = sinceClick.isValid() ? sinceClick.elapsed() : -1;
    watcher.stop();
    ASSERT_GE(nMs, 0) << "the statement ended before the second running second was shown";
    EXPECT_LT(nMs, 2000) << "the click asked the server to stop the statement";
    EXPECT_EQ(OutputLines(nBefore), (VS{L"Error:\tQuery cancelled."}));
    EXPECT_EQ(sButtonWhileRunning, L"Cancel");
    EXPECT_EQ(sTipWhileRunning, L"Cancel");
    EXPECT_TRUE(bOtherPicture) << "the running button shows the stop picture";
    // The running time, a message a second; the first after the first second.
    ASSERT_GE(aStatus.size(), 2u);
    EXPECT_EQ(aStatus[0], L"Running query... 0:01 (Esc cancels)");
    EXPECT_EQ(aStatus[1], L"Running query... 0:02 (Esc cancels)");

    // Afterwards: Execute again, the time gone from the status bar, and the click was not kept
    // for later, where it would have run the statement again.
    EXPECT_EQ(pButton->GetShownText(), L"Execute");
    EXPECT_EQ(pWidget->icon().pixmap(16, 16).toImage(), executeImage);
    EXPECT_TRUE(PumpUntil([&] { return statusText().rfind(L"Running query", 0) != 0; }, 5000))
        << "awaited the end of the time";
    for (int i = 0; i < 5; ++i)
        Pump();
    EXPECT_EQ(OutputLines(nBefore), (VS{L"Error:\tQuery cancelled."}));
    // A click now runs the text again.
    SetText(pQuery, L"SELECT 1");
    ClickAsTheUser(pWidget);
    EXPECT_TRUE(PumpUntil([&] { return OutputLines(nBefore).size() == 2; }, 10000))
        << "awaited the second run";
    EXPECT_EQ(OutputLines(nBefore), (VS{L"Error:\tQuery cancelled.", L"1 rows fetched."}));
}

TEST_F(QueryDoc, ARefreshOfTheDatabaseInTheTreeKeepsTheWindowsResultAndItsPages)
{
    const Win::HTREEITEM hDb = MakeDatabase("CREATE TABLE `%`.items (id INT PRIMARY KEY);"
                                            "INSERT INTO `%`.items SELECT seq FROM `%`.seq_1_to_250;",
                                            L"Kept");
    CSQLFileDocImpl* pQuery = OpenQuery(L"Kept:" + Win::FromUtf8(m_sDb));
    ASSERT_NE(pQuery, nullptr);
    SetText(pQuery, L"SELECT id FROM items ORDER BY id");
    EXPECT_EQ(Execute(pQuery), (VS{L"100 rows fetched."}));
    // The tree reads the server's databases and tables again; the window's rows stay its own.
    Select(hDb);
    Bar().OnRefresh();
    Pump();
    ASSERT_NE(pQuery->ResultTable(), nullptr);
    EXPECT_EQ(pQuery->ResultTable()->FindCell(0, 0)->value.lVal, 1);
    Run(pQuery->GetFrame(), L"Next Limit");
    ASSERT_NE(pQuery->ResultTable(), nullptr);
    EXPECT_EQ(pQuery->ResultTable()->FindCell(0, 0)->value.lVal, 101);
    EXPECT_EQ(pQuery->GetDataView()->GetGrid()->GetRowCount(), 100);
    SetText(pQuery, L"SELECT COUNT(*) FROM items");
    EXPECT_EQ(Execute(pQuery), (VS{L"1 rows fetched."}));
}

TEST_F(QueryDoc, NewSqlFileOnADatabaseNodeWorksWithItAndConnectsIt)
{
    Win::HTREEITEM hDb = MakeDatabase("", L"Fresh");
    ASSERT_NE(hDb, nullptr);
    Bar().CloseDatabase(Node(hDb), false);
    ASSERT_EQ(Node(hDb)->Connected, 0);
    Select(hDb);
    const std::size_t nBefore = Host().Get().GetDocManager()->GetDocuments().size();
    DbDesk::CNewSQLFileCmd(&Bar(), &Host().Get(), nullptr).Execute(0);
    Pump();
    const auto aDocuments = Host().Get().GetDocManager()->GetDocuments();
    ASSERT_EQ(aDocuments.size(), nBefore + 1);
    QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->GetActiveDocument();
    m_aDocuments.push_back(pDocument);
    CSQLFileDocImpl* pQuery = ControllerOf(pDocument);
    ASSERT_NE(pQuery, nullptr) << "a new SQL document is a query window";
    const std::wstring sLabel = L"Fresh:" + Win::FromUtf8(m_sDb);
    EXPECT_EQ(pQuery->GetCurrentLabel(), sLabel);
    EXPECT_EQ(pQuery->GetDataView()->GetConnectionSelector()->GetText(), sLabel);
    EXPECT_EQ(Node(hDb)->Connected, 1);
    SetText(pQuery, L"SELECT DATABASE()");
    EXPECT_EQ(Execute(pQuery), (VS{L"1 rows fetched."}));
}

} // namespace DbTreeTest
