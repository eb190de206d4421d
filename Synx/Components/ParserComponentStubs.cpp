// The parser component's bars and navigation commands until their windows and commands join
// the library: each answers as a component without them would.

#include "Synx/Components/ParserComponent.h"

namespace QM::SyntaxParser
{

// File browser.

// Go to definition.

QM::SDK::ICommand* CParserComponent::CreateGoToDefinitionCmd(Win::HICON)
{
    return nullptr;
}

} // namespace QM::SyntaxParser
