#pragma once
// The read-only tables a plug-in ships in its data folder beside the program
// ("Plugins/<Name>Data/"), read with the program's event reader of XML. A table that cannot be
// read is reported once per run in a message box and leaves the loader with what came before
// the fault; the plug-in goes on.

#include <string>
#include <string_view>

namespace QM::SDK
{
class IApplication;
}
namespace QM::XML
{
class IXmlElementHandler;
}

namespace QM::PluginKit
{

// The path of a file of the plug-ins' folder: the program folder, "Plugins/" and sRelative
// ("DrupalData/drupalhooks_ac.xml").
std::wstring DataFile(QM::SDK::IApplication* pApp, std::wstring_view sRelative);

// The folder of what a plug-in writes for its user (kept archives, downloads, error pages):
// "Plugins/<sName>" in the per-user data folder, made private to the user (mode 0700) when it is
// missing. Never the program's folder, which may be read-only and is every user's. Throws
// Win::CFileError when it cannot be made, Win::CSystemError when there is no data folder.
std::wstring StateFolder(const std::wstring& sName);

// Reads the table into the handler. True when the whole file was read. A file that is missing
// or not well-formed shows the reader's description in a message box captioned sCaption (the
// file named relative to the program folder; on the user-interface thread, also when the table
// is read on a worker), the first time that file fails in this run only, and gives false; the
// elements before the fault have been handled. Exceptions of the handler itself go to the caller.
bool LoadTable(const std::wstring& sPath, QM::XML::IXmlElementHandler* pHandler, const std::wstring& sCaption);

} // namespace QM::PluginKit
