#pragma once
// Runs a function when the scope ends, also when an exception leaves it: the flags and guards
// that a step sets for its own duration are cleared whatever the step raises.

#include <utility>

namespace QM::Base
{

template <class F> class CScopeExit
{
public:
    explicit CScopeExit(F f) : m_f(std::move(f)) {}
    CScopeExit(const CScopeExit&) = delete;
    CScopeExit& operator=(const CScopeExit&) = delete;
    ~CScopeExit() { m_f(); }

private:
    F m_f;
};

} // namespace QM::Base
