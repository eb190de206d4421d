#pragma once
// How the definition tables of the Data folder are read: what the completion knows of the
// languages themselves (keywords, PHPDoc commands, JavaScript globals and types, the browser's
// objects, the allowed values of PHP parameters, the built-in PHP and JavaScript definitions).
//
// A table is read once, completely, while its reader is built, from the program folder's
// "Data/" and the table's name. Two ways:
// - an element-handler reader hears every start and end tag in document order (SAX) and keeps
//   what it knows by element name; everything else in the file is passed over, so that one file
//   can serve several readers. A file that is missing, unreadable or not well-formed is
//   reported once per reader (the XML error's text, which names the file) and the reader keeps
//   what it had taken in before the fault: start-up goes on with what was read.
// - a DOM-list reader loads the document whole and takes the text of every node that each of
//   its XPath expressions selects; any fault leaves its lists as they are, without a word.

#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/xml/XmlSaxParser.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;

// The factory operation a table's entries are made with (CreatePhpItem, CreateJSItem, ...).
using TItemMaker = IACItemFactory::TItem (IACItemFactory::*)(ISynRegion*, const std::wstring&);

// Where a table's failure goes: a message box with one OK button by default (the user sees that
// a table is broken and which), and the log.
using TableErrorReport = std::function<void(const std::wstring& sMessage)>;
void ShowTableError(const std::wstring& sMessage);

// The path of a table: the application's program folder (it ends with its separator), "Data/"
// and the table's name.
std::wstring TablePath(QM::SDK::IApplication* pApplication, const std::wstring& sName);

// Reads the file with the handler. False when the read failed with an XML error or a work error
// (a missing or broken file, a reader that could not be made): its text has gone to the report,
// and the handler keeps what it heard before. Any other exception leaves the call.
bool ReadTableFile(const std::wstring& sPath, QM::XML::IXmlElementHandler* pHandler,
                   const TableErrorReport& fnReport = ShowTableError);
// The same for a table of the application's Data folder.
bool ReadTable(QM::SDK::IApplication* pApplication, const std::wstring& sName, QM::XML::IXmlElementHandler* pHandler,
               const TableErrorReport& fnReport = ShowTableError);

// Appends a built-in definition below the parent without merging, recorded in the tree's appended
// list: its one location is the file "GLOBAL" at 0, 0, 0, 0.
CCodeStructureTree<CPhpMember>::node* AppendBuiltIn(CCodeStructureTree<CPhpMember>& tree,
                                                    CCodeStructureTree<CPhpMember>::node* pParent,
                                                    const std::wstring& sName, const ISynRegion* pRegion,
                                                    const SPhpMemberInfo& info);

// One query of a DOM-list reader: the expression and the list its node texts go to, in
// document order, after what the list holds.
using NodeListQuery = std::pair<std::wstring, std::vector<std::wstring>*>;
// Loads the file and runs the queries in order. False when a fault ended it (the lists keep
// what the queries before it collected); nothing is reported.
bool ReadNodeLists(const std::wstring& sPath, const std::vector<NodeListQuery>& aQueries);

// The base of the element-handler readers (the interface's validity word reads 10 while one
// lives, 100 after), with the three collaborators a reader is built from: the application (for the program folder), the
// completion item factory and the default regions, whose region objects are the kinds of the
// entries the reader makes. Children of an element are heard by the reader itself; element ends
// mean nothing unless a reader says otherwise.
class CElementTableReader : public QM::XML::IXmlElementHandler
{
public:
    CElementTableReader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions);
    CElementTableReader(const CElementTableReader&) = delete;
    CElementTableReader& operator=(const CElementTableReader&) = delete;

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;
    // The owner deletes a reader.
    void Release() override {}

protected:
    // The element's start, by name; the readers' own rules.
    virtual void OnStart(const QM::XML::SXmlElement& element) = 0;
    virtual void OnEnd(const QM::XML::SXmlElement&) {}
    // Reads the table of the Data folder through this reader (ReadTable).
    bool Read(const std::wstring& sName, const TableErrorReport& fnReport);

    QM::SDK::IApplication* m_pApplication;
    IACItemFactory* m_pFactory;
    CDefRegions* m_pRegions;
};

// A reader of one element's `name` attributes, in file order, repeats kept.
class CNameListReader : public CElementTableReader
{
public:
    const std::vector<std::wstring>& GetNames() const { return m_aNames; }

protected:
    CNameListReader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions,
                    const std::wstring& sTable, std::wstring sElement);
    void OnStart(const QM::XML::SXmlElement& element) override;
    // Appends one entry a name, made by the factory operation with the region.
    void AppendEntries(CACItemList& aItems, TItemMaker fnMake, ISynRegion* pRegion) const;

private:
    std::wstring m_sElement;
    std::vector<std::wstring> m_aNames;
};

} // namespace QM::SyntaxParser
