#pragma once
// The built-in project type: an empty project, or an existing site folder adopted as a
// project. Creating does nothing: the folder itself becomes the project.

#include "Interface/Projectory/IProjectType.h"

#include <memory>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Projectory
{

class CExistingProjectType : public IProjectType
{
public:
    CExistingProjectType();
    virtual ~CExistingProjectType();
    CExistingProjectType(const CExistingProjectType&) = delete;
    CExistingProjectType& operator=(const CExistingProjectType&) = delete;

    // Where the host's document icon comes from.
    void SetApplication(QM::SDK::IApplication* pApp) { m_pApp = pApp; }

    int CreateProject(const std::wstring&, const std::wstring&, const std::wstring&) override { return 1; }
    std::wstring GetResultPath() override { return m_sResultPath; }
    Win::HICON GetIcon() override;
    Win::CBitmap* GetBitmap() override;
    std::wstring GetDescription() override;
    std::wstring GetName() override { return L"New Project"; }

private:
    std::wstring m_sResultPath;
    std::unique_ptr<Win::CBitmap> m_pBitmap;
    QM::SDK::IApplication* m_pApp = nullptr;
};

} // namespace QM::Projectory
