#pragma once
// The one list of snippets of the running program: read from the user's file (in the user data
// folder, or the one shipped beside the program when the user has none) and from the default file
// beside the program, a user's snippet hiding the default one of the same name and type. The files
// are read when the list is first asked for (the first completion list, the editor, a save), not
// at start-up: a start whose first window offers no snippet loads no XML library for them. It answers which snippet types fit a language, which snippets have those types and which
// snippet has a name, and writes the user's snippets back to the user file, whole or not at all.
//
// User-interface thread only.

#include <boost/signals2/connection.hpp>

#include <list>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Snipster
{

// One snippet. Its text breaks lines with single line feeds; "@" marks its placeholders.
struct SSnippet
{
    std::wstring name;
    std::wstring text;
    // "PHP", "Javascript", "CSS", "XML/HTML", "SQL" or "All"; any other value is kept but never
    // offered.
    std::wstring type;
    // 1: read from the default file and unchanged since; 0: the user's.
    int flag = 0;

    bool operator==(const SSnippet&) const = default;
};

using TSnippets = std::list<SSnippet>;

class CSMTemplatesKeeper
{
public:
    CSMTemplatesKeeper() = default;
    CSMTemplatesKeeper(const CSMTemplatesKeeper&) = delete;
    CSMTemplatesKeeper& operator=(const CSMTemplatesKeeper&) = delete;

    // Keeps the application, saves whenever the portable mode moves the data folder, and has
    // both files read again at the list's next use. A file that is missing or does not parse adds
    // nothing of itself.
    void Load(QM::SDK::IApplication* pApp);

    // The snippet types offered for a language name as the parser names it (case counts).
    static std::vector<std::wstring> GetTypesForLanguage(const std::wstring& sLanguage);
    // Every snippet of each type, the types in the order given, each type's in list order.
    TSnippets GetSnippetsOfTypes(const std::vector<std::wstring>& aTypes) const;
    // The first snippet in list order of exactly that name and one of the types; an empty
    // record when there is none.
    SSnippet FindSnippet(const std::wstring& sName, const std::vector<std::wstring>& aTypes) const;
    TSnippets GetAll() const { return Snippets(); }
    // The list becomes the given one, then it is saved.
    void ReplaceAll(const TSnippets& snippets);
    // Writes every named snippet of the user (flag 0) to the user file. A failure shows
    // "Cannot save settings!!!" with its reason and leaves the old file whole.
    void Save();

    // The text of the user file for a list: its named user snippets in list order.
    static std::string Compose(const TSnippets& snippets);
    // Where the user file is read from and written to.
    std::wstring GetUserFile() const;
    std::wstring GetShippedUserFile() const;
    std::wstring GetDefaultFile() const;

private:
    // Appends the snippets of the file with that flag; a default one (flag 1) only when no user
    // snippet has its name and type. Nothing of a file that does not load.
    void ReadFile(const std::wstring& sPath, int nFlag) const;
    // The list, both files read first if they have not been since Load.
    const TSnippets& Snippets() const;
    void OnPortableModeChanged(int) { Save(); }

    QM::SDK::IApplication* m_pApp = nullptr;
    // Filled at the first use after Load; mutable so that the answers stay const.
    mutable TSnippets m_snippets;
    mutable bool m_bRead = false;
    std::wstring m_sReadFrom, m_sDefaultsFrom;
    boost::signals2::scoped_connection m_portable;
};

} // namespace QM::Snipster
