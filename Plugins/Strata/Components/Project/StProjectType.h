#pragma once
// "Empty Strata Site" in the New Project dialog: the type's picture and icon, and the Strata site
// wizard with the creator it runs on Finish, both owned for the plug-in's run.

#include "Interface/Projectory/IProjectType.h"
#include "Plugins/Strata/Components/Project/StProjectWizard.h"
#include "Plugins/Strata/Components/Project/StrataProjectCreator.h"
#include "Lib/pluginkit/ProjectTypePicture.h"
#include "Win/Gui/Image.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Strata
{

class CStrataTaskRunner;

class CStProjectType : public QM::Projectory::IProjectType
{
public:
    CStProjectType() = default;
    CStProjectType(const CStProjectType&) = delete;
    CStProjectType& operator=(const CStProjectType&) = delete;
    virtual ~CStProjectType() = default;

    // Once, before the type is registered: the picture, the icon, the wizard and the creator,
    // which runs the installer through the plug-in's console runner.
    void Init(QM::SDK::IApplication* pApp, CStrataTaskRunner* pRunner);

    // Runs the wizard; non-zero when it was finished in this call.
    int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) override;
    std::wstring GetResultPath() override { return m_sResultPath; }
    Win::HICON GetIcon() override { return m_hIcon; }
    Win::CBitmap* GetBitmap() override { return m_picture.Get(); }
    std::wstring GetDescription() override { return L"Empty project based on Strata Framework"; }
    std::wstring GetName() override { return L"Empty Strata Site"; }

    CStProjectWizard& GetWizard() { return m_wizard; }
    CStrataProjectCreator& GetCreator() { return m_creator; }

private:
    std::wstring m_sResultPath;
    QM::PluginKit::CProjectTypePicture m_picture;
    Win::CImageList m_icons;
    Win::HICON m_hIcon = nullptr;
    CStProjectWizard m_wizard;
    CStrataProjectCreator m_creator;
};

} // namespace Strata
