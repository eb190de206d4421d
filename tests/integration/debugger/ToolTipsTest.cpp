// The debugger's value tooltips in the running program, offscreen: the handler the component
// gave the frame's tooltip manager, asked with points over the words of the stop file's real
// edit view, after the component's controls manager showed a stop the real engine reported
// inside a function.

#include "tests/integration/debugger/EngineStops.h"
#include "tests/integration/debugger/LoopbackWeb.h"

#include "Stepper/Components/ToolTips/StepperToolTipManager.h"

#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"

#include <QTextDocumentFragment>

namespace
{

using StepperTest::Component;

// The tree of a frame lists its variables and members in the reverse of the engine's order (the
// stop-report reader's), so $o comes before $k in pre-order, its member k before the variable k,
// and the tooltip of $a names y before x.
const char kTipsScript[] = "<?php\n"                                               // 1
                       "function inner($a) {\n"                                // 2
                       "    $k = 'top';\n"                                     // 3
                       "    $o = new stdClass; $o->k = 'member';\n"            // 4
                       "    $s = 'tom & jerry';\n"                             // 5
                       "    $e = array();\n"                                   // 6
                       "    $t = \"\xC3\xBE\";\n"                              // 7
                       "    $name = $_SERVER['SCRIPT_NAME'];\n"                // 8
                       "    return $a;\n"                                      // 9
                       "}\n"                                                   // 10
                       "$a = array('x' => 1, 'y' => 'q<b');\n"                 // 11
                       "inner($a);\n";                                         // 12

StepperTest::EngineStops& TipStops()
{
    static StepperTest::EngineStops stops("tips.php", kTipsScript);
    return stops;
}

// The client point of the middle of the character at (line, column), from 0, in the view.
Win::POINT PointAt(QM::Editor::IViewEdit* pEdit, int nLine, int nColumn)
{
    QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
    docPos.SetPos(nColumn, nLine);
    QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
    at.SetDocPos(docPos);
    const Win::RECT rc = (*at).rc;
    return pEdit->GetTextProcessor()->GetVisible()->TextToClient((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

class DebuggerToolTips : public StepperTest::EngineStopsTest
{
protected:
    void SetUp() override
    {
        EngineStopsTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(TipStops().Has({9})) << TipStops().Lines();
        Host().Get().GetASManager()->GetVariable(L"stepper_port")->SetString(std::to_wstring(StepperTest::FreePort()));
        m_pHandler = Component().ToolTips();
        ASSERT_NE(m_pHandler, nullptr);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            Component().Session().Stop();
            QM::Testing::PumpUntil([] { return !Component().Session().IsRunning(); });
            Component().ControlsManager().Reset();
        }
        EngineStopsTest::TearDown();
    }
    // What the handler shows with the mouse on the character at (line, column); "(none)" when
    // it has nothing.
    std::wstring TipAt(int nLine, int nColumn)
    {
        QM::Editor::IViewEdit* pEdit = Host().Get().GetActiveViewEdit();
        const Win::POINT pt = PointAt(pEdit, nLine, nColumn);
        return m_pHandler->CheckPosition(pt.x, pt.y) ? m_pHandler->GetText() : L"(none)";
    }
    std::shared_ptr<QM::Stepper::CStepperToolTipManager> m_pHandler;
};

} // namespace

TEST_F(DebuggerToolTips, ValuesOfTheShownFrameWhileTheSessionRuns)
{
    // The frame's tooltip manager asks the handler before those of priority 0 (the colour,
    // entity and link handlers).
    auto* pManager = dynamic_cast<CToolTipManager*>(Host().Get().GetMainFrame()->GetToolTipManager());
    ASSERT_NE(pManager, nullptr);
    const auto& aHandlers = pManager->GetHandlers();
    const auto itMine = std::find(aHandlers.begin(), aHandlers.end(), m_pHandler);
    ASSERT_NE(itMine, aHandlers.end());
    for (auto it = aHandlers.begin(); it != itMine; ++it)
        EXPECT_GE((*it)->GetPriority(), 10);
    for (auto it = itMine; it != aHandlers.end(); ++it)
        EXPECT_LE((*it)->GetPriority(), 10);
    EXPECT_NE(pManager->GetColorHandler(), nullptr);
    EXPECT_FALSE(m_pHandler->CheckCaret());
    EXPECT_EQ(m_pHandler->GetPriority(), 10);

    TipStops().Show(9);
    ASSERT_NE(Host().Get().GetActiveViewEdit(), nullptr) << "the stop opened its file";
    EXPECT_EQ(TipAt(10, 1), L"(none)") << "no tooltip while the session is not running, old frames or not";

    Component().Session().Start(L"continue");
    ASSERT_TRUE(QM::Testing::PumpUntil([] { return Component().Session().IsRunning() != 0; }));
    struct SRow
    {
        const char* pszCase;
        int nLine;   // from 0
        int nColumn; // from 0
        std::wstring sTip;
    };
    const SRow aRows[] = {
        {"an array's members on one line, keys quoted, the string escaped", 10, 1,
         L"&quot;y&quot; => &quot;q&lt;b&quot;; &quot;x&quot; => 1; "},
        {"the first letter of the name, right after the $", 1, 16,
         L"&quot;y&quot; => &quot;q&lt;b&quot;; &quot;x&quot; => 1; "},
        {"an ampersand as &amp;, the string between double quotes", 4, 5, L"&quot;tom &amp; jerry&quot;"},
        {"an empty array gives a single blank", 5, 5, L" "},
        {"\xC3\xBE" " as &thorn;", 6, 5, L"&quot;&thorn;&quot;"},
        {"of the same name at two depths the first in pre-order: the object's member", 2, 5, L"&quot;member&quot;"},
        {"an object's members with their names as they are", 3, 5, L"k => &quot;member&quot;; "},
        {"a name no variable has", 7, 24, L"(none)"},
        {"the dollar sign is no part of a name", 10, 0, L"(none)"},
    };
    for (const SRow& row : aRows)
        EXPECT_EQ(TipAt(row.nLine, row.nColumn), row.sTip) << row.pszCase;

    // _SERVER is no variable of the function: its element under GLOBALS.
    const std::wstring sServer = TipAt(7, 14);
    EXPECT_NE(sServer.find(L"&quot;SCRIPT_NAME&quot; => &quot;"), std::wstring::npos) << Win::ToUtf8(sServer);
    EXPECT_NE(sServer.find(L"tips.php&quot;; "), std::wstring::npos) << Win::ToUtf8(sServer);

    // What the tooltip's rich text shows of the array: keys and strings between double quotes.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QString::fromStdWString(TipAt(10, 1))).toPlainText().trimmed(),
              QStringLiteral("\"y\" => \"q<b\"; \"x\" => 1;"));
}
