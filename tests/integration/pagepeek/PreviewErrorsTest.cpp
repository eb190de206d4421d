// PHP's errors of a previewed page, through the real local PHP server and the real engine
// offscreen: the server's messages (a warning, a fatal error, with file and line) reach the
// frame's "Output" bar as they come, a double click on one opens its file at its line, and the
// status bar says what the server answered when it was not 200.

#include "Interface/SDK/IOutputWnd.h"
#include "PagePeek/components/Ui/WebBrowserView.h"
#include "Quillmere/DocBars/OutputBar.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::CFrameStorage;

class PreviewErrorsHost : public CPreviewFixture
{
protected:
    static QM::SDK::IOutputWnd* Output()
    {
        auto* pBar = dynamic_cast<COutputBar*>(DocTest::Host().GetMainFrame()->GetOutputBar());
        return pBar ? pBar->GetOutputWnd() : nullptr;
    }
    // The index of the first line of the "Output" bar that holds the text; -1 when none does.
    static int FindLine(const std::wstring& sText)
    {
        QM::SDK::IOutputWnd* pOutput = Output();
        for (int i = 0; pOutput && i < pOutput->GetLineCount(); ++i)
            if (pOutput->GetLine(i).find(sText) != std::wstring::npos)
                return i;
        return -1;
    }
};

TEST_F(PreviewErrorsHost, AWarningAndAFatalErrorReachTheOutputBarAndTheStatusSaysFiveHundred)
{
    ASSERT_NE(Output(), nullptr);
    CFrameStorage* pWarn = OpenPage(L"warn.php", "<?php\necho 'shown';\n$x = $undefined + 1;\necho ' page';\n");
    ASSERT_NE(pWarn, nullptr);
    QM::SDK::IDocument* pWarnDocument = m_pDocument;
    QM::PagePeek::CWebBrowserView* pBrowser = ShowPreview(pWarn, L"warn.php");
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(PageText(pBrowser), L"shown page");
    EXPECT_EQ(pBrowser->GetHttpStatus(), 200);
    const std::wstring sWarning = L"PHP Warning:  Undefined variable $undefined in " + File(L"warn.php") + L" on line 3";
    EXPECT_TRUE(DocTest::PumpUntil([&] { return FindLine(sWarning) >= 0; })) << "no warning in the Output bar";
    EXPECT_EQ(pBrowser->GetNoteText().find(L"HTTP"), std::wstring::npos) << "a page answered with 200 says nothing";

    CFrameStorage* pFatal = OpenPage(L"fatal.php", "<?php\necho 'before';\nundefined_fn();\n");
    ASSERT_NE(pFatal, nullptr);
    pFatal->SwitchToGroup(1);
    QM::PagePeek::CWebBrowserView* pFatalBrowser = BrowserOf(pFatal);
    ASSERT_NE(pFatalBrowser, nullptr);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pFatalBrowser->GetNoteText() == L"HTTP status 500: fatal.php"; },
                                   20000))
        << Win::ToOsPath(pFatalBrowser->GetNoteText());
    EXPECT_EQ(pFatalBrowser->GetHttpStatus(), 500);
    const std::wstring sFatal =
        L"PHP Fatal error:  Uncaught Error: Call to undefined function undefined_fn() in " + File(L"fatal.php") + L":3";
    EXPECT_TRUE(DocTest::PumpUntil([&] { return FindLine(sFatal) >= 0; })) << "no fatal error in the Output bar";
    EXPECT_TRUE(DocTest::PumpUntil([&] { return FindLine(L"thrown in " + File(L"fatal.php") + L" on line 3") >= 0; }));
    EXPECT_LT(FindLine(L"Accepted"), 0) << "the server's own lines stay out";
    EXPECT_LT(FindLine(L"[200]: GET"), 0);

    // A double click on the warning opens its file at its line.
    const int nLine = FindLine(sWarning);
    ASSERT_GE(nLine, 0);
    Output()->sigLineDoubleClicked(Output(), nLine);
    DocTest::Pump(50);
    EXPECT_EQ(DocTest::Manager().GetActiveDocument(), pWarnDocument);
    EXPECT_EQ(DocTest::CaretOf(pWarnDocument).y, 2);
}

} // namespace
