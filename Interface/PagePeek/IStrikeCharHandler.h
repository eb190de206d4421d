#pragma once
// Whether a character of a document's text is drawn struck through: the CSS pane's drawing asks it
// for the declarations that lose the cascade.

#include "Lib/buffer/TextPoint.h"

namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::PagePeek
{

class IStrikeCharHandler
{
public:
    // The position is (column, line), from 0.
    virtual bool IsCharStruck(const QM::Editor::IDocBuffer* pDocument,
                              const QM::Base::CTextPoint& position) = 0;

protected:
    virtual ~IStrikeCharHandler() = default;
};

} // namespace QM::PagePeek
