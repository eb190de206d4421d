#pragma once
// The Tortel plug-in's project type, "Empty Tortel Site", in the New Project dialog: its
// wizard asks for the site's database and security values, and its creator makes the site in the new
// project's folder when the wizard is finished.

#include "Interface/Projectory/IProjectType.h"
#include "Plugins/Tortel/Components/Project/TortelProjectCreator.h"
#include "Plugins/Tortel/Components/Project/TortelProjectWizard.h"
#include "Lib/pluginkit/ProjectTypePicture.h"
#include "Win/Gui/Image.h"

#include <memory>
#include <string>

namespace Tortel
{

class CTortelProjectType : public QM::Projectory::IProjectType
{
public:
    CTortelProjectType() = default;
    CTortelProjectType(const CTortelProjectType&) = delete;
    CTortelProjectType& operator=(const CTortelProjectType&) = delete;
    virtual ~CTortelProjectType() = default;

    // Loads the picture and the icon, and joins the wizard and the creator.
    void Init(QM::SDK::IApplication* pApp);

    // Non-zero when the wizard was finished in this call.
    int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) override;
    std::wstring GetResultPath() override { return m_sResultPath; }
    Win::HICON GetIcon() override { return m_hIcon; }
    Win::CBitmap* GetBitmap() override { return m_picture.Get(); }
    std::wstring GetDescription() override { return L"Empty project based on Tortel 2.6.5 Framework"; }
    std::wstring GetName() override { return L"Empty Tortel Site"; }

    CTortelProjectWizard& GetWizard() { return m_wizard; }
    CTortelProjectCreator& GetCreator() { return m_creator; }

private:
    std::wstring m_sResultPath;
    QM::PluginKit::CProjectTypePicture m_picture;
    Win::CImageList m_icons;
    Win::HICON m_hIcon = nullptr;
    CTortelProjectWizard m_wizard;
    CTortelProjectCreator m_creator;
};

} // namespace Tortel
