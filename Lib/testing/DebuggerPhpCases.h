#pragma once
// For tests of a plug-in's PHP path setting in the running host: each value set, the setting's
// answer and what it stores then, where a value naming nothing that exists is mended from the
// debugger's PHP. The debugger finds its PHP on the machine as it is at that moment (a running
// Apache's PHP module names another PHP than PATH does, and another program may start or end an
// Apache meanwhile): a case is expected to take the debugger's answer of the same moment, read
// before and after it and equal both times.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/Stepper/IDebuggerComponent.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace QM::Testing
{

struct SDebuggerPhpCase
{
    std::wstring sSet;
    // What the setting answers and keeps; empty: the debugger's PHP.
    std::wstring sKept;
};

inline void ExpectDebuggerPhpCases(QM::Stepper::IDebuggerComponent& debugger, QM::SDK::IPreferenceVariable& php,
                                   const std::function<std::wstring()>& fnAnswer,
                                   const std::vector<SDebuggerPhpCase>& aCases)
{
    for (const SDebuggerPhpCase& c : aCases)
    {
        std::wstring sBefore, sAfter, sAnswer, sStored;
        for (int nTry = 0; nTry < 5 && (nTry == 0 || sBefore != sAfter); ++nTry)
        {
            sBefore = debugger.GetPhpExePath();
            php.SetString(c.sSet);
            sAnswer = fnAnswer();
            sStored = php.GetString();
            sAfter = debugger.GetPhpExePath();
        }
        ASSERT_EQ(sBefore, sAfter) << "the debugger's PHP changed at every try";
        const std::wstring sExpected = c.sKept.empty() ? sBefore : c.sKept;
        EXPECT_EQ(sAnswer, sExpected) << Win::ToUtf8(c.sSet);
        EXPECT_EQ(sStored, sExpected) << "stored: " << Win::ToUtf8(c.sSet);
    }
}

} // namespace QM::Testing
