#pragma once
// The process-wide table of live objects. Objects that carry a validity word
// register here from construction to destruction, so that a liveness test of
// a pointer never has to read memory that may already be freed.

namespace Win
{

void MarkAlive(const void* p);
void MarkDead(const void* p);
bool IsMarkedAlive(const void* p);

} // namespace Win
