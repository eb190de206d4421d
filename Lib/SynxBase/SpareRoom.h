#pragma once
// The room a vector's growth left unused, given back once a pass has filled it: a pass that
// refills a list from nothing leaves it up to twice as large as what it holds, and a large file's
// lists (string and comment areas, the script parser's marks) keep that room for as long as the
// document stays open.

#include <vector>

namespace QM::SyntaxParser
{

// Makes the vector's room its size when more than an eighth of it is unused (the next growth
// copies it once more; a list that only shrank a little keeps its room).
template <class T, class A> void LetGoOfSpareRoom(std::vector<T, A>& v)
{
    if (v.capacity() - v.size() > v.capacity() / 8)
        v.shrink_to_fit();
}

} // namespace QM::SyntaxParser
