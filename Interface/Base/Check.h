#pragma once
// The two checks: a pointer's validity (counted by the logger before each
// test) and a condition that must hold.

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Logger/Logger.h"

namespace QM::Base
{

// A liveness test already made (bAlive), counted by the logger; otherwise
// CAccessViolation naming the given source and line.
inline void CheckAlive(bool bAlive, int nLine, const char* szSource)
{
    ::QM::Log::CLogIt::Inc();
    if (!bAlive)
        throw CAccessViolation(nLine, szSource);
}

} // namespace QM::Base

// The object must be alive; otherwise CAccessViolation at this place.
#define QM_CHECK_ALIVE(p)                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        ::QM::Log::CLogIt::Inc();                                                                            \
        if (!::QM::Base::IsAlive(p))                                                                         \
            throw ::QM::Base::CAccessViolation(__LINE__, __FILE__);                                          \
    } while (0)

// The condition must hold; otherwise CCriticalError with the condition's text.
#define QM_CHECK(cond)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            throw ::QM::Base::CCriticalError(std::string(#cond), __LINE__, __FILE__);                        \
    } while (0)

// The condition must hold; otherwise CCriticalError with the given wide text.
#define QM_CHECK_MSG(cond, wtext)                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            throw ::QM::Base::CCriticalError(std::wstring(wtext), __LINE__, __FILE__);                       \
    } while (0)
