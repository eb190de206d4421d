#pragma once
// The two Drupal site project types of the New Project dialog: "Empty Drupal Site" (an official
// release) and "Typical Drupal Site" (the Drupal 6 template with ready-made pages). Each owns its
// site wizard and the creator the wizard runs on Finish.

#include "Interface/Projectory/IProjectType.h"
#include "Plugins/Drupal/Components/DrupalProjectCreator.h"
#include "Plugins/Drupal/Components/DrupalSiteWizard.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace Win
{
class CBitmap;
}

namespace Drupal
{

class CDrupalComponent;

// The shell both types share: the wizard runs in CreateProject, the picture is read again at
// each GetBitmap (the handle given out before is no longer valid).
template <class TWizard, class TCreator> class CDrupalSiteProjectType : public QM::Projectory::IProjectType
{
public:
    CDrupalSiteProjectType(std::wstring sName, std::wstring sDescription, unsigned nIcon)
        : m_sName(std::move(sName)), m_sDescription(std::move(sDescription)), m_nIcon(nIcon)
    {
    }
    virtual ~CDrupalSiteProjectType()
    {
        // The wizard goes before the creator it runs.
        m_pWizard.reset();
        m_pCreator.reset();
    }
    CDrupalSiteProjectType(const CDrupalSiteProjectType&) = delete;
    CDrupalSiteProjectType& operator=(const CDrupalSiteProjectType&) = delete;

    // Once, right after construction; the type keeps neither the finder nor the scanner.
    void Init(QM::SDK::IApplication* pApp, CDrupalThemeFinder* pThemes, CDrupalModuleScanner* pModules)
    {
        m_pApp = pApp;
        m_pWizard = std::make_unique<TWizard>();
        m_pWizard->Init(pApp, pThemes, pModules);
        m_pCreator = std::make_unique<TCreator>(m_pWizard.get());
        m_pCreator->SetApplication(pApp);
        m_pWizard->SetCreator(m_pCreator.get());
    }

    int CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl) override
    {
        std::wstring sAddress = sUrl;
        return m_pWizard && m_pWizard->RunWizard(sName, sFolder, sAddress) ? 1 : 0;
    }
    std::wstring GetResultPath() override { return m_sResultPath; }
    Win::HICON GetIcon() override { return LoadTypeIcon(m_nIcon); }
    Win::CBitmap* GetBitmap() override { return ReloadTypePicture(m_pBitmap); }
    std::wstring GetDescription() override { return m_sDescription; }
    std::wstring GetName() override { return m_sName; }

    TWizard* GetWizard() const { return m_pWizard.get(); }
    TCreator* GetCreator() const { return m_pCreator.get(); }

private:
    static Win::HICON LoadTypeIcon(unsigned nIcon);
    static Win::CBitmap* ReloadTypePicture(std::unique_ptr<Win::CBitmap>& pBitmap);

    std::unique_ptr<Win::CBitmap> m_pBitmap;
    std::wstring m_sResultPath;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::unique_ptr<TCreator> m_pCreator;
    std::unique_ptr<TWizard> m_pWizard;
    std::wstring m_sName, m_sDescription;
    unsigned m_nIcon;
};

class CDrupalEmptySiteProjectType final
    : public CDrupalSiteProjectType<CDrupalEmptySiteWizard, CDrupalEmptyProjectCreator>
{
public:
    CDrupalEmptySiteProjectType();
};

class CDrupalNewSiteProjectType final : public CDrupalSiteProjectType<CDrupalNewSiteWizard, CNewSiteCreator>
{
public:
    CDrupalNewSiteProjectType();
};

// The component's two types, the empty-site type first (the one offered), both initialised.
std::vector<std::shared_ptr<QM::Projectory::IProjectType>> CreateSiteProjectTypes(CDrupalComponent& component);

} // namespace Drupal
