#pragma once
// Stands for the debugger component and its preparation until they exist: records what the
// settings ask of them and answers as told.

#include "Stepper/Components/StepperSettings/StepperPreparative.h"

#include <optional>
#include <string>
#include <vector>

namespace StepperTest
{

class CRecordingPreparative : public QM::Stepper::IStepperPreparative, public QM::Stepper::IStepperPreparativeOwner
{
public:
    void Prepare(QM::SDK::IApplication* pApp) override
    {
        m_aCalls.push_back(L"Prepare");
        m_pApp = pApp;
        if (m_sError)
            throw QM::Stepper::CStepperPreparativeExeption(*m_sError, __LINE__, __FILE__);
    }
    std::wstring GetExtensionDir() override
    {
        m_aCalls.push_back(L"GetExtensionDir");
        throw QM::Stepper::CStepperPreparativeExeption(L"no php.ini", __LINE__, __FILE__);
    }
    // With a search set, the extension folder is its answer (for the PHP the caller hands it, as
    // the real preparation asks), on whichever thread the caller runs it.
    std::optional<std::wstring> FindExtensionDir() override
    {
        if (!m_fnSearch)
            return IStepperPreparative::FindExtensionDir();
        m_aCalls.push_back(L"FindExtensionDir");
        return m_fnSearch(std::wstring());
    }
    TExtensionDirSearch ExtensionDirSearch() override
    {
        if (!m_fnSearch)
            return IStepperPreparative::ExtensionDirSearch();
        m_aCalls.push_back(L"ExtensionDirSearch");
        return m_fnSearch;
    }
    std::wstring GetSectionFile() override
    {
        m_aCalls.push_back(L"GetSectionFile");
        if (m_sSectionFile.empty())
            throw QM::Stepper::CStepperPreparativeExeption(L"no section file", __LINE__, __FILE__);
        return m_sSectionFile;
    }
    QM::Stepper::IStepperPreparative* GetStepperPreparative() override { return m_bPresent ? this : nullptr; }

    std::vector<std::wstring> m_aCalls;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::optional<std::wstring> m_sError;
    std::wstring m_sSectionFile;
    bool m_bPresent = false; // the component comes without its preparation at first
    TExtensionDirSearch m_fnSearch;
};

} // namespace StepperTest
