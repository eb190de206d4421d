#pragma once
// Replace next and previous: the selected occurrence is replaced as the command begins, then
// the next (previous) one is found and selected, for the next command to replace.

#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Searcher.h"

namespace QM::Find
{

class CBaseIterReplacer
{
protected:
    // Puts the replacement in place of the text's selection: an expression's matches inside
    // it expanded by the format; plain text only when the selection is the pass's match (or,
    // before the pass found one here, exactly the find text). An expression that does not
    // compile leaves the selection as it is.
    static void ReplaceSelection(CFindText& text, CSearchPass& pass);
};

class CReplaceNext : public CBaseIterReplacer, public CFindIterBase
{
public:
    using CFindIterBase::CFindIterBase;

    bool IsPastStart(int nPosition) override { return IsPastStartDown(nPosition); }
    int WrapPosition(int) override { return WrapPositionDown(); }
    // Replaces the selection; the end of the selection after it.
    int GetStartPosition() override;
};

class CReplacePrev : public CBaseIterReplacer, public CFindIterBase
{
public:
    using CFindIterBase::CFindIterBase;

    bool IsPastStart(int nPosition) override { return IsPastStartUp(nPosition); }
    int WrapPosition(int) override { return WrapPositionUp(); }
    // Replaces the selection; the start of the selection after it.
    int GetStartPosition() override;
};

} // namespace QM::Find
