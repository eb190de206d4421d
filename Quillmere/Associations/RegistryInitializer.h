#pragma once
// Registers the program with the desktop's file handling once start-up has
// made every file type: the program is offered for every extension of a
// registered file type ("Open With"), project files (".qmpprj") open with
// it, and the preferences get the page "IDE/File Associations" with the list
// of extensions (CExtensionsList).
//
// The page and the settings store's records are made at once; the desktop's
// files (its entry, the defaults list and the project files' own type, which
// runs the desktop's MIME tool on a first start) are written by
// RegisterWithDesktop, which the program runs on a worker thread once its
// window is shown: a first start does not wait for the tool.
//
// The option "qm_setasdefaulteditor" of Windows chose the view-source editor
// of Internet Explorer. No browser here has such a setting, so the option is
// not offered: a box that does nothing would only mislead.

#include <string>
#include <vector>

namespace QM::SDK
{
class IASManager;
class IQMRegistryManager;
class IAssociationHandler;
} // namespace QM::SDK

class CExtensionsList;

class CRegistryInitializer
{
public:
    static constexpr const wchar_t* kPage = L"IDE/File Associations";
    static constexpr const wchar_t* kProjectExtension = L"qmpprj";

    // Makes the page and the store's "Open With" records, with the application's
    // preferences and settings store. aFileTypeExtensions: the extensions of
    // every registered file type, in the order of the types (the document
    // manager's file types).
    CRegistryInitializer(QM::SDK::IASManager* pPreferences, QM::SDK::IQMRegistryManager* pStore,
                         const std::vector<std::vector<std::wstring>>& aFileTypeExtensions);

    // The list put on the page (the page keeps it).
    CExtensionsList* GetExtensionsList() const { return m_pList; }
    // Every extension, in the order of the types, each once per type that names it.
    const std::vector<std::wstring>& GetExtensions() const { return m_aExtensions; }

    // The desktop's part: pDesktop, when given, offers the program for every
    // extension ("Open With"); project files become the program's (through the
    // store, which keeps the owner to go back to). Touches no window and no
    // object of the page: may run on any thread, one call at a time.
    static void RegisterWithDesktop(QM::SDK::IQMRegistryManager* pStore,
                                    const std::vector<std::wstring>& aExtensions,
                                    QM::SDK::IAssociationHandler* pDesktop);

private:
    CExtensionsList* m_pList = nullptr;
    std::vector<std::wstring> m_aExtensions;
};
