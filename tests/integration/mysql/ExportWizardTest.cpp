// The export wizards as the tree runs them in the running program, against its MariaDB server,
// played through the sheet's buttons and the pages' controls: the pages each mode and format
// lead through, the list pages' moves and Next rule, the data page taking the structure page's
// choice, a source that cannot be found or opened, Alt+C, and Finish running the real export
// into a file and into a new CSV document.
#include "tests/integration/mysql/TableViewSupport.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Kit/ListCtrl.h"
#include "Plugins/MySQL/ExportWizard.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <functional>
#include <sstream>

namespace DbTreeTest
{

using DbDesk::CBaseExportPage;
using DbDesk::CBaseMovingExportPage;
using DbDesk::CExportSheet;
using DbDesk::CProgressDlg;
using Win::PSBTN_NEXT;
using VU = std::vector<Win::UINT>;

class ExportWizard : public TableViews
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_sDb = Server().NewDatabase("qm_exportwiz");
        Root("USE `" + m_sDb +
             "`; CREATE TABLE a (id INT PRIMARY KEY, name VARCHAR(20), note VARCHAR(20));"
             " INSERT INTO a VALUES (1, 'one', NULL), (2, 'two; \"2\"', 'x');"
             " CREATE TABLE b (x INT); CREATE TABLE c (y INT);");
        m_hDb = Connect(m_sDb, L"Wiz");
        ASSERT_NE(m_hDb, nullptr);
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        TableViews::TearDown();
    }

    // The wizard the tree opens answered by fn on the live sheet; cancelled if fn left it open.
    void Play(std::function<void(CExportSheet&)> fn)
    {
        m_bPlayed = false;
        m_responder.PushHandler(
            [this, fn](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                m_bPlayed = true;
                auto* pSheet = dynamic_cast<CExportSheet*>(request.pDialog);
                EXPECT_NE(pSheet, nullptr) << Win::ToUtf8(request.sCaption);
                if (pSheet)
                {
                    fn(*pSheet);
                    if (!pSheet->IsEnded())
                        pSheet->PressButton(Win::PSBTN_CANCEL);
                }
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            });
    }
    void ExportDatabase(std::function<void(CExportSheet&)> fn)
    {
        Play(std::move(fn));
        Bar().ExportDatabase(Node(m_hDb));
        Pump();
        EXPECT_TRUE(m_bPlayed) << "the wizard ran";
    }
    void ExportTable(const std::wstring& sTable, std::function<void(CExportSheet&)> fn)
    {
        Play(std::move(fn));
        Bar().ExportTableData(Node(Find(m_hDb, sTable)));
        Pump();
        EXPECT_TRUE(m_bPlayed) << "the wizard ran";
    }
    // The progress window answered once the run has ended, with its check set.
    void AnswerProgress(int bCloseWizard, std::wstring* pStatus = nullptr)
    {
        m_responder.PushHandler(
            [bCloseWizard, pStatus](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* p = dynamic_cast<CProgressDlg*>(request.pDialog);
                EXPECT_NE(p, nullptr) << Win::ToUtf8(request.sCaption);
                if (!p)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                QM::Testing::PumpUntil([&] { return p->IsCompleted() != 0; }, 60000);
                if (pStatus)
                    *pStatus = p->GetStatus();
                p->CheckDlgButton(CProgressDlg::kCloseWizard, bCloseWizard);
                p->ClickButton(Win::IDOK);
                return std::nullopt;
            });
    }
    static CBaseExportPage& Active(CExportSheet& sheet) { return *static_cast<CBaseExportPage*>(sheet.GetActivePage()); }
    static bool Finishes(const CExportSheet& sheet) { return (sheet.GetWizardButtons() & Win::PSWIZB_FINISH) != 0; }
    // Next until the page with Finish, fn on every page first; the pages' resources.
    static VU Walk(CExportSheet& sheet, const std::function<void(CBaseExportPage&)>& fn = {})
    {
        VU a;
        for (int i = 0; i < 12; ++i)
        {
            CBaseExportPage& page = Active(sheet);
            a.push_back(page.GetResource());
            if (fn)
                fn(page);
            if (Finishes(sheet) || !sheet.PressButton(PSBTN_NEXT))
                break;
        }
        return a;
    }
    // Next until the page of that resource; false when the way ends first.
    static bool WalkTo(CExportSheet& sheet, Win::UINT nResource)
    {
        for (int i = 0; i < 12 && Active(sheet).GetResource() != nResource; ++i)
            if (!sheet.PressButton(PSBTN_NEXT))
                return false;
        return Active(sheet).GetResource() == nResource;
    }
    static std::string ReadFile(const std::string& sPath)
    {
        std::ifstream in(sPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Path(const char* psz) const { return m_dir.filePath(QString::fromUtf8(psz)).toStdString(); }

    QTemporaryDir m_dir;
    std::string m_sDb;
    Win::HTREEITEM m_hDb = nullptr;
    bool m_bPlayed = false;
};

TEST_F(ExportWizard, EachModeAndFormatLeadsThroughItsPages)
{
    using D = DbDesk::CSelectModeExportPage;
    using F = DbDesk::CExportDataTypePage;
    const struct
    {
        bool bData;
        Win::UINT nChoice; // the mode's or the format's radio button
        VU pages;
    } kCases[] = {
        {false, D::kBoth, {1033, 1043, 1035, 1037, 1038, 1036}},
        {false, D::kStructure, {1033, 1043, 1035, 1037, 1036}},
        {false, D::kData, {1033, 1043, 1035, 1038, 1036}},
        {true, F::kText, {1047, 9003, 9004, 1048}},
        {true, F::kCSV, {1047, 9003, 9004, 1048}},
        {true, F::kSQL, {1047, 9003, 1048}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.nChoice + (c.bData ? 10000 : 0));
        VU pages;
        auto play = [&](CExportSheet& sheet)
        {
            EXPECT_EQ(sheet.GetShownBannerTitle(), c.bData ? L"Export Data" : L"Extract Database");
            EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_NEXT) << "the first page has no Back";
            pages = Walk(sheet,
                         [&](CBaseExportPage& page)
                         {
                             if (page.GetResource() == 1035 || page.GetResource() == 1047)
                                 page.ClickButton(c.nChoice);
                             EXPECT_EQ(sheet.GetShownBannerSubTitle(), page.GetHeaderText());
                         });
            EXPECT_TRUE(Finishes(sheet));
            EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_BACK | Win::PSWIZB_FINISH);
            // Back to the choice and the other way: the pages it added go again.
            while (Active(sheet).GetResource() != 1035 && Active(sheet).GetResource() != 1047)
                ASSERT_TRUE(sheet.PressButton(Win::PSBTN_BACK));
            Active(sheet).ClickButton(c.bData ? Win::UINT(F::kSQL) : Win::UINT(D::kStructure));
            const VU again = Walk(sheet);
            EXPECT_EQ(again, c.bData ? (VU{1047, 9003, 1048}) : (VU{1035, 1037, 1036}));
            EXPECT_EQ(sheet.GetPageCount(), int(c.bData ? 3 : 5));
        };
        if (c.bData)
            ExportTable(L"a", play);
        else
            ExportDatabase(play);
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(ExportWizard, TheListPagesMoveTheirItemsAndTheDataPageTakesTheStructureChoice)
{
    using P = CBaseMovingExportPage;
    using O = DbDesk::COptionsExportPage;
    ExportDatabase(
        [&](CExportSheet& sheet)
        {
            ASSERT_TRUE(WalkTo(sheet, 1037));
            P& tables = sheet.m_tablesPage;
            EXPECT_EQ(tables.GetHeaderText(), L"Sele\u0441t database objects to extract their structure!");
            EXPECT_EQ(tables.GetAvailable(), (VS{L"a", L"b", L"c"}));
            EXPECT_TRUE(tables.GetSelected().empty());
            // All tables, nothing selected: Next all the same; the lists are not for use.
            EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_BACK | Win::PSWIZB_NEXT);
            EXPECT_FALSE(tables.GetAvailableList()->IsWindowEnabled());
            EXPECT_FALSE(tables.GetDlgItem(P::kMoveAllRight)->IsWindowEnabled());

            tables.ClickButton(P::kAll);
            EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_BACK) << "no table chosen";
            EXPECT_TRUE(tables.GetAvailableList()->IsWindowEnabled());
            EXPECT_TRUE(tables.GetDlgItem(P::kMoveAllRight)->IsWindowEnabled());
            EXPECT_FALSE(tables.GetDlgItem(P::kMoveAllLeft)->IsWindowEnabled());

            tables.GetAvailableList()->SetItemSelected(2, true);
            tables.GetAvailableList()->SetItemSelected(0, true);
            tables.ClickButton(P::kMoveRight);
            EXPECT_EQ(tables.GetSelected(), (VS{L"a", L"c"})) << "in the list's order";
            EXPECT_EQ(tables.GetAvailable(), VS{L"b"});
            EXPECT_EQ(tables.GetSelectedList()->GetItemCount(), 2);
            EXPECT_EQ(tables.GetSelectedList()->GetItemText(1, 0), L"c");
            EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_BACK | Win::PSWIZB_NEXT);
            tables.ClickButton(P::kMoveAllRight);
            EXPECT_EQ(tables.GetSelected(), (VS{L"a", L"c", L"b"}));
            tables.ClickButton(P::kMoveAllLeft);
            EXPECT_EQ(tables.GetAvailable(), (VS{L"a", L"c", L"b"}));
            EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_BACK);
            tables.GetAvailableList()->SetItemSelected(1, true);
            tables.ClickButton(P::kMoveRight);
            tables.GetSelectedList()->SetItemSelected(0, true);
            tables.GetAvailableList()->SetItemSelected(0, true);
            tables.ClickButton(P::kMoveLeft);
            tables.GetAvailableList()->SetItemSelected(0, true);
            tables.ClickButton(P::kMoveRight);
            EXPECT_EQ(tables.GetSelected(), VS{L"a"});

            ASSERT_TRUE(sheet.PressButton(PSBTN_NEXT));
            ASSERT_EQ(Active(sheet).GetResource(), 1038u);
            P& data = sheet.m_dataPage;
            EXPECT_EQ(data.IsDlgButtonChecked(P::kAll), 0) << "the structure page's all check";
            EXPECT_EQ(data.GetSelected(), VS{L"a"});
            EXPECT_EQ(data.GetAvailable(), (VS{L"b", L"c"})) << "in the database's order";
            EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_BACK | Win::PSWIZB_NEXT);

            ASSERT_TRUE(sheet.PressButton(PSBTN_NEXT));
            CBaseExportPage& options = sheet.m_optionsPage;
            ASSERT_EQ(&Active(sheet), &options);
            EXPECT_TRUE(options.GetDlgItem(O::kDropDatabase)->IsWindowEnabled());
            options.ClickButton(O::kCreateDatabase);
            EXPECT_FALSE(options.GetDlgItem(O::kDropDatabase)->IsWindowEnabled());
            options.ClickButton(O::kCreateDatabase);
            EXPECT_TRUE(options.GetDlgItem(O::kDropDatabase)->IsWindowEnabled());

            // Back keeps what the pages hold.
            ASSERT_TRUE(sheet.PressButton(Win::PSBTN_BACK));
            ASSERT_TRUE(sheet.PressButton(Win::PSBTN_BACK));
            EXPECT_EQ(tables.GetSelected(), VS{L"a"});
            EXPECT_EQ(tables.GetSelectedList()->GetItemText(0, 0), L"a");
        });
}

TEST_F(ExportWizard, ASourceThatCannotBeFoundOrOpenedLeavesBackOnly)
{
    // No connection has the label: the list page stays empty.
    {
        DbDesk::CExportMng settings;
        settings.m_sConnection = L"nobody:nowhere";
        settings.m_sTable = L"a";
        CExportSheet sheet(&settings, &Bar(), true);
        m_responder.PushHandler(
            [&](const Win::SDialogRequest&) -> std::optional<Win::SDialogAnswer>
            {
                EXPECT_TRUE(WalkTo(sheet, 9004));
                EXPECT_TRUE(sheet.m_fieldsPage.GetAvailable().empty());
                EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_BACK);
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            });
        sheet.DoModal();
    }
    // The connection is there but closed and cannot be opened: the server's word, Back only.
    DbDesk::CSQLConnection* pConnection = Bar().FindConnection(Node(m_hDb));
    ASSERT_NE(pConnection, nullptr);
    Bar().CloseDatabase(Node(m_hDb), false);
    pConnection->m_info.Password = L"not the password";
    std::wstring sBox;
    ExportDatabase(
        [&](CExportSheet& sheet)
        {
            ExpectBox(&sBox);
            EXPECT_TRUE(WalkTo(sheet, 1037));
            EXPECT_TRUE(sheet.m_tablesPage.GetAvailable().empty());
            EXPECT_EQ(sheet.GetWizardButtons(), Win::PSWIZB_BACK);
            EXPECT_FALSE(sheet.PressButton(PSBTN_NEXT));
        });
    EXPECT_NE(sBox.find(L"Access denied"), std::wstring::npos) << "[" << Win::ToUtf8(sBox) << "]";
}

TEST_F(ExportWizard, AltCEndsTheWizardAtOnce)
{
    const int nDocuments = Host().Get().GetDocManager()->GetOpenDocumentCount();
    bool bEnded = false;
    ExportTable(L"a",
                [&](CExportSheet& sheet)
                {
                    Win::CWnd* pRadio = Active(sheet).GetDlgItem(DbDesk::CExportDataTypePage::kCSV);
                    ASSERT_NE(pRadio, nullptr);
                    QTest::keyClick(pRadio->GetWidget(), Qt::Key_C, Qt::AltModifier);
                    bEnded = sheet.IsEnded();
                });
    EXPECT_TRUE(bEnded);
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), nDocuments) << "no export ran";
}

TEST_F(ExportWizard, FinishRunsTheExportIntoTheChosenFileAndStaysOpenWithoutCloseWizard)
{
    using Out = DbDesk::COutputFilePage;
    const int nDocuments = Host().Get().GetDocManager()->GetOpenDocumentCount();
    const std::string sChosen = Path("dump");
    std::wstring sStatus;
    bool bOpenAfterFirst = false, bEndedAfterSecond = false;
    Win::SDialogRequest saveRequest;
    ExportDatabase(
        [&](CExportSheet& sheet)
        {
            ASSERT_TRUE(WalkTo(sheet, 1043));
            CBaseExportPage& output = Active(sheet);
            EXPECT_FALSE(output.GetDlgItem(Out::kBrowse)->IsWindowEnabled());
            output.ClickButton(Out::kFile);
            EXPECT_TRUE(output.GetDlgItem(Out::kBrowse)->IsWindowEnabled());
            m_responder.PushHandler(
                [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
                {
                    saveRequest = request;
                    return Win::SDialogAnswer{Win::IDOK, {Win::FromUtf8(sChosen)}};
                });
            output.ClickButton(Out::kBrowse);
            EXPECT_EQ(output.GetDlgItemText(Out::kFileName), Win::FromUtf8(sChosen + ".sql"));
            Walk(sheet);
            ASSERT_EQ(&Active(sheet), &sheet.m_optionsPage);
            AnswerProgress(0, &sStatus);
            sheet.PressButton(Win::PSBTN_FINISH);
            bOpenAfterFirst = !sheet.IsEnded();
            std::remove((sChosen + ".sql").c_str());
            AnswerProgress(1);
            sheet.PressButton(Win::PSBTN_FINISH);
            bEndedAfterSecond = sheet.IsEnded();
        });
    EXPECT_EQ(saveRequest.eKind, Win::EDialogKind::FileSave);
    EXPECT_EQ(saveRequest.sCaption, L"Save Media File");
    EXPECT_EQ(saveRequest.sFilter, L"SQL files(*.sql)|*.sql;|All files(*.*)|*.*||");
    EXPECT_EQ(sStatus, L"Process completed successfully!");
    EXPECT_TRUE(bOpenAfterFirst) << "\"Close Wizard\" unchecked keeps the wizard";
    EXPECT_TRUE(bEndedAfterSecond);
    const std::string s = ReadFile(sChosen + ".sql");
    EXPECT_NE(s.find("SET NAMES utf8mb4;"), std::string::npos) << s;
    EXPECT_NE(s.find("CREATE DATABASE `" + m_sDb + "`;"), std::string::npos) << s;
    for (const char* psz : {"# Structure for the `a` table", "# Structure for the `b` table", "# Structure for the `c` table",
                            "INSERT INTO `a` (`id`, `name`, `note`) VALUES\n (1, 'one', NULL);"})
        EXPECT_NE(s.find(psz), std::string::npos) << psz;
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), nDocuments) << "a file export opens no document";
}

TEST_F(ExportWizard, ACsvExportOfTwoFieldsOpensInANewDocument)
{
    using P = CBaseMovingExportPage;
    ExportTable(L"a",
                [&](CExportSheet& sheet)
                {
                    Active(sheet).ClickButton(DbDesk::CExportDataTypePage::kCSV);
                    ASSERT_TRUE(WalkTo(sheet, 9003));
                    EXPECT_EQ(sheet.GetWindowText(), L"Export Data Wizard");
                    ASSERT_TRUE(WalkTo(sheet, 9004));
                    P& fields = sheet.m_fieldsPage;
                    EXPECT_EQ(fields.GetAvailable(), (VS{L"id", L"name", L"note"}));
                    fields.ClickButton(P::kAll);
                    fields.GetAvailableList()->SetItemSelected(1, true);
                    fields.GetAvailableList()->SetItemSelected(0, true);
                    fields.ClickButton(P::kMoveRight);
                    EXPECT_EQ(fields.GetSelected(), (VS{L"id", L"name"}));
                    ASSERT_TRUE(sheet.PressButton(PSBTN_NEXT));
                    EXPECT_TRUE(Finishes(sheet));
                    AnswerProgress(1);
                    sheet.PressButton(Win::PSBTN_FINISH);
                    EXPECT_TRUE(sheet.IsEnded());
                });
    const std::wstring sCsv = L"\"id\";\"name\"\n\"1\";\"one\"\n\"2\";\"two; \"\"2\"\"\"\n";
    QM::SDK::IStandartDocument* pFound = nullptr;
    for (QM::SDK::IDocument* p : Host().Get().GetDocManager()->GetDocuments())
        if (auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(p);
            pDocument && pDocument->GetController()->GetDocBuffer()->GetText(L"\n") == sCsv)
            pFound = pDocument;
    ASSERT_NE(pFound, nullptr) << "a new document holds the rows";
    ASSERT_NE(pFound->GetFileType(), nullptr);
    EXPECT_EQ(pFound->GetFileType()->GetName(), L"CSV");
    EXPECT_EQ(pFound->GetTitle().substr(pFound->GetTitle().size() - 4), L".csv") << Win::ToUtf8(pFound->GetTitle());
}

} // namespace DbTreeTest
