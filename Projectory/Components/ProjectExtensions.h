#pragma once
// The include and ignore filters of the project tree, built from the preferences
// "project_extensions" and "project_ignore_folders" of the page "IDE/Project".

#include <boost/signals2/connection.hpp>

#include <set>
#include <string>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
class IMainFrame;
} // namespace QM::SDK

namespace QM::Projectory
{

class CProjectory;

class CProjectExstensionsManager
{
public:
    explicit CProjectExstensionsManager(CProjectory* pProject) : m_pProject(pProject) {}

    // Keeps the application; the variables are declared when the main frame is created
    // (DeclareVariables), or at once when the application has no main frame.
    void Initialise(QM::SDK::IApplication* pApp);
    // Declares the two variables on the page "IDE/Project", follows their changes and builds
    // the sets once.
    void DeclareVariables();
    // Rebuilds both sets from the variables' current texts, then reloads the project.
    void Rebuild();
    // Builds the sets from the two texts (without reloading).
    void SetFilters(const std::wstring& sExtensions, const std::wstring& sIgnoreFolders);

    // The default of "project_extensions": every extension of every file type the document
    // manager knows, in its order, then the files every site has.
    std::wstring DefaultExtensions() const;

    bool HasExtension(const std::wstring& sLowerExtension) const { return m_extensions.count(sLowerExtension) != 0; }
    bool IsIgnoredFolder(const std::wstring& sName) const;
    const std::set<std::wstring>& Extensions() const { return m_extensions; }
    const std::set<std::wstring>& IgnoredFolders() const { return m_folders; }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    CProjectory* m_pProject;
    QM::SDK::IPreferenceVariable* m_pExtensions = nullptr;
    QM::SDK::IPreferenceVariable* m_pIgnoreFolders = nullptr;
    std::set<std::wstring> m_extensions;
    std::set<std::wstring> m_folders;
    boost::signals2::scoped_connection m_frameCreated;
    boost::signals2::scoped_connection m_extensionsChanged;
    boost::signals2::scoped_connection m_foldersChanged;
};

} // namespace QM::Projectory
