#pragma once
// For the debugger's tests of the variable windows: a shown row by its path of names.

#include "Stepper/Components/VarsParser/PhpVariable.h"

#include <string>

namespace StepperTest
{

// The row of the shown tree by its path of names ("list/[1]"), a "$" before a name not counted;
// none when absent.
inline tree<QM::Stepper::CPhpVariable>::iterator RowByPath(const tree<QM::Stepper::CPhpVariable>& shown,
                                                          const std::wstring& sPath)
{
    using VarIt = tree<QM::Stepper::CPhpVariable>::iterator;
    auto Bare = [](std::wstring s) { return !s.empty() && s.front() == L'$' ? s.substr(1) : s; };
    VarIt parent;
    for (std::size_t i = 0;;)
    {
        const std::size_t e = sPath.find(L'/', i);
        const std::wstring sName = sPath.substr(i, e == std::wstring::npos ? std::wstring::npos : e - i);
        VarIt it = shown.first_of(parent);
        while (it.node && Bare(it->m_sName) != sName)
            it = tree<QM::Stepper::CPhpVariable>::next_sibling(it);
        if (!it.node || e == std::wstring::npos)
            return it;
        parent = it;
        i = e + 1;
    }
}

} // namespace StepperTest
