#pragma once
// The PHP definition tables of the members getter: the language keywords ("php_keywords.xml"),
// the PHPDoc command names ("phpdoc_ac.xml"), and the table of names each PHP document defines.

#include "Synx/Components/DefTables/DefTableReader.h"
#include "Win/Sync.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class IParserComponent;
class ISynxDocument;

// Every `keyword` element adds its `name` to a case-sensitive set (a repeat collapses; the set's
// ordinal order, capitals first, is the order of the entries). The entries are made once, right
// after the read; a table that failed to read gives none at all.
class CPhpKeywordsLoader : public CElementTableReader
{
public:
    CPhpKeywordsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions);

    // The same entry objects on every call, in set order.
    void GetKeywords(CACItemList& aItems) const;
    const std::set<std::wstring>& GetKeywordSet() const { return m_keywords; }

protected:
    void OnStart(const QM::XML::SXmlElement& element) override;

private:
    std::set<std::wstring> m_keywords;
    CACItemList m_aItems;
};

// Every `el` element adds its `name` (written without "@"), in file order, repeats kept; the
// entries are made on each query.
class CPhpDocCommandsLoader : public CNameListReader
{
public:
    CPhpDocCommandsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions);

    void GetCommands(CACItemList& aItems) const;
    const std::vector<std::wstring>& GetCommandNames() const { return GetNames(); }
};

// The names each PHP document defines, by document key, under a lock (the table is read from any
// thread). It follows the parser's new documents and hears each parse of their PHP parsers;
// what a parse would add is not settled, so the table stays empty.
class CPhpDefinesKeeper : public Win::CCriticalSection
{
public:
    explicit CPhpDefinesKeeper(IParserComponent* pComponent);
    ~CPhpDefinesKeeper();
    CPhpDefinesKeeper(const CPhpDefinesKeeper&) = delete;
    CPhpDefinesKeeper& operator=(const CPhpDefinesKeeper&) = delete;

    // Appends every name of every document, documents in key order, names in set order.
    void GetDefines(std::vector<std::wstring>& aNames);
    // A new parser document: one connection to its parses per PHP semantic parser it has.
    void OnDocumentCreated(const std::shared_ptr<ISynxDocument>& pDocument);
    // How many parse connections the keeper holds.
    std::size_t GetDocumentConnectionCount() const { return m_aDocumentConnections.size(); }

private:
    void OnDocumentParsed(ISynxDocument* pDocument);

    std::map<std::wstring, std::set<std::wstring>> m_defines;
    boost::signals2::scoped_connection m_created;
    std::vector<boost::signals2::scoped_connection> m_aDocumentConnections;
};

} // namespace QM::SyntaxParser
