#pragma once
// A collapsed (folded) region of a view as the folding manager hands it out and
// takes it back: document positions of its start and end, 0-based.

namespace QM::SDK
{

struct SFoldRange
{
    int nStartX = 0; // start column
    int nStartY = 0; // start line
    int nEndX = 0;   // end column
    int nEndY = 0;   // end line

    friend bool operator==(const SFoldRange&, const SFoldRange&) = default;
};

} // namespace QM::SDK
