#pragma once
// A consumer of a parser document's regions that tracks a special kind of code inside another
// language (the CSS of HTML style attributes), stored under its own class name.

#include "Interface/SDK/Component.h"

namespace QM::SyntaxParser
{

class ISynxDocument;

class ISpecialSemanticParser : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    ~ISpecialSemanticParser() override = default;
    // Whether the position lies in the special code (ends included).
    virtual bool IsInCssArea(int x, int y) = 0;
};

} // namespace QM::SyntaxParser
