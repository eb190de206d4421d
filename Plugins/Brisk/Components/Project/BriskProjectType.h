#pragma once
// "Empty Brisk Site" in the New Project dialog: the type's picture and icon, and the Brisk site
// wizard with the creator it runs on Finish, both owned for the plug-in's run.

#include "Interface/Projectory/IProjectType.h"
#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"
#include "Plugins/Brisk/Components/Project/BriskProjectWizard.h"
#include "Lib/pluginkit/ProjectTypePicture.h"
#include "Win/Gui/Image.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Brisk
{

class CBriskSettings;

class CBriskProjectType : public QM::Projectory::IProjectType
{
public:
    CBriskProjectType() = default;
    CBriskProjectType(const CBriskProjectType&) = delete;
    CBriskProjectType& operator=(const CBriskProjectType&) = delete;
    virtual ~CBriskProjectType() = default;

    // Once, before the type is registered: the picture, the icon, the wizard and the creator.
    void Init(QM::SDK::IApplication* pApp, CBriskSettings* pSettings);

    // Runs the wizard; non-zero when it was finished in this call.
    int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) override;
    std::wstring GetResultPath() override { return m_sResultPath; }
    Win::HICON GetIcon() override { return m_hIcon; }
    Win::CBitmap* GetBitmap() override { return m_picture.Get(); }
    std::wstring GetDescription() override { return L"Empty project based on Brisk Framework"; }
    std::wstring GetName() override { return L"Empty Brisk Site"; }

    CBriskProjectWizard& GetWizard() { return m_wizard; }
    CBriskProjectCreator& GetCreator() { return m_creator; }

private:
    std::wstring m_sResultPath;
    QM::PluginKit::CProjectTypePicture m_picture;
    Win::CImageList m_icons;
    Win::HICON m_hIcon = nullptr;
    CBriskProjectWizard m_wizard;
    CBriskProjectCreator m_creator;
};

} // namespace Brisk
