#pragma once
// The debugger's breakpoint list as the debug session reads it for every command it sends.

#include <string>

namespace QM::Stepper
{

class IStepperBreakpoints
{
public:
    // Under the list's own lock: one <bp filename="F" line="L"/> element and a line feed per
    // breakpoint, in the list's order (paths XML-escaped, lines from 1); empty without any.
    virtual std::wstring ToXml() = 0;

protected:
    virtual ~IStepperBreakpoints() = default;
};

} // namespace QM::Stepper
