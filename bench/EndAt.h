#pragma once
// Ends a bench at a named point of its run when QM_BENCH_END_AT names it, at once (no
// destructors, no frees): a heap profiler run over it then counts every block in use at that
// point as left behind, and two such runs told apart name what was taken between the two points.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QM::Bench
{

inline void EndIfAt(const char* pszPoint)
{
    const char* pszEndAt = std::getenv("QM_BENCH_END_AT");
    if (pszEndAt && std::strcmp(pszEndAt, pszPoint) == 0)
    {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

} // namespace QM::Bench
