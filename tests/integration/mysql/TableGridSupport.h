#pragma once
// The data grid offscreen over a table of the MySQL client, against the program's MariaDB
// server: the fixture, rows as the grid hands them over, and the boxes answered.
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/Components/tests/MySQLTestSupport.h"
#include "Lib/testing/FakeApplication.h"
#include "Quillmere/DBGrid/tests/GridTestSupport.h"
#include "Quillmere/StatusBar/QMStatusBar.h"

namespace TableGridTest
{

using namespace DbDesk;
using namespace DbDesk::Testing;

// Answers every box (Yes to the delete question) and records them.
class CAnswers
{
public:
    CAnswers()
    {
        m_previous = Win::SetDialogResponder(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                if (request.eKind == Win::EDialogKind::MessageBox)
                    aBoxes.push_back(request.sText);
                Win::SDialogAnswer answer;
                answer.nResult = (request.nType & 0xF) == Win::MB_YESNO ? Win::IDYES : Win::IDOK;
                return answer;
            });
    }
    ~CAnswers() { Win::SetDialogResponder(m_previous); }
    CAnswers(const CAnswers&) = delete;
    CAnswers& operator=(const CAnswers&) = delete;
    std::vector<std::wstring> aBoxes;

private:
    Win::DialogResponder m_previous;
};

// A row as the grid hands it over.
struct SItem : QM::SDK::IDBItem
{
    int nRow = 0;
    std::vector<std::pair<std::wstring, Win::VARIANT>> aFields;
    int GetFieldCount() override { return int(aFields.size()); }
    bool GetField(int nIndex, std::wstring& sName, Win::VARIANT& value, Win::DWORD& dwData) override
    {
        if (nIndex < 0 || nIndex >= GetFieldCount())
            return false;
        sName = aFields[std::size_t(nIndex)].first;
        value = aFields[std::size_t(nIndex)].second;
        dwData = 0;
        return true;
    }
    int GetRow() override { return nRow; }
};

class TableGrid : public GridTest::SGridFixture
{
protected:
    void SetUp() override
    {
        GridTest::SGridFixture::SetUp();
        ASSERT_TRUE(Server().IsRunning());
        m_sDatabase = Server().NewDatabase("qm_rowedit");
        // The connection tells the test's main frame, as the program's tells its own.
        application.m_pMainFrame = &frame;
        m_pHandle = std::make_unique<CSQLConnectionThread>(AdminInfo(m_sDatabase), SSQLTLSSettings(),
                                                           SSQLConnectOptions(), &application);
        m_pHandle->Open(true, __LINE__);
    }
    void TearDown() override
    {
        GridTest::SGridFixture::TearDown();
        m_pTable.reset();
        m_pHandle.reset();
    }

    // The status bar's message once its layers have been shown.
    std::wstring StatusText()
    {
        Win::CApp::PumpMessages(30);
        return frame.GetQMStatusBar()->GetPaneText(0);
    }

    std::string Root(const std::string& sStatements)
    {
        bool bOk = false;
        std::string s = Server().Sql("USE `" + m_sDatabase + "`;\n" + sStatements, &bOk);
        EXPECT_TRUE(bOk) << s;
        return s;
    }

    void Open(const std::wstring& sTable)
    {
        // The grid paints from the table it holds while the next one waits for the server.
        auto pTable = std::make_unique<CSQLTable>(sTable, Win::FromUtf8(m_sDatabase), m_pHandle.get(), 0);
        ASSERT_TRUE(pTable->Requery(pGrid, 0));
        m_pTable = std::move(pTable);
        Pump();
    }

    // Types the text into the cell as a person does: select, open the editor, replace, Enter.
    void Type(int nRow, int nColumn, const QString& sText)
    {
        ClickCell(nRow, nColumn);
        Key(Qt::Key_F2);
        ASSERT_TRUE(pWnd->IsEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        TypeText(sText);
        Key(Qt::Key_Return);
    }

    // Characters beyond ASCII arrive as a key's text, as an input method sends them.
    static void TypeText(const QString& sText)
    {
        for (qsizetype i = 0; i < sText.size(); ++i)
        {
            const QChar c = sText[i];
            if (c.unicode() < 0x80)
                QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
            else
            {
                const qsizetype n = c.isHighSurrogate() && i + 1 < sText.size() ? 2 : 1;
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, sText.mid(i, n),
                                    Qt::NoModifier);
                i += n - 1;
            }
        }
    }

    std::string m_sDatabase;
    QM::Testing::CFakeApplication application;
    std::unique_ptr<CSQLConnectionThread> m_pHandle;
    std::unique_ptr<CSQLTable> m_pTable;
};

} // namespace TableGridTest
