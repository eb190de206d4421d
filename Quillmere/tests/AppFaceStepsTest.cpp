// The start-up steps of the real application object, in their order, from a program folder of
// its own (see AppFaceTest.cpp for what it holds).
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/tests/AppFaceSupport.h"

#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace QM::Testing::AppFace;

bool StartsWith(const std::string& s, const std::string& sPrefix)
{
    return s.rfind(sPrefix, 0) == 0;
}

// Only listens to the start-up trace; every step is the program's own.
class CTraceListeningApp : public CQuillmereApp
{
public:
    using CQuillmereApp::CQuillmereApp;

protected:
    void Trace(const char* szStep) override
    {
        Note(szStep);
        CQuillmereApp::Trace(szStep);
    }
};

} // namespace

TEST(AppFaceTest, StartUpStepsRunInTheirOrder)
{
    SDataFolder data;
    SArgs args({"quillmere"});
    ClearTrace();
    CTraceListeningApp app(args.Count(), args.Values());
    ASSERT_TRUE(app.InitInstance());
    std::vector<std::string> aSteps;
    for (const std::string& s : TraceLines())
        if (StartsWith(s, "step ") || StartsWith(s, "finish: "))
            aSteps.push_back(s);
    EXPECT_EQ(aSteps,
              (std::vector<std::string>{"step 1: no system fault box",   "step 2: crash filter",
                                        "step 3: pure-call handler",     "step 4: settings store",
                                        "step 5: saved layouts deleted", "step 6: class library set-up",
                                        "step 7: document template",     "step 8: translation component",
                                        "step 9: single instance",       "step 10: portable save armed",
                                        "step 11: splash window",        "step 12: component libraries",
                                        "step 13: modules loaded",       "step 14: plug-ins",
                                        "step 15: resource images",      "step 16: kit managers",
                                        "step 17: main frame",           "step 18: finish",
                                        "finish: file associations",     "finish: encodings",
                                        "finish: start-up files",        "finish: window prepared",
                                        "finish: frame shown",           "finish: accelerators"}));
    EXPECT_LT(Pos("step 12: component libraries"), Pos("construct IEditor"));
    EXPECT_LT(Pos("step 17: main frame"), Pos("init IEditor"));
    EXPECT_TRUE(Win::CApp::Get()->GetMainWnd()->IsWindowVisible());
    app.ExitInstance();
}
