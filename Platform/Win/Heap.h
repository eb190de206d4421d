#pragma once
// The heap of a program that allocates and frees large blocks again and again:
// the text of each file opened, its lines, the region store of its lexer. By
// default the C library gives every block of 128 KiB or more a mapping of its
// own and unmaps it when freed, and hands memory at the top of the heap back
// to the kernel, so that the next large block arrives as fresh pages, each
// faulted in alone; a page fault costs as much as lexing a few hundred
// characters, and a run over many files took thousands.

#include <cstddef>

namespace Win
{

// Keeps blocks of up to 32 MiB in the heap, and up to 64 MiB of freed memory
// at its top. Call once, at the start of main, before the program's large allocations; later calls change
// nothing more. Never fails: where the system refuses a step, the heap stays
// as it was for that step.
void PrepareHeap() noexcept;

// Has every small block freed joined with the free memory beside it at once, for a program whose
// threads must answer promptly: by default the C library keeps small freed blocks apart in lists
// of their own and joins them all at the next request for a larger block, or the next free of
// one, on whichever thread makes it. After a parse had freed a large file's trees (a few million
// nodes and names) that one request took 5-13 ms, inside whatever held a lock then, and a
// keystroke waited for it. Each free costs a little more instead; the per-thread caches of
// recently freed blocks stay. Call once, at the start of main; it holds for every thread.
void JoinFreedBlocksAtOnce() noexcept;

// Lets the calling thread's heap grow by up to nBytes more without asking the system for room
// page by page: for a thread about to build a large structure a small piece at a time (the code
// model's trees merged from many files). A thread's heap of the C library takes each further
// page from the system as it needs it, one change of the process's memory map each (over
// WordPress some 1,900 of 4 KiB on the merge of the parse, a tenth of its processor time in
// the kernel); taken here in blocks of up to 1 MiB and freed at once, the room stays the heap's
// to grow into, its pages still untouched. A hint: where the system refuses, the heap grows as
// before; less than a block asks for nothing.
void ReserveThreadHeap(std::size_t nBytes) noexcept;

// ReserveThreadHeap, with the room's pages made present at once (a call for each block instead
// of a trap every 4 KiB, about half the cost): for a structure about to be built of small
// allocations whose size is known closely beforehand (a help index's topic table), since room it
// does not fill is memory the process holds for nothing. A hint, as ReserveThreadHeap.
void ReserveThreadHeapPresent(std::size_t nBytes) noexcept;

// ReserveThreadHeap, with the room asked to be backed by large pages (2 MiB, where the system
// gives them to memory that asks): for a structure of tens of megabytes built at once from small
// allocations (an index read from the project file, some 30 MB of map nodes and texts), whose
// pages, each faulted in alone as it is first written, cost more than the build itself. A large
// page is present whole from its first touch, so the room should be about what the build fills;
// less than 8 MiB asks for nothing. A hint: where the system refuses, the pages fault in as
// before.
void ReserveThreadHeapInLargePages(std::size_t nBytes) noexcept;

// ReserveThreadHeapPresent for a room of a large page or more, whose whole large pages are asked
// to be large ones: making 64 MiB present in small pages took 25 ms of the kernel's time here,
// in large pages 5 ms, and giving them back at exit 6 ms against under 1. The room runs on to the
// next large page's start (at most one more large page made present, which the heap's next blocks
// fill). A room under a large page is made present in small pages. A hint, as ReserveThreadHeap.
void ReserveThreadHeapPresentInLargePages(std::size_t nBytes) noexcept;

// Asks that the whole large pages of [p, p + nBytes) be large ones, each present whole from its
// first touch: for a block of many megabytes filled from its start (a list reserved for the most
// it may hold). A hint: where the system refuses, the pages are small ones.
void AskLargePages(void* p, std::size_t nBytes) noexcept;
// Takes back AskLargePages for a block about to be freed: the heap's later blocks there are not
// gathered into large pages by the system's background merging, which takes a large page's range
// with a single small page present (a block reserved for the most it may hold, mostly untouched).
// The large pages it already has stay until their memory goes back to the system.
void LeaveLargePages(void* p, std::size_t nBytes) noexcept;

// Hands the pages of freed memory back to the kernel, wherever in the heap they lie: for the end
// of a phase that freed much at once (start-up, with its pictures and parsed data files), whose
// memory the heap otherwise keeps as the program's own (see PrepareHeap).
void ReturnFreedMemory() noexcept;

// A block of nBytes in a mapping of its own whose pages are all made present
// at once: for memory that is written through right away, such as the chunks
// of the region store of a document of many megabytes, where faulting the
// pages in one by one as they are first written costs a trap every 4 KiB.
// Null when the system refuses; the memory reads as zero.
void* AllocatePresent(std::size_t nBytes) noexcept;
// Gives back a block AllocatePresent gave for the same nBytes.
void FreePresent(void* p, std::size_t nBytes) noexcept;

// Makes the whole pages of [p, p + nBytes) present at once, for a block of the heap about to be
// written through (a copy of a document's text): one call instead of a trap every 4 KiB. A hint:
// where the system refuses, the pages fault in as they are written.
void MakePresent(void* p, std::size_t nBytes) noexcept;

} // namespace Win
