#pragma once
// The variables each action of a Strata actions file hands its template: in a method named
// execute<Name> or <name>Action, every property assigned on $this ($this->post = ...). The parser
// follows the regions of every full parse of its document and, at the parse's end, replaces the
// file's actions in the action store, which the template completion reads.

#include "Plugins/Strata/Parsers/StrataRegionParser.h"

#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Lower-cased action name to the properties it assigns, in source order, duplicates kept.
using TStrataActionMap = std::map<std::wstring, std::vector<std::wstring>>;

// The actions of every actions file read in the open project. A file is found by the layer's path
// equality (two spellings of one path on a file system that ignores case find one entry; on Linux
// two spellings are two files). Each operation holds the lock and copies in or out.
class CStrataActionStore
{
public:
    void SetFileActions(const std::wstring& sPath, const TStrataActionMap& actions);
    // Inserts the action's properties at the front of aOut when the file has that action (the
    // key given lower-cased); otherwise leaves aOut as it is.
    void GetActionVariables(const std::wstring& sPath, const std::wstring& sActionKey, std::list<std::wstring>& aOut) const;
    void Clear();
    bool IsEmpty() const;

private:
    using TFiles = std::multimap<std::wstring, std::pair<std::wstring, TStrataActionMap>>;
    // The entry of the path, found among those of its match key (null: none).
    TFiles::iterator Find(const std::wstring& sPath);
    TFiles::const_iterator Find(const std::wstring& sPath) const;

    mutable std::recursive_mutex m_lock;
    // By the layer's match key of each path, so that a project of many actions files is not
    // walked for each one.
    TFiles m_files;
};

class CStrataActionsParser : public Strata::CStrataRegionParser
{
public:
    CStrataActionsParser(const QM::SyntaxParser::CDefRegions* pRegions, CStrataActionStore* pStore);
    ~CStrataActionsParser() override;

    std::wstring GetComponentName() override { return L"CStrataActionsParser"; }
    std::wstring GetHandlerName() override { return L"CStrataActionsParser"; }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    void OnParseEnd() override;
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    // The names, brackets, arrows and assignments it moves on, and the separators and operators
    // that end what follows "$this->word": blanks, strings, numbers and comments never reach it.
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;

private:
    void OnRegionIn(int nState, const QM::SyntaxParser::SStateRegion& region);

    CStrataActionStore* m_pStore;
    int m_nState = 0;
    int m_nBodyDepth = 0;
    std::wstring m_sAction;
    std::wstring m_sWord;
    std::vector<std::wstring> m_aAssigned;
    TStrataActionMap m_actions;
};
