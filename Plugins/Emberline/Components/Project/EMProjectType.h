#pragma once
// The Emberline plug-in's project type, "Empty Emberline Site", in the New Project dialog: its
// wizard asks for the site's database and base URL, and its creator makes the site in the new
// project's folder when the wizard is finished.

#include "Interface/Projectory/IProjectType.h"
#include "Plugins/Emberline/Components/Project/EMProjectCreator.h"
#include "Plugins/Emberline/Components/Project/EMProjectWizard.h"
#include "Lib/pluginkit/ProjectTypePicture.h"
#include "Win/Gui/Image.h"

#include <memory>
#include <string>

namespace Emberline
{

class CEMProjectType : public QM::Projectory::IProjectType
{
public:
    CEMProjectType() = default;
    CEMProjectType(const CEMProjectType&) = delete;
    CEMProjectType& operator=(const CEMProjectType&) = delete;
    virtual ~CEMProjectType() = default;

    // Loads the picture and the icon, and joins the wizard and the creator.
    void Init(QM::SDK::IApplication* pApp);

    // Non-zero when the wizard was finished in this call.
    int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) override;
    std::wstring GetResultPath() override { return m_sResultPath; }
    Win::HICON GetIcon() override { return m_hIcon; }
    Win::CBitmap* GetBitmap() override { return m_picture.Get(); }
    std::wstring GetDescription() override { return L"Empty project based on Emberline Framework"; }
    std::wstring GetName() override { return L"Empty Emberline Site"; }

    CEMProjectWizard& GetWizard() { return m_wizard; }
    CEMProjectCreator& GetCreator() { return m_creator; }

private:
    std::wstring m_sResultPath;
    QM::PluginKit::CProjectTypePicture m_picture;
    Win::CImageList m_icons;
    Win::HICON m_hIcon = nullptr;
    CEMProjectWizard m_wizard;
    CEMProjectCreator m_creator;
};

} // namespace Emberline
