#pragma once
// Variable records for the tests of the debugger's variable windows.

#include "Stepper/Components/VarsParser/PhpVariable.h"

#include <string>

namespace StepperTest
{

inline QM::Stepper::CPhpVariable Var(std::wstring sName, std::wstring sValue = L"1", std::wstring sType = L"LONG",
                                     int nId = -1)
{
    QM::Stepper::CPhpVariable v;
    v.m_sName = std::move(sName);
    v.m_sValue = std::move(sValue);
    v.m_sType = std::move(sType);
    v.m_nId = nId;
    return v;
}

} // namespace StepperTest
