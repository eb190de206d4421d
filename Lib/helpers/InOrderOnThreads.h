#pragma once
// Texts made on several threads and handed on in their order: a writer whose texts are
// independent (the top-level members of a tree) formats them side by side, and the output is
// byte for byte that of one thread.

#include <cstddef>
#include <functional>
#include <string>

namespace QM::Helpers
{

// Makes texts 0 to nTexts - 1 with fnMake on up to nThreads threads, each thread a text at a
// time, and hands each to fnTake on the calling thread in their order, as
// soon as it and those before it are done; no more than twice nThreads texts past the last one
// handed on are held at once. An exception from fnMake or fnTake stops the threads (none
// outlives the call) and goes on up from here. With fewer than two threads or texts,
// everything runs on the calling thread.
void MakeInOrderOnThreads(std::size_t nTexts, unsigned nThreads,
                          const std::function<std::string(std::size_t)>& fnMake,
                          const std::function<void(std::string&&)>& fnTake);

} // namespace QM::Helpers
