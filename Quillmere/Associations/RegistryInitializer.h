#pragma once
// Registers the program with the desktop's file handling once start-up has
// made every file type: the program is offered for every extension of a
// registered file type ("Open With"), project files (".qmpprj") open with
// it, and the preferences get the page "IDE/File Associations" with the list
// of extensions (CExtensionsList).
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

    // Does all its work here, with the application's preferences and settings
    // store. aFileTypeExtensions: the extensions of every registered file
    // type, in the order of the types (the document manager's file types).
    // pDesktop, when given, receives the "Open With" offers.
    CRegistryInitializer(QM::SDK::IASManager* pPreferences, QM::SDK::IQMRegistryManager* pStore,
                         const std::vector<std::vector<std::wstring>>& aFileTypeExtensions,
                         QM::SDK::IAssociationHandler* pDesktop);

    // The list put on the page (the page keeps it).
    CExtensionsList* GetExtensionsList() const { return m_pList; }

private:
    CExtensionsList* m_pList = nullptr;
};
