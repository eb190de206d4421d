#pragma once
// For the tests of the Brisk creator's steps: the message a step raises.

#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace BriskTests
{

// The message of the creator's error the step raises ("Critical error: ..."); a step that does
// not fail fails the test.
template <class F>
std::string CreatorFailure(F&& fnStep)
{
    try
    {
        fnStep();
    }
    catch (const Brisk::CBriskProjectExeption& e)
    {
        return Win::ToUtf8(e.GetMessage());
    }
    ADD_FAILURE() << "the step did not fail";
    return {};
}

} // namespace BriskTests
