#pragma once
// A live consumer that follows each edit of an edit bracket (an undo or redo step) itself. A
// step's edits share one delivery: the live consumers have one OnParseBegin when the step
// begins, hear the regions every edit of it re-lexes, and have their end when it ends, with no
// word of where each edit was. A consumer that keeps records of the whole text (the comment
// areas) would otherwise have to read every stored region again at the step's end, which in a
// large file holds the window for a good part of a second at each Ctrl+Z.

#include "Interface/SyntaxParser/StateRegion.h"

namespace QM::SyntaxParser
{

class IStepEditFollower
{
public:
    // Inside an edit bracket, before the regions of one of its runs: the edit that run re-lexes
    // for (Inserted or Deleted, as a run outside a bracket names it in OnParseBegin), or Full
    // when the run lexes the whole text (the regions that follow are all the text's).
    virtual void OnStepEdit(const SChangedRange& edit) = 0;

protected:
    ~IStepEditFollower() = default;
};

} // namespace QM::SyntaxParser
