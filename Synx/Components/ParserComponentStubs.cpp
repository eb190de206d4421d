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

IFileBrowserCtrl* CParserComponent::GetFileBrowserCtrl()
{
    return nullptr;
}

void CParserComponent::AddFileBrowserBar(QM::SDK::IDocBarManager*)
{
}

} // namespace QM::SyntaxParser
