#pragma once
// The project database connection a framework plug-in reads from its site's configuration file,
// for "MySQL Plugin"'s connection manager: the file's path below the open project's folder (or
// the candidate paths of a framework whose releases moved the file) and an extractor over its
// lines. The file is read as UTF-8, a byte that is no UTF-8 kept as the
// layer keeps it. The values, password included, live only in this object, for the project open
// now: they are cleared when it closes (FollowProjectClose) and at every new reading. The plug-in
// that makes the connector owns it and takes it off the manager before it goes.
// User-interface thread only.

#include "Interface/DbDesk/IProjectDBConnectionManager.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IPlugin;
template <class I> class IComponent1;
} // namespace QM::SDK

namespace QM::PluginKit
{

class CConfigDbConnector : public QM::DbDesk::IProjectDBConnectionHandler
{
public:
    // The connection in the file's lines; false when they give none (the info is then ignored).
    using Extractor = std::function<bool(const std::vector<std::wstring>& aLines, QM::DbDesk::SSQLConnectionInfo& info)>;

    // sRelativePath below the project folder, components separated by "/" ("sites/default/settings.php").
    // A connection needs a user.
    CConfigDbConnector(QM::SDK::IApplication* pApplication, std::wstring sRelativePath, Extractor fnExtract);
    // Candidate paths in order: the first that is a file below the project folder is read, the
    // ones after it are not looked at. bUserRequired false: the extractor's answer alone decides
    // (a framework whose connection may leave the user to the server's default).
    CConfigDbConnector(QM::SDK::IApplication* pApplication, std::vector<std::wstring> aRelativePaths,
                       Extractor fnExtract, bool bUserRequired);
    ~CConfigDbConnector() override;
    CConfigDbConnector(const CConfigDbConnector&) = delete;
    CConfigDbConnector& operator=(const CConfigDbConnector&) = delete;

    // Whether the open project's folder holds the file and the extractor finds a connection (with
    // a user in it, unless the connector was made without that rule); the values are kept. False without an open project (no folder: a relative
    // path would be read from the program's current folder). Raises the storage's "Can't find
    // component IPMComponent" without a project manager.
    bool HasProjectConnection() override;
    // The values of the last reading; Alias as the extractor left it. Reads no file.
    QM::DbDesk::SSQLConnectionInfo GetConnectionInfo() override { return m_values; }

    // The reading of one file; false, with every value empty, for a missing or unreadable file
    // or one without a connection.
    bool ReadSettings(const std::wstring& sPath);
    // Forgets the values, the password's characters overwritten first.
    void Clear();
    const QM::DbDesk::SSQLConnectionInfo& GetValues() const { return m_values; }
    const std::wstring& GetRelativePath() const { return m_aRelativePaths.front(); }
    const std::vector<std::wstring>& GetRelativePaths() const { return m_aRelativePaths; }

    // Clears the values whenever the project manager closes a project, until StopFollowing or the
    // connector goes. Raises "Can't find component IPMComponent" without a project manager.
    void FollowProjectClose();
    void StopFollowing() { m_projectClosed.disconnect(); }

private:
    QM::SDK::IApplication* m_pApplication;
    std::vector<std::wstring> m_aRelativePaths;
    Extractor m_fnExtract;
    bool m_bUserRequired = true;
    QM::DbDesk::SSQLConnectionInfo m_values;
    boost::signals2::scoped_connection m_projectClosed;
};

// Overwrites the text's characters before emptying it, so that a secret does not stay behind in
// memory the string gives back.
void WipeString(std::wstring& s);

// The value of the PHP string literal whose opening quote (' or ") stands at nQuote of sText:
// single-quoted with \' and \\, double-quoted with PHP's escapes and "$" taken as written. False
// when the literal is not closed. *pEnd is set to just after the closing quote.
bool ReadPhpStringLiteral(std::wstring_view sText, std::size_t nQuote, std::wstring& sValue, std::size_t* pEnd = nullptr);

// A host "name:port" whose text after the last ":" starts with a number above 0 (the C
// library's reading: leading blanks and a sign, then digits): that text, unchanged, becomes the
// port and the host is cut before the ":". Otherwise both stay as they are.
void SplitHostPort(std::wstring& sHost, std::wstring& sPort);

// For the extractors: the lines joined with a blank after each, one text for the searches; with
// L'\n' instead, so that a "//" or "#" comment still ends with its line.
std::wstring JoinConfigLines(const std::vector<std::wstring>& aLines, wchar_t chAfterLine = L' ');
// The end of an extraction: sHost split from its port into info. False, with every value
// emptied (the password's characters overwritten), when no database was found.
bool KeepConnection(std::wstring sHost, QM::DbDesk::SSQLConnectionInfo& info);

// A plug-in's second-pass hand-over: the connector to "MySQL Plugin"'s connection manager (when
// pComponent is that manager), following the project's close. The manager keeps a plain
// pointer: the step returned, for the plug-in's shutdown, takes the connector off the manager
// again if the manager is still there, and forgets its values. Empty when pComponent is no manager.
std::function<void()> HandOverConnector(std::shared_ptr<CConfigDbConnector> pConnector,
                                        const std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>>& pComponent);

} // namespace QM::PluginKit
