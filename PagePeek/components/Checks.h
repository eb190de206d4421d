#pragma once
// The library's consistency checks: a failed one raises QM::Base::CCriticalError with the
// checked expression, the line the check stands for and the source path of its part.

#include "Interface/Base/Exception.h"

#include <string>

namespace QM::PagePeek
{

inline void Check(bool bCondition, const char* pszExpression, int nLine, const char* pszSource)
{
    if (!bCondition)
        throw QM::Base::CCriticalError(std::string(pszExpression), nLine, pszSource);
}

} // namespace QM::PagePeek
