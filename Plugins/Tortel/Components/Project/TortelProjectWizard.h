#pragma once
// The "Empty Tortel Site" wizard: the shared framework-site wizard with Tortel's texts and a third
// page, "Security", proposing a freshly generated security salt and cipher seed; Finish runs the
// Tortel site creator.

#include "Lib/pluginkit/FrameworkSiteWizard.h"
#include "Lib/pluginkit/RandomToken.h"

#include <string>

namespace Tortel
{

class CTortelProjectCreator;

class CTortelProjectWizard : public QM::PluginKit::CFrameworkSiteWizard
{
public:
    void Init(QM::SDK::IApplication* pApp, CTortelProjectCreator* pCreator);

    // 40 letters and digits / 29 digits, each drawn uniformly; throw when the source fails.
    static std::wstring GenerateSalt(const QM::PluginKit::RandomBytesSource& source = {});
    static std::wstring GenerateCipherSeed(const QM::PluginKit::RandomBytesSource& source = {});

    // The source of the values an opening proposes (the system's when empty).
    void SetRandomSource(QM::PluginKit::RandomBytesSource source) { m_source = std::move(source); }
    const std::wstring& GetProposedSalt() const { return m_sSalt; }
    const std::wstring& GetProposedCipherSeed() const { return m_sSeed; }

    bool OnOpening() override;
    std::vector<std::wstring> BuildExtraPages() const override;
    std::wstring CheckExtraAnswers() override;
    std::wstring ConfirmExtraAnswers() override;

private:
    QM::PluginKit::RandomBytesSource m_source;
    std::wstring m_sSalt;
    std::wstring m_sSeed;
};

} // namespace Tortel
