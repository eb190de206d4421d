#pragma once
// The file templates of the user's "Templates" folder (see Interface/SDK/ITemplateManager.h):
// the shipped ones are copied there on first use, so users edit their own copies; the list is
// read once at start-up, "Text" first and the others by name; "&File" > "&New" and the main
// toolbar's first button offer one command per template. User-interface thread only.

#include "Interface/SDK/ITemplateManager.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IMenu;
class IToolBar;
} // namespace QM::SDK
namespace Controls
{
class IIconList;
}
namespace Win
{
class CThread;
struct SDirEntry;
struct SNewFile;
} // namespace Win

// One template file.
struct STemplateInfo
{
    std::wstring sName;
    std::wstring sPath;
    std::wstring sExtension; // without the dot
};

struct STemplateEntry
{
    STemplateInfo info;
    std::wstring sContent; // the text read at start-up
    Win::HICON hIcon = nullptr;
};

class CTemplateManager : public QM::SDK::ITemplateManager
{
public:
    explicit CTemplateManager(QM::SDK::IApplication* pApp);
    ~CTemplateManager() override;
    CTemplateManager(const CTemplateManager&) = delete;
    CTemplateManager& operator=(const CTemplateManager&) = delete;

    void FillMenu(boost::shared_ptr<QM::SDK::IMenuItem> pMenuItem) override;
    std::vector<std::pair<std::wstring, Win::HICON>> GetTemplates() override;
    std::wstring GetTemplateExt(const std::wstring& sName) override;
    std::wstring GetTemplateContent(const std::wstring& sName) override;
    void AddTemplate(const std::wstring& sName, const std::wstring& sPath, const std::wstring& sExtension,
                     const std::wstring& sContent, Win::HICON hIcon) override;

    // Copies the shipped templates that the user's folder lacks, reads the user's folder, and
    // follows the portable-mode switch from now on. The list is whole at once; the copies are
    // written on a worker thread (a first start does not wait for the disk), and a template
    // used before its copy is there gives the shipped text.
    void LoadTemplates();
    // The same with the two folders given: the program's shipped templates and the user's.
    void LoadTemplates(const std::wstring& sShippedFolder, const std::wstring& sUserFolder);
    // "&File" > "&New" of the menu: one command per template, a separator, "Edit templates...".
    void FillNewMenu(QM::SDK::IMenu* pMenu);
    // The first template's button, with every template in its drop-down; nothing without
    // templates.
    void FillToolBar(QM::SDK::IToolBar* pToolBar);
    // Waits until the copies LoadTemplates started are written (or have failed and been logged).
    void FinishCopying();
    // A new document from every template named exactly sName (normally one), caret at the start.
    void CreateDocuments(const std::wstring& sName);
    // The user's templates folder (with a trailing separator).
    std::wstring GetTemplatesFolder() const;
    void OnPortableModeChanged(int nEnabled);

    const std::vector<STemplateEntry>& GetEntries() const { return m_aEntries; }

    // The template's name: the file name up to its first dot.
    static std::wstring GetTemplateName(const std::wstring& sPath);
    // The icon index of an extension: 0 text, 1 PHP, 2 HTML, 3 XML, 4 JavaScript, 5 CSS, 6 XSL.
    static int GetTemplateIconIndex(const std::wstring& sExtension);
    // The file's text: lines joined with "\n", carriage returns dropped, no break after the
    // last line. Throws when the file cannot be read.
    static std::wstring ReadTemplateFile(const std::wstring& sPath);
    // The same for the file's bytes.
    static std::wstring TemplateText(const std::string& bytes);
    // Copies every file of sFrom into sTo that sTo does not have yet (sTo is made when missing);
    // a file already there is the user's and is never replaced.
    static void CopyMissingFiles(const std::wstring& sFrom, const std::wstring& sTo);

private:
    // The files of sFrom that sTo lacks, with their content; with the entries sTo holds when
    // they are known (sTo exists then), else sTo is made when missing and each name looked at.
    static std::vector<Win::SNewFile> MissingFiles(const std::wstring& sFrom, const std::wstring& sTo,
                                                   const std::vector<Win::SDirEntry>* pTargetEntries);
    // Writes them into sTo, logging what fails.
    static void WriteMissingFiles(const std::wstring& sTo, const std::vector<Win::SNewFile>& aNew);

    // Puts the entry among the others by name, after the first one.
    void InsertEntry(STemplateEntry entry);

    QM::SDK::IApplication* m_pApp;
    std::vector<STemplateEntry> m_aEntries;
    // The templates components added (AddTemplate): a read of the folders keeps them.
    std::vector<STemplateEntry> m_aAdded;
    Controls::IIconList* m_pIcons = nullptr;
    std::wstring m_sUserFolder; // the folder the list was read from
    boost::signals2::scoped_connection m_conPortable;
    std::unique_ptr<Win::CThread> m_pCopy; // writes the copies LoadTemplates found missing
};
