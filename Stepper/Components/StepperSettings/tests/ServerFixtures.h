#pragma once
// Folders that stand for "/" of a machine with a web server laid out as Debian, an upstream
// build or XAMPP lay it out, for the detection to run over.

#include "Lib/testing/TempFolder.h"
#include "Stepper/Components/StepperSettings/tests/DebianLayout.h"

#include "Win/CodePage.h"
#include "Win/File.h"

#include <string>
#include <utility>
#include <vector>

namespace StepperTest
{

class CMachine
{
public:
    CMachine() = default;
    std::wstring Root() const { return m_root.W(); }
    std::wstring Path(const std::wstring& sPath) const { return Root() + sPath; }
    void Write(const std::wstring& sPath, const std::string& sContent) const
    {
        const std::wstring sFull = Path(sPath);
        Win::CreateFolder(sFull.substr(0, sFull.rfind(L'/')), true);
        Win::WriteFileAtomic(sFull, sContent);
    }
    void Folder(const std::wstring& sPath) const { Win::CreateFolder(Path(sPath), true); }

    // Debian's apache2 with mod_php 8.2, as apt lays it out.
    void Debian() const
    {
        for (const auto& [sPath, sContent] : DebianLayout())
            Write(sPath, sContent);
    }

private:
    QM::Testing::CTempFolder m_root{"qm_machine"};
};

} // namespace StepperTest
