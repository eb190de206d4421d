#pragma once
// How the text model reports a broken requirement: a CCriticalError that names
// the requirement and the place that states it. The places are fixed source
// names (and, for the long-standing requirements, fixed line numbers) rather
// than __FILE__, so that a report reads the same whichever deliverable
// compiled the templates and wherever it was built.

#include "Interface/Base/Exception.h"

#include <stdexcept>
#include <string>

namespace QM::Base::BufferFailure
{

inline constexpr const char* kIteratorSource = "lib/buffer/Iterator";
inline constexpr const char* kLineSource = "lib/buffer/Line";
inline constexpr const char* kBufferSource = "lib/buffer/Buffer";

[[noreturn]] inline void Raise(const char* szText, int nLine, const char* szSource)
{
    throw CCriticalError(std::string(szText), nLine, szSource);
}

[[noreturn]] inline void RaiseWide(const wchar_t* szText, int nLine, const char* szSource)
{
    throw CCriticalError(std::wstring(szText), nLine, szSource);
}

// A cell index outside its line. Callers catch the standard out-of-range
// error here, as they would for any other subscript of a vector.
[[noreturn]] inline void RaiseSubscript()
{
    throw std::out_of_range("invalid vector<T> subscript");
}

} // namespace QM::Base::BufferFailure

// Requirement with the exact text that the report carries.
#define QM_BUFFER_REQUIRE(cond, text, line, source)                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            ::QM::Base::BufferFailure::Raise(text, line, source);                                            \
    } while (0)
