#pragma once
// File associations through the desktop's own mechanism (the freedesktop.org
// rules every Linux desktop follows), for the user only:
//  - the program's desktop entry "$XDG_DATA_HOME/applications/quillmere.desktop",
//    whose MimeType line lists every type associated once (the program then
//    stays in the type's "Open With" list);
//  - the MIME type of an extension from the shared MIME database of the user
//    and of the system; an extension without one (the project files,
//    ".qmpprj") gets a type of its own in a user MIME package
//    "$XDG_DATA_HOME/mime/packages/quillmere-<extension>.xml";
//  - the default program of a type in "$XDG_CONFIG_HOME/mimeapps.list",
//    section [Default Applications], as `xdg-mime default` writes it. Only the
//    line of the type concerned changes; every other line stays as it is.

#include "Quillmere/Settings/AssociationHandler.h"

#include <mutex>
#include <string>
#include <vector>

namespace QM::SDK
{

class CDesktopAssociations : public IAssociationHandler
{
public:
    static constexpr const wchar_t* kDesktopId = L"quillmere.desktop";

    // sProgramPath: the program the desktop entry starts with the files.
    explicit CDesktopAssociations(std::wstring sProgramPath);

    std::wstring Associate(const std::wstring& sExtension, bool& bWasOurs) override;
    void Restore(const std::wstring& sExtension, const std::wstring& sPrevious) override;
    bool IsAssociated(const std::wstring& sExtension) override;
    void AddToOpenWith(const std::vector<std::wstring>& aExtensions) override;

    // The type of files with the extension; "" when neither the database nor
    // a package of this program knows one. Extensions are compared ignoring
    // ASCII case, as the database's own globs are.
    std::wstring MimeTypeOf(const std::wstring& sExtension) const;
    // The types of the extensions, in their order ("" for one without), the lists read once.
    std::vector<std::wstring> MimeTypesOf(const std::vector<std::wstring>& aExtensions) const;
    // The desktop entry that opens files of the type; "" when none is set.
    std::wstring GetDefault(const std::wstring& sMimeType) const;

    std::wstring GetDataHome() const;
    std::wstring GetConfigHome() const;
    std::wstring GetDesktopFilePath() const;
    std::wstring GetMimeAppsPath() const;

private:
    // Gives the extension a type of this program's (the database has none for it).
    std::wstring RegisterOwnType(const std::wstring& sExtension);
    // Writes the desktop entry with these types added to its list.
    void AddToDesktopEntry(const std::vector<std::wstring>& aMimeTypes);
    // The type's default in the text of mimeapps.list.
    static std::wstring DefaultIn(const std::string& sMimeApps, const std::wstring& sMimeType);
    // Sets the type's default line in sMimeApps (the file's text as read) to sDesktopId and
    // writes the file when that changes it; an empty id removes this program from the line.
    void SetDefault(const std::string& sMimeApps, const std::wstring& sMimeType, const std::wstring& sDesktopId);

    std::wstring m_sProgramPath;
    // The four calls above read, change and write the desktop's files whole: one at a time, as
    // the start-up's registration runs on a worker thread while the preferences may associate.
    std::mutex m_mutex;
};

} // namespace QM::SDK
