#pragma once
// Random bytes from the system's random source (getrandom), for keys and nonces.

#include <cstddef>

namespace Win
{

// Fills the buffer; throws Win::CSystemError when the source fails.
void GetRandomBytes(void* pData, std::size_t nSize);

} // namespace Win
