#pragma once
// What the completion handler, the expansion and the placeholders share: the parser document of
// the active document and the language at a position of it, and document positions of an edit
// view as the view's own.

#include "Lib/buffer/DocText.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace QM::Editor
{
class IViewEdit;
struct SViewRange;
} // namespace QM::Editor

namespace QM::Snipster
{

// The parser document of the application's active document; throws when there is none.
std::shared_ptr<QM::SyntaxParser::ISynxDocument> ActiveParserDocument(QM::SDK::IApplication* pApp);
// The language the parser names at the position; empty when no parser is there.
std::wstring LanguageAt(QM::SyntaxParser::ISynxDocument& document, const QM::Base::CTextPoint& pt);

QM::Editor::CTextIterator DocAt(QM::Editor::IViewEdit* pView, const QM::Base::CTextPoint& pt);
// The view's range of the document positions from and to.
QM::Editor::SViewRange ViewRangeOf(QM::Editor::IViewEdit* pView, const QM::Base::CTextPoint& from,
                                   const QM::Base::CTextPoint& to);

} // namespace QM::Snipster
