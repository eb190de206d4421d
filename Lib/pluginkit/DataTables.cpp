#include "Lib/pluginkit/DataTables.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace QM::PluginKit
{

bool LoadTable(const std::wstring& sPath, QM::XML::IXmlElementHandler* pHandler, const std::wstring& sCaption)
{
    try
    {
        QM::XML::CXmlSaxParser::Parse(sPath, false, pHandler);
        return true;
    }
    catch (const QM::XML::CXmlError& e)
    {
        // Once per file and run: a table several documents ask for must not ask the user again.
        static std::mutex s_mutex;
        static std::set<std::wstring> s_reported;
        {
            std::lock_guard lock(s_mutex);
            if (!s_reported.insert(Win::Path::Normalize(sPath)).second)
                return false;
        }
        std::wstring sText = e.GetMessage();
        // The reader names the file by its whole path; the user knows the program's folder.
        const std::wstring sProgram = Win::GetProgramFolder();
        if (Win::PathIsInFolder(sPath, sProgram))
        {
            const std::wstring sNormal = Win::Path::Normalize(sPath);
            const std::wstring sRelative = sNormal.substr(std::min(sNormal.size(), Win::Path::Normalize(sProgram).size() + 1));
            for (std::size_t n = sText.find(sPath); n != std::wstring::npos; n = sText.find(sPath, n + sRelative.size()))
                sText.replace(n, sPath.size(), sRelative);
        }
        // A table read on a worker (a site creation's) reports on the user-interface thread.
        Win::RunOnUIThread([sText, sCaption]
                           { Win::MessageBox(nullptr, sText, sCaption, Win::MB_OK | Win::MB_ICONERROR); });
        return false;
    }
}

} // namespace QM::PluginKit
