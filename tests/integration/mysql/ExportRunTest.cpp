// The export run on its worker thread behind the real progress window, offscreen in the running
// program, against its MariaDB server: the bar moves while the window keeps being served,
// "&Close" during a table of 10^5 rows stops the run before its last row with no file left, a
// folder that cannot take the file reports it, "Close &Wizard" unchecked keeps the wizard, and a
// second Start on the same object runs to its end.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Plugins/MySQL/ExportRun.h"

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace DbTreeTest
{

using DbDesk::CExportMng;
using DbDesk::CProgressDlg;

class ExportRun : public DbTree
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_sDb = Server().NewDatabase("qm_exportrun");
        bool bOk = false;
        const std::string s = Server().Sql("USE `" + m_sDb + "`; CREATE TABLE big (id INT PRIMARY KEY, v VARCHAR(40))"
                                           " SELECT seq AS id, CONCAT('value ', seq) AS v FROM seq_1_to_100000;",
                                           &bOk);
        ASSERT_TRUE(bOk) << s;
        m_export.m_source = Admin(m_sDb);
        m_export.m_nOutput = 1;
    }
    std::string Path(const char* psz) const { return m_dir.filePath(QString::fromUtf8(psz)).toStdString(); }

    // The window answered: once the bar has moved (or the run ended), the check set and "&Close"
    // clicked; what the window showed kept.
    void AnswerProgress(bool bWaitForEnd, int bCloseWizard)
    {
        m_responder.PushHandler(
            [this, bWaitForEnd, bCloseWizard](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                Win::CDialog* p = request.pDialog;
                if (!p)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                m_sCaption = p->GetCaption();
                CProgressDlg& dlg = m_export.GetProgress();
                QM::Testing::PumpUntil([&] { return dlg.GetBarPos() > 0 || dlg.IsCompleted(); }, 60000);
                m_nBarSeen = dlg.GetBarPos();
                if (bWaitForEnd)
                    QM::Testing::PumpUntil([&] { return dlg.IsCompleted() != 0; }, 60000);
                p->CheckDlgButton(CProgressDlg::kCloseWizard, bCloseWizard);
                p->ClickButton(Win::IDOK);
                m_sStatus = p->GetDlgItemText(CProgressDlg::kStatus);
                return std::nullopt;
            });
    }

    QTemporaryDir m_dir;
    std::string m_sDb;
    CExportMng m_export;
    std::wstring m_sCaption, m_sStatus;
    int m_nBarSeen = 0;
};

TEST_F(ExportRun, CloseStopsTheRunBetweenRowsAndLeavesNoFile)
{
    m_export.m_sFileName = Win::FromUtf8(Path("big.sql"));
    AnswerProgress(false, 1);
    bool bCloseWizard = false;
    m_export.Start(bCloseWizard);
    EXPECT_EQ(m_sCaption, L"Progress");
    EXPECT_GT(m_nBarSeen, 0) << "the window was served while the worker ran";
    EXPECT_LT(m_nBarSeen, 100);
    EXPECT_EQ(m_export.GetExportResult(), 0);
    EXPECT_LT(m_export.GetDoneSteps(), 100000);
    EXPECT_EQ(m_sStatus, L"Export cancelled.");
    EXPECT_TRUE(bCloseWizard);
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());

    // Again on the same object, to its end, "Close Wizard" unchecked: the wizard stays.
    AnswerProgress(true, 0);
    m_export.Start(bCloseWizard);
    EXPECT_EQ(m_export.GetExportResult(), 1);
    EXPECT_EQ(m_sStatus, L"Process completed successfully!");
    EXPECT_FALSE(bCloseWizard);
    std::ifstream in(Path("big.sql"));
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("VALUES\n (100000, 'value 100000');"), std::string::npos);
}

TEST_F(ExportRun, AFolderThatCannotTakeTheFileIsReported)
{
    const std::string sPath = Path("missing/folder/out.sql");
    m_export.m_sFileName = Win::FromUtf8(sPath);
    AnswerProgress(true, 1);
    bool bCloseWizard = false;
    m_export.Start(bCloseWizard);
    EXPECT_EQ(m_export.GetExportResult(), 0);
    EXPECT_NE(m_sStatus.find(Win::FromUtf8(sPath)), std::wstring::npos) << Win::ToUtf8(m_sStatus);
}

} // namespace DbTreeTest
