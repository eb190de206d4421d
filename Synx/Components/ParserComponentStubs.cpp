// The parser component's bars and navigation commands until their windows and commands join
// the library: each answers as a component without them would.

#include "Synx/Components/ParserComponent.h"

namespace QM::SyntaxParser
{

// Class view.

CBarTreeCtrl* CParserComponent::GetClassView()
{
    return nullptr;
}

void CParserComponent::AddClassViewBar(QM::SDK::IDocBarManager*)
{
}

// File browser.

// Go to definition.

QM::SDK::ICommand* CParserComponent::CreateGoToDefinitionCmd(Win::HICON)
{
    return nullptr;
}

} // namespace QM::SyntaxParser
