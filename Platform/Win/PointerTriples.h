#pragma once
// A table that hands out a 32-bit number for each distinct triple of pointers, so that records
// kept by the hundred thousand (a large file's view lines) name the few objects they share in
// four bytes instead of twenty-four. Numbers are never taken back: a triple keeps its number for
// the life of the process. Reading a number's triple takes no lock and may happen on any thread
// that got the number. One table serves every library of the process.

#include <cstdint>

namespace Win
{

struct SPointerTriple
{
    const void* p0 = nullptr;
    const void* p1 = nullptr;
    const void* p2 = nullptr;

    bool operator==(const SPointerTriple&) const = default;
};

// The triple's number; number 0 is the triple of three null pointers. Raises std::length_error
// past 16 million distinct triples (a process would have to open that many documents).
std::uint32_t PointerTripleIndexOf(const SPointerTriple& triple);
// The triple that got nIndex.
const SPointerTriple& PointerTripleAt(std::uint32_t nIndex);

} // namespace Win
