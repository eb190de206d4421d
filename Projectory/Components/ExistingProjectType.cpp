#include "Projectory/Components/ExistingProjectType.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IResourceManager.h"
#include "Win/Gui/Image.h"

namespace QM::Projectory
{

namespace
{
// The picture shown for the type, a resource of the project manager's module.
constexpr Win::UINT kTypePicture = 2014;
} // namespace

CExistingProjectType::CExistingProjectType() = default;
CExistingProjectType::~CExistingProjectType() = default;

Win::HICON CExistingProjectType::GetIcon()
{
    // The host's document icon.
    try
    {
        if (QM::SDK::IResourceManager* pResources = m_pApp ? m_pApp->GetResourceManager() : nullptr)
            return pResources->GetMainIcon(0);
    }
    catch (const QM::Base::CException&)
    {
    }
    return nullptr;
}

Win::CBitmap* CExistingProjectType::GetBitmap()
{
    // Loaded on first use: a model made without the toolkit's resources has no picture to show.
    if (!m_pBitmap)
    {
        m_pBitmap = std::make_unique<Win::CBitmap>();
        m_pBitmap->LoadBitmap(kTypePicture, L"Projectory");
    }
    return m_pBitmap.get();
}

std::wstring CExistingProjectType::GetDescription()
{
    return L"Create new project or Open any existing (Vellum, Blogstead, Drupal, Emberline and other) project as "
           L"Quillmere project";
}

} // namespace QM::Projectory
