#pragma once
// The keeper of a parser document's quoted strings, as components outside the parser library
// find it in the document's storage ("CPhpStringAreasKeeper", "CJSStringAreasKeeper"): whether
// a position lies inside a string, and the string's stretch there.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/ICodeArea.h"
#include "Lib/buffer/TextPoint.h"

namespace QM::SyntaxParser
{

class ISynxDocument;

class IStringAreasKeeper : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    // True when some string area has start <= pt < end.
    virtual bool IsInString(const QM::Base::CTextPoint& pt) = 0;
    // The first area holding pt; an all-zero area when none does.
    virtual SAreaRange GetStringArea(const QM::Base::CTextPoint& pt) = 0;
};

} // namespace QM::SyntaxParser
