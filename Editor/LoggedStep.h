#pragma once
// One numbered step of a text change that the special log must name when it fails: the document
// buffer's and the view buffer's handlers run their steps through it.

#include "Interface/Base/Exception.h"
#include "Logger/Logger.h"

#include <string>

namespace QM::Editor
{

// Runs fnStep; its error is written to the special log as "<label><step>! - <message>" and
// passed on as a plain CException.
template <class TStep> void RunLoggedStep(const std::wstring& sLabel, int nStep, TStep&& fnStep)
{
    try
    {
        fnStep();
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CSpecialMessageWriter(sLabel + std::to_wstring(nStep) + L"! - " + e.GetMessage());
        throw QM::Base::CException(e);
    }
}

} // namespace QM::Editor
