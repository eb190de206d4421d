// The code analyzer component Inspecta.so in the running program, offscreen: findings posted
// from worker threads reach its errors manager on the user-interface thread, the debugger's
// margin (Stepper.so, loaded with the host) marks the first line of each finding in an open
// document, the code model's error-range query answers through the manager, the messages go
// through the translation, and the component's keeper takes plug-ins' HTML names.

#include "tests/integration/inspecta/InspectaHost.h"

#include "Interface/SDK/IApplication.h"
#include "Lib/testing/PaintedRegion.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/View/QuillmereView.h"
#include "Stepper/Components/BPView/BPView.h"
#include "Stepper/StepperComponent.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"
#include "Win/Thread.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <boost/signals2/connection.hpp>

namespace
{

using namespace InspectaTest;
using QM::SyntaxParser::SErrorRange;

// The error icon's red (tools/data/draw_inspecta_icons.py) and the margin's grey.
constexpr QRgb kIconRed = 0xFFD02020;
constexpr QRgb kMarginGrey = 0xFF969696;

// What the manager's signals told, in order: "+file:n" for n findings added, "-file" for a removal.
struct CSignalLog
{
    explicit CSignalLog(CCAErrorsManager& manager)
    {
        added = manager.sigErrorsAdded.connect(
            [this](const std::wstring& sFile, const std::vector<SCAError>& a)
            { aEvents.push_back(L"+" + sFile + L":" + std::to_wstring(a.size())); });
        removed = manager.sigErrorsRemoved.connect([this](const std::wstring& sFile)
                                                   { aEvents.push_back(L"-" + sFile); });
    }
    VS aEvents;
    boost::signals2::scoped_connection added;
    boost::signals2::scoped_connection removed;
};

std::vector<SCAError> FileErrors(const std::wstring& sFile)
{
    std::vector<SCAError> a;
    Manager().GetFileErrors(sFile, a);
    return a;
}

// The debugger's margin in a picture of a view: its left edge (the last run of its width in the
// margin's grey on the first line's middle; -1 when none) and how much of the error icon's red a
// line shows in it.
int MarginLeft(const QImage& image, int nLineHeight)
{
    for (int x = image.width() - QM::Stepper::CBPView::kWidth; x >= 0; --x)
    {
        bool bGrey = true;
        for (int k = 0; k < QM::Stepper::CBPView::kWidth && bGrey; ++k)
            bGrey = image.pixel(x + k, nLineHeight / 2) == kMarginGrey;
        if (bGrey)
            return x;
    }
    return -1;
}

int RedOnLine(const QImage& image, int nLeft, int nLineHeight, int nLine)
{
    int n = 0;
    for (int y = nLine * nLineHeight; y < nLine * nLineHeight + nLineHeight && y < image.height(); ++y)
        for (int x = nLeft; x < nLeft + QM::Stepper::CBPView::kWidth; ++x)
            n += image.pixel(x, y) == kIconRed;
    return n;
}

// The margin of the view's document, from the debugger's component.
QM::Stepper::CBPViewReal* MarginOf(CQuillmereView* pView)
{
    auto* pStepper =
        dynamic_cast<QM::Stepper::CStepperComponent*>(Host().Get().GetComponent(L"IDebuggerComponent").get());
    if (!pStepper)
        return nullptr;
    const auto itMargin = pStepper->Margins().find(pView);
    return itMargin == pStepper->Margins().end() ? nullptr : dynamic_cast<QM::Stepper::CBPViewReal*>(itMargin->second);
}

class CAErrorsHost : public InspectaHost
{
protected:
    // A PHP file of 40 lines open in its view, with the debugger's margin of that view.
    struct SOpened
    {
        QM::SDK::IDocument* pDoc = nullptr;
        CQuillmereView* pView = nullptr;
        QM::Stepper::CBPViewReal* pMargin = nullptr;
    };
    SOpened OpenWithMargin(const std::wstring& sName)
    {
        SOpened opened;
        opened.pDoc = Open(sName, PhpFile(40));
        EXPECT_NE(opened.pDoc, nullptr);
        opened.pView = opened.pDoc ? dynamic_cast<CQuillmereView*>(opened.pDoc->GetActiveView()) : nullptr;
        EXPECT_NE(opened.pView, nullptr);
        opened.pMargin = opened.pView ? MarginOf(opened.pView) : nullptr;
        EXPECT_NE(opened.pMargin, nullptr) << "Stepper.so did not load, or the view has no margin";
        return opened;
    }
};

TEST_F(CAErrorsHost, TheComponentLoadsUnderItsNameWithTheErrorIcon)
{
    auto pFace =
        std::dynamic_pointer_cast<QM::Inspecta::ICAComponent>(Host().Get().GetComponent(L"ICAComponent"));
    ASSERT_NE(pFace, nullptr);
    EXPECT_EQ(pFace->GetComponentName(), L"ICAComponent");
    EXPECT_EQ(pFace->GetErrorsManager(), &Manager());
    EXPECT_EQ(pFace->GetHtmlCustomItemsKeeper(), &Component()->Keeper());
    // Bitmap 6000 of the library: 16 x 16, red where the disc is, the mask colour clear.
    Win::HICON hIcon = Manager().GetErrorIcon();
    ASSERT_NE(hIcon, nullptr);
    const QImage icon = Win::GetIconImage(hIcon, 16, 16).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.pixel(4, 7), kIconRed);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the corner is the mask colour";
}

TEST_F(CAErrorsHost, BatchesPostedFromWorkerThreadsLandInOrderOnTheWindowsThread)
{
    const std::wstring sFile = m_folder.W() + L"/posted.php";
    CSignalLog log(Manager());
    const int nBefore = Manager().GetPostedCount();
    std::vector<bool> aOnUiThread;
    boost::signals2::scoped_connection onThread = Manager().sigErrorsAdded.connect(
        [&](const std::wstring&, const std::vector<SCAError>&) { aOnUiThread.push_back(Win::IsUIThread()); });
    // Two checks of one file, one after the other on their own threads.
    for (const std::vector<SCAError>& aBatch :
         {std::vector<SCAError>{Finding(0, 1, 5, 1), Finding(2, 3, 4, 3)},
          std::vector<SCAError>{Finding(7, 9, 8, 9, 102, 2)}})
    {
        Win::CThread worker(
            [&](const Win::CStopFlag&)
            {
                Manager().PostFileErrors(sFile, aBatch);
                // What a check posts with nothing in it never reaches the window.
                Manager().PostFileErrors(L"", aBatch);
                Manager().PostFileErrors(sFile, {});
                return 0u;
            });
        worker.Resume();
        ASSERT_TRUE(worker.Join(10000));
    }
    ASSERT_TRUE(PumpUntil([&] { return FileErrors(sFile).size() == 3; })) << FileErrors(sFile).size();
    Pump(20);
    EXPECT_EQ(FileErrors(sFile),
              (std::vector<SCAError>{Finding(0, 1, 5, 1), Finding(2, 3, 4, 3), Finding(7, 9, 8, 9, 102, 2)}));
    EXPECT_EQ(log.aEvents, (VS{L"+" + sFile + L":2", L"+" + sFile + L":1"}));
    EXPECT_EQ(aOnUiThread, (std::vector<bool>{true, true}));
    EXPECT_EQ(Manager().GetPostedCount(), nBefore) << "a posted block was not freed";

    // A stored report replaces what the checks gave; the listeners hear the removal first.
    log.aEvents.clear();
    Manager().SetFileErrors(sFile, {Finding(1, 4, 2, 4, 901, 2)});
    EXPECT_EQ(FileErrors(sFile), std::vector<SCAError>{Finding(1, 4, 2, 4, 901, 2)});
    EXPECT_EQ(log.aEvents, (VS{L"-" + sFile, L"+" + sFile + L":1"}));

    // Removal posted from a worker; then a file the manager never heard of still tells its listeners.
    log.aEvents.clear();
    Win::CThread remover(
        [&](const Win::CStopFlag&)
        {
            Manager().PostRemoveFileErrors(sFile);
            return 0u;
        });
    remover.Resume();
    ASSERT_TRUE(remover.Join(10000));
    ASSERT_TRUE(PumpUntil([&] { return !log.aEvents.empty(); }));
    EXPECT_TRUE(FileErrors(sFile).empty());
    Manager().RemoveFileErrors(m_folder.W() + L"/never.php");
    EXPECT_EQ(log.aEvents, (VS{L"-" + sFile, L"-" + m_folder.W() + L"/never.php"}));
    EXPECT_EQ(Manager().GetPostedCount(), nBefore);
}

TEST_F(CAErrorsHost, FindingsAreKeptUnderTheExactPathAndMarkTheirFirstLineOnly)
{
    const std::wstring sFile = m_folder.W() + L"/Case.php";
    Manager().SetFileErrors(sFile, {Finding(3, 4, 1, 6)});
    std::vector<SCAError> aUntouched{Finding(9, 9, 9, 9)};
    Manager().GetFileErrors(m_folder.W() + L"/case.php", aUntouched);
    EXPECT_EQ(aUntouched, std::vector<SCAError>{Finding(9, 9, 9, 9)}) << "another case is another file";
    struct SCase
    {
        std::wstring sFile;
        int nLine;
        bool bError;
    };
    for (const SCase& c :
         {SCase{sFile, 4, true}, SCase{sFile, 5, false}, SCase{sFile, 6, false}, SCase{sFile, 3, false},
          SCase{m_folder.W() + L"/case.php", 4, false}, SCase{m_folder.W() + L"/CASE.PHP", 4, false}})
        EXPECT_EQ(Manager().HasErrorAt(c.sFile, c.nLine), c.bError) << Win::ToUtf8(c.sFile) << ":" << c.nLine;
}

TEST_F(CAErrorsHost, TheDebuggersMarginDrawsTheErrorIconOnTheFindingsFirstLine)
{
    const auto [pDoc, pView, pMargin] = OpenWithMargin(L"margin.php");
    ASSERT_TRUE(pDoc && pView && pMargin);
    // A finding from line 4 to line 6, as a check of the document's own path gives it.
    Manager().SetFileErrors(pDoc->GetPathName(), {Finding(2, 4, 3, 6)});
    pView->GetWidget()->update();
    Pump(20);
    const QImage image = pView->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int h = pMargin->GetLineHeight();
    ASSERT_GT(h, 0);
    const int nLeft = MarginLeft(image, h);
    ASSERT_GE(nLeft, 0) << "no margin in the view";
    auto RedOn = [&](int nLine) { return RedOnLine(image, nLeft, h, nLine); };
    for (int nLine = 0; nLine < 9; ++nLine)
        if (nLine == 4)
            EXPECT_GT(RedOn(nLine), 20) << "no error icon on the finding's first line";
        else
            EXPECT_EQ(RedOn(nLine), 0) << "an error icon on line " << nLine;
    // Gone from the manager, gone from the margin at its next paint.
    Manager().RemoveFileErrors(pDoc->GetPathName());
    const QImage after = pView->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(after.pixel(nLeft + 2 + 8, 4 * h + std::min(8, h / 2)), kMarginGrey);
}

// A change of an open file's findings repaints its views by itself: the margin shows the icon
// once they come and loses it once they go, with nothing else repainting those lines. What the
// window last painted is read (the screen's picture of it), not painted afresh.
TEST_F(CAErrorsHost, AChangeOfAnOpenFilesFindingsRepaintsItsMargin)
{
    const auto [pDoc, pView, pMargin] = OpenWithMargin(L"repaint.php");
    ASSERT_TRUE(pDoc && pView && pMargin);
    QWidget* pWidget = pView->GetWidget();
    Pump(20);
    const auto Shown = [&]
    {
        const QPoint at = pWidget->mapTo(pWidget->window(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(pWidget->window()->winId(), at.x(), at.y(), pWidget->width(), pWidget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const int h = pMargin->GetLineHeight();
    ASSERT_GT(h, 0);
    const int nLeft = MarginLeft(pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32), h);
    ASSERT_GE(nLeft, 0) << "no margin in the view";
    ASSERT_EQ(RedOnLine(Shown(), nLeft, h, 4), 0);
    Manager().SetFileErrors(pDoc->GetPathName(), {Finding(2, 4, 3, 6)});
    Pump(20);
    EXPECT_GT(RedOnLine(Shown(), nLeft, h, 4), 20) << "the finding's icon is not shown";
    Manager().RemoveFileErrors(pDoc->GetPathName());
    Pump(20);
    EXPECT_EQ(RedOnLine(Shown(), nLeft, h, 4), 0) << "the icon of a finding gone is still shown";
}

// What the view of a file paints when its findings are set, posted or removed: the whole view
// when the file had findings or gets some (their marks are painted from them), nothing when it
// had none and gets none. Each check's end removes the file's findings before it adds what it
// found, so a check of a clean file, every few seconds of an edit's pause, painted the whole
// view of a large file again for nothing.
TEST_F(CAErrorsHost, AnOpenFilesViewsArePaintedAgainOnlyWhenItHadFindingsOrGetsSome)
{
    const auto [pDoc, pView, pMargin] = OpenWithMargin(L"clean.php");
    ASSERT_TRUE(pDoc && pView && pMargin);
    QWidget* pWidget = pView->GetWidget();
    const std::wstring sPath = pDoc->GetPathName();
    enum class EDo
    {
        Remove,
        SetNone,
        SetOne,
        PostRemove,
        PostOne,
    };
    const struct
    {
        const char* szWhat;
        bool bHadFindings;
        EDo what;
        bool bPaints;
    } aCases[] = {
        {"a clean file's findings removed", false, EDo::Remove, false},
        {"a clean file's findings removed as a check's end posts it", false, EDo::PostRemove, false},
        {"a clean file set to none", false, EDo::SetNone, false},
        {"a clean file given a finding", false, EDo::SetOne, true},
        {"a clean file given a finding as a check posts it", false, EDo::PostOne, true},
        {"a file's finding removed", true, EDo::Remove, true},
        {"a file's finding removed as a check's end posts it", true, EDo::PostRemove, true},
        {"a file's finding set to none", true, EDo::SetNone, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        Manager().RemoveFileErrors(sPath);
        if (c.bHadFindings)
            Manager().SetFileErrors(sPath, {Finding(2, 4, 3, 6)});
        Pump(50);
        QM::Testing::SPaintedRegion paints;
        pWidget->installEventFilter(&paints);
        switch (c.what)
        {
        case EDo::Remove:
            Manager().RemoveFileErrors(sPath);
            break;
        case EDo::SetNone:
            Manager().SetFileErrors(sPath, {});
            break;
        case EDo::SetOne:
            Manager().SetFileErrors(sPath, {Finding(2, 4, 3, 6)});
            break;
        case EDo::PostRemove:
            Manager().PostRemoveFileErrors(sPath);
            break;
        case EDo::PostOne:
            Manager().PostFileErrors(sPath, {Finding(2, 4, 3, 6)});
            break;
        }
        ASSERT_TRUE(PumpUntil([&] { return Manager().GetPostedCount() == 0; }, 10000));
        Pump(50);
        pWidget->removeEventFilter(&paints);
        // The caret's blink paints a sliver of one line meanwhile.
        const QRect painted = paints.region.boundingRect();
        if (c.bPaints)
            EXPECT_GE(painted.height(), pWidget->height() / 2)
                << "rows " << painted.top() << "-" << painted.bottom();
        else
            EXPECT_LT(painted.width(), 10) << "columns " << painted.left() << "-" << painted.right();
        EXPECT_EQ(FileErrors(sPath).size(), c.what == EDo::SetOne || c.what == EDo::PostOne ? 1u : 0u);
    }
    Manager().RemoveFileErrors(sPath);
}

TEST_F(CAErrorsHost, TheCodeModelsErrorRangeQueryAsksTheManager)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    ASSERT_NE(pParser, nullptr);
    QM::SyntaxParser::ICodeStructure* pStructure = pParser->GetCodeStructure();
    ASSERT_NE(pStructure, nullptr);
    const std::wstring sFile = m_folder.W() + L"/ranges.php";
    struct SCase
    {
        SCAError finding;
        std::vector<SErrorRange> aExpected; // after what the caller had
    };
    // The range asked for is line 3 whole: (0, 3) up to (0, 4).
    const SCase aCases[] = {
        {Finding(5, 3, 9, 3), {SErrorRange{5, 3, 9, 3}}},
        // Starting before the range and ending in it: its part from the range's start.
        {Finding(8, 2, 2, 3), {SErrorRange{0, 3, 2, 3}}},
        // Starting before and ending after: not reported.
        {Finding(8, 2, 2, 5), {}},
        {Finding(0, 4, 0, 4), {SErrorRange{0, 4, 0, 4}}},
        // Starting in the range and running past it: cut at the range's end.
        {Finding(4, 3, 6, 7), {SErrorRange{4, 3, 0, 4}}},
        {Finding(0, 1, 5, 2), {}},
    };
    for (const SCase& c : aCases)
    {
        Manager().SetFileErrors(sFile, {c.finding});
        std::vector<SErrorRange> aOut{SErrorRange{1, 1, 1, 1}};
        pStructure->GetErrorRanges(sFile, 0, 3, 0, 4, aOut);
        std::vector<SErrorRange> aExpected{SErrorRange{1, 1, 1, 1}};
        aExpected.insert(aExpected.end(), c.aExpected.begin(), c.aExpected.end());
        ASSERT_EQ(aOut.size(), aExpected.size()) << c.finding.nStartColumn << "," << c.finding.nStartLine;
        for (std::size_t i = 0; i < aOut.size(); ++i)
            EXPECT_TRUE(aOut[i].x1 == aExpected[i].x1 && aOut[i].y1 == aExpected[i].y1 &&
                        aOut[i].x2 == aExpected[i].x2 && aOut[i].y2 == aExpected[i].y2)
                << "case " << c.finding.nStartColumn << "," << c.finding.nStartLine << " range " << i << ": "
                << aOut[i].x1 << "," << aOut[i].y1 << "-" << aOut[i].x2 << "," << aOut[i].y2;
    }
    // A file without findings adds nothing.
    std::vector<SErrorRange> aOut;
    pStructure->GetErrorRanges(m_folder.W() + L"/other.php", 0, 0, 0, 100, aOut);
    EXPECT_TRUE(aOut.empty());
    Manager().RemoveFileErrors(sFile);
}

TEST_F(CAErrorsHost, MessagesComeFromTheTableThroughTheTranslation)
{
    struct SCase
    {
        int nCode;
        const wchar_t* pszText;
    };
    const SCase aCases[] = {
        {101, L"Expression error"},
        {102, L"Missing ';'"},
        {252, L"ElSE or ELSEIF has no IF statement"},
        {303, L"FOREACH $value have the same name as parent FOREACH $value"},
        {901, L"Odd semicolon"},
        {2001, L"Illegal HTML tag name"},
        {2501, L"Illegal HTML tag name"},
        {2002, L"Illegal HTML tag attribute name"},
        {2502, L"Illegal CSS style attribute name"},
        {0, L"Udefined error"},
        {203, L"Udefined error"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(CCAErrorsManager::GetErrorText(Finding(0, 0, 0, 0, c.nCode)), c.pszText) << c.nCode;

    // A language whose file translates one message: that one changes, the others stay.
    QM::Testing::CTempFolder program("qm_inspecta_language");
    auto WriteFile = [&](const std::wstring& sRelative, const std::string& bytes)
    {
        const std::wstring sPath = Win::Path::Join(program.W(), sRelative);
        Win::CreateFolder(Win::Path::Folder(sPath), true);
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
    };
    WriteFile(L"Data/Language/LangKeeper.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageSupport>"
              "<lang name=\"german\" file=\"german.xml\"/></LanguageSupport>\n");
    WriteFile(L"Data/Language/german.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageSupport>"
              "<Lexem english=\"Udefined error\" current=\"Unbekannter Fehler\"/>"
              "<Lexem english=\"Missing ';'\" current=\"&apos;;&apos; fehlt\"/>"
              "</LanguageSupport>\n");
    WriteFile(L"InterfaseLang.txt", "german");
    {
        QM::Polyglot::CPolyglot german(program.W(), nullptr);
        ASSERT_EQ(german.GetLanguage(), L"german");
        EXPECT_EQ(CCAErrorsManager::GetErrorText(Finding(0, 0, 0, 0, 0)), L"Unbekannter Fehler");
        EXPECT_EQ(CCAErrorsManager::GetErrorText(Finding(0, 0, 0, 0, 102)), L"';' fehlt");
        EXPECT_EQ(CCAErrorsManager::GetErrorText(Finding(0, 0, 0, 0, 101)), L"Expression error");
    }
    // The program's own language again for the tests after this one.
    QM::Polyglot::CPolyglot english(Win::GetProgramFolder(), nullptr);
    EXPECT_EQ(CCAErrorsManager::GetErrorText(Finding(0, 0, 0, 0, 0)), L"Udefined error");
}

TEST_F(CAErrorsHost, PluginsAddHtmlNamesThroughTheComponentsKeeper)
{
    QM::Inspecta::IHtmlCustomItemsKeeper* pKeeper = Component()->GetHtmlCustomItemsKeeper();
    EXPECT_EQ(pKeeper->AddCustomTags({L"MyTag"}), 1);
    EXPECT_EQ(pKeeper->AddCustomTags({L"MYTAG"}), 1);
    EXPECT_EQ(pKeeper->AddCustomAttributes({}), 0);
    EXPECT_TRUE(Component()->Keeper().IsCustomTag(L"mytag"));
    const VS aTags = Component()->Keeper().GetCustomTags();
    EXPECT_EQ(std::count(aTags.begin(), aTags.end(), L"mytag"), 1);
    EXPECT_FALSE(Component()->Keeper().IsCustomAttribute(L"mytag"));
}

} // namespace
