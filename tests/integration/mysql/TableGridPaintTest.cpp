// The data grid paints from the table's page alone: painting, scrolling and a paint while the
// connection waits for the server send no statement (the server's own count of statements
// tells).
#include "tests/integration/mysql/TableGridSupport.h"

#include <QScrollBar>
#include <QTimer>

namespace
{

using namespace DbDesk;
using namespace DbDesk::Testing;
using namespace TableGridTest;

// The statements the server has been sent, all connections together.
long long Questions()
{
    const std::string s = Server().Sql("SHOW GLOBAL STATUS LIKE 'Questions';");
    const std::size_t n = s.find('\t');
    return n == std::string::npos ? -1 : std::stoll(s.substr(n + 1));
}

class TableGridPaint : public TableGrid
{
};

TEST_F(TableGridPaint, PaintingReadsOnlyThePage)
{
    Root("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20));"
         "INSERT INTO t SELECT seq, CONCAT('row ', seq) FROM seq_1_to_300;");
    Open(L"t");
    ASSERT_EQ(pGrid->GetRowCount(), 100);
    m_pTable->WaitForCount();
    // What reading the count itself costs.
    const long long nFirst = Questions();
    const long long nOwn = Questions() - nFirst;
    const long long nBefore = Questions();

    // Scrolled to the end and back, painted each time (no cell selected: a move with one
    // stores the row first).
    QScrollBar* pBar = static_cast<QAbstractScrollArea*>(Widget())->verticalScrollBar();
    Viewport()->repaint();
    pBar->setValue(pBar->maximum());
    Viewport()->repaint();
    Pump();
    pBar->setValue(0);
    Viewport()->repaint();
    Pump();
    EXPECT_EQ(Questions() - nBefore, nOwn);
    // The same statement without a paint, then with one.
    const long long nQuiet = Questions();
    std::wstring sError;
    ASSERT_TRUE(m_pTable->Execute(L"DO SLEEP(0.3)", nullptr, &sError, nullptr)) << Win::ToUtf8(sError);
    const long long nStatement = Questions() - nQuiet - nOwn;
    const long long nPainted = Questions();
    // A paint while the connection waits for a statement of its own.
    int nPaints = 0;
    QTimer::singleShot(150,
                       [&]
                       {
                           Viewport()->repaint();
                           ++nPaints;
                       });
    ASSERT_TRUE(m_pTable->Execute(L"DO SLEEP(0.6)", nullptr, &sError, nullptr)) << Win::ToUtf8(sError);
    EXPECT_EQ(nPaints, 1);
    EXPECT_EQ(Questions() - nPainted, nStatement + nOwn);
    // The cells shown are the page's.
    Win::VARIANT value;
    Win::DWORD dwData = 0;
    EXPECT_TRUE(m_pTable->GetFieldValue(99, 1, value, dwData, true));
    EXPECT_EQ(value.bstrVal, L"row 100");
}

} // namespace
