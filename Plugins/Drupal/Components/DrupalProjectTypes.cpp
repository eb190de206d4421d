#include "Plugins/Drupal/Components/DrupalProjectTypes.h"

#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Win/Gui/Image.h"

namespace Drupal
{

namespace
{
constexpr unsigned kEmptySiteIcon = 11001;
constexpr unsigned kTypicalSiteIcon = 11017;
constexpr Win::UINT kSitePicture = 11002;
} // namespace

template <class TWizard, class TCreator>
Win::HICON CDrupalSiteProjectType<TWizard, TCreator>::LoadTypeIcon(unsigned nIcon)
{
    return Win::LoadIcon(Win::UINT(nIcon), L"Drupal");
}

template <class TWizard, class TCreator>
Win::CBitmap* CDrupalSiteProjectType<TWizard, TCreator>::ReloadTypePicture(std::unique_ptr<Win::CBitmap>& pBitmap)
{
    pBitmap = std::make_unique<Win::CBitmap>();
    pBitmap->LoadBitmap(kSitePicture, L"Drupal");
    return pBitmap.get();
}

template class CDrupalSiteProjectType<CDrupalEmptySiteWizard, CDrupalEmptyProjectCreator>;
template class CDrupalSiteProjectType<CDrupalNewSiteWizard, CNewSiteCreator>;

CDrupalEmptySiteProjectType::CDrupalEmptySiteProjectType()
    : CDrupalSiteProjectType(L"Empty Drupal Site",
                             L"Empty project based on original latest Drupal 6.x/7.x/8.x installation", kEmptySiteIcon)
{
}

CDrupalNewSiteProjectType::CDrupalNewSiteProjectType()
    : CDrupalSiteProjectType(L"Typical Drupal Site",
                             L"Typical project with typical pages based on\u00A0latest Drupal 6.x installation",
                             kTypicalSiteIcon)
{
}

std::vector<std::shared_ptr<QM::Projectory::IProjectType>> CreateSiteProjectTypes(CDrupalComponent& component)
{
    auto pEmpty = std::make_shared<CDrupalEmptySiteProjectType>();
    pEmpty->Init(component.GetApplication(), &component.GetThemeFinder(), &component.GetModuleScanner());
    // Made and initialised like the offered type; no entry offers it (its template does not
    // ship), and its tests drive it directly.
    auto pTypical = std::make_shared<CDrupalNewSiteProjectType>();
    pTypical->Init(component.GetApplication(), &component.GetThemeFinder(), &component.GetModuleScanner());
    return {pEmpty, pTypical};
}

} // namespace Drupal
