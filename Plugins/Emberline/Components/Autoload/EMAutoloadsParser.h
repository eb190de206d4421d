#pragma once
// Reads the libraries and models an Emberline site's autoload configuration names
// ($autoload['libraries'] = array(...), $autoload['model'] = array(...)) and adds each name,
// trimmed and lower-cased, to the object table as a property of "this" whose class is the name
// itself: inside a controller they are reachable as $this->name without a loader call. Keys of
// an associative array count as well as values; other entries ("helper", "config", ...) do not.
// Comments are taken out first, so the example entries they hold are not read.
//
// Two uses: as a component of a parser document whose path holds "autoload.php" (the text is read
// again after every parse), and once per file when a site is opened (ParseFile). Names are only
// added: the table drops them when it is reset. User-interface thread; the table takes its own
// lock.

#include "Interface/SDK/Component.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

namespace QM::SyntaxParser
{
class ISynxDocument;
}

class CEMObjectPropertiesTable;

class CEMAutoloadsParser : public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    // Files larger than this are read only this far: an autoload file is a few kilobytes.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    // The table is shared: a document that is parsed after the plug-in let go of its own still
    // writes into a table that is alive.
    explicit CEMAutoloadsParser(std::shared_ptr<CEMObjectPropertiesTable> pTable) : m_pTable(std::move(pTable)) {}
    ~CEMAutoloadsParser() override;

    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CEMAutoloadsParser"; }

    void OnDocumentParsed(QM::SyntaxParser::ISynxDocument* pDocument);
    // Reads the file (UTF-8, bytes that are not valid kept as escapes) and parses it; a missing or
    // unreadable file is skipped.
    void ParseFile(const std::wstring& sPath);

    // Takes out PHP's comments ("/* ... */" to its first "*/", "//" and "#" to the line's end); a
    // comment marker inside a quoted string is no comment, and the string stays.
    static void StripComments(std::wstring& sText);
    static void ParseAutoloads(const std::wstring& sText, CEMObjectPropertiesTable* pTable);

private:
    std::shared_ptr<CEMObjectPropertiesTable> m_pTable;
    boost::signals2::scoped_connection m_parsed;
};
