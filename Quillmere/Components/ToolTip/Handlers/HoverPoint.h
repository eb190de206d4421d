#pragma once
// Where the mouse rests in the text: the document position of the text cell under a client
// point of an edit view.

#include "Interface/Editor/IDocBuffer.h"

#include <optional>

namespace QM::Editor
{
class IViewEdit;
}
namespace QM::SyntaxParser
{
class IParserComponent;
}
namespace QM::SDK
{
class IApplication;
}

// The cell under (x, y); a point below the last line gives the last line. With bInTextOnly, a
// point left of or above the text, or below its last line, gives nothing.
std::optional<QM::Editor::CTextIterator> DocPosAtPoint(QM::Editor::IViewEdit* pView, int x, int y,
                                                       bool bInTextOnly);

// The application's parser component; CCriticalError when it has none.
QM::SyntaxParser::IParserComponent* ParserComponentOf(QM::SDK::IApplication* pApp);
