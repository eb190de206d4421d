#pragma once
// What malloc holds for the program: small blocks in its heaps and the large ones it maps on
// their own, headers and rounding included.

#include <malloc.h>

#include <cstddef>

namespace QM::Base::Test
{

inline std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace QM::Base::Test
