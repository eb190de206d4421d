#pragma once
// The heap of a program that allocates and frees large blocks again and again:
// the text of each file opened, its lines, the region store of its lexer. By
// default the C library gives every block of 128 KiB or more a mapping of its
// own and unmaps it when freed, and hands memory at the top of the heap back
// to the kernel, so that the next large block arrives as fresh pages, each
// faulted in alone; a page fault costs as much as lexing a few hundred
// characters, and a run over many files took thousands.

namespace Win
{

// Keeps blocks of up to 32 MiB in the heap, and up to 64 MiB of freed memory
// at its top, and has its first 16 MiB (allocated and freed here) backed by
// huge pages where the kernel offers them on request. Call once, at the
// start of main, before the program's large allocations; later calls change
// nothing more. Never fails: where the system refuses a step, the heap stays
// as it was for that step.
void PrepareHeap() noexcept;

} // namespace Win
