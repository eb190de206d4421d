#pragma once
// A structures keeper that lets its bracket trees be read where it keeps them, under its lock
// (ISynxStructuresKeeper::Lock), so that a reader can walk a large file's tree a slice at a time
// without a copy and know, each time it comes back, whether the tree is still the one it left.

#include <cstdint>
#include <string>

namespace QM::SyntaxParser
{

class CBracketTree;

class IBracketTreeLender
{
public:
    // The language's bracket tree, valid while the keeper's lock is held; null for a language
    // without an entry.
    virtual const CBracketTree* GetBracketTreeUnlocked(const std::wstring& sLanguage) = 0;
    // The same tree with the lines edits moved still owed where the edits left them: after a line
    // break in a large file, settling every pair at once held the lock for milliseconds. A reader
    // settles the children of each node (the root first) before it reads them
    // (CCacheTree::SettleChildren).
    virtual const CBracketTree* GetBracketTreeOwing(const std::wstring& sLanguage) = 0;
    // How many results (and new languages) the keeper has stored. With the text version (every
    // edit moves nodes and may take some away) it changes whenever a stored tree does.
    virtual std::uint64_t GetStoreCount() = 0;

protected:
    ~IBracketTreeLender() = default;
};

} // namespace QM::SyntaxParser
