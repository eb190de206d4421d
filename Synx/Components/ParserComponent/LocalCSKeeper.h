#pragma once
// The five member trees a parse off the user-interface thread fills for itself, with the
// files it parsed into them. The code model never shares its own trees with a worker: a
// worker hands its keeper over whole, and the keeper is the code model's from then on.

#include "Lib/PhpMember/CodeStructureTrees.h"

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CLocalCSKeeper : public CCodeStructureTrees
{
public:
    // Empties the five trees (each keeps a new "root") and the list of files.
    void Clear()
    {
        for (auto& tree : m_aTrees)
            tree.Clear();
        m_aFiles.clear();
        m_nListTurn = 0;
    }

    // The files parsed into the keeper, in order: their members in the code model give way
    // to the keeper's when it is merged.
    std::vector<std::wstring> m_aFiles;
    // The turn of the file list that filled the keeper (0: not a file list): a list's parse of a
    // file gives way to that of a later list, whichever thread ends first.
    unsigned m_nListTurn = 0;
};

} // namespace QM::SyntaxParser
