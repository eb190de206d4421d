// The entry of the parser library Synx.so: the host calls it once, stores the
// component under "IParserComponent" and owns it from then on.

#include "Interface/SDK/IApplication.h"
#include "Synx/Components/ParserComponent.h"

extern "C" __attribute__((visibility("default"))) QM::SDK::IApplicationComponent* GetModuleComponent()
{
    return new QM::SyntaxParser::CParserComponent;
}
