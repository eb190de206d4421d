#pragma once
// For tests: a set-up program (git, hg, svn, ...) run with its arguments in a folder, its output
// returned; one that fails fails the test with what it printed.

#include "Win/CodePage.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM::Testing
{

inline std::string RunTool(const std::vector<std::wstring>& aArgs, const std::wstring& sFolder)
{
    Win::SProcessOptions options;
    options.aArgs = aArgs;
    options.sWorkingFolder = sFolder;
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    const Win::SProcessResult result = Win::RunProcess(options, {}, 60000);
    EXPECT_EQ(result.nExitCode, 0) << (aArgs.empty() ? "" : Win::ToUtf8(aArgs[0])) << " "
                                   << (aArgs.size() > 1 ? Win::ToUtf8(aArgs[1]) : "") << ": " << result.sOut
                                   << result.sErr;
    return result.sOut;
}

} // namespace QM::Testing
