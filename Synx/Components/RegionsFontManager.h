#pragma once
// Keeps one font preference per region of the XML, PHP, JavaScript and CSS
// languages ("PHP:PHP String_fnt", "Java Script:JS String_fnt"...) and copies the
// saved values into the regions' font styles whenever the colours are applied.

#include "Interface/SyntaxParser/IRegionsFontManager.h"

#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CRegionsFontManager : public IRegionsFontManager
{
public:
    explicit CRegionsFontManager(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}
    ~CRegionsFontManager() override { m_nValid = 100; }

    QM::SDK::IPreferenceVariable* GetFontVariable(const ISynRegion* pRegion) override;

    // Registers the font variable of every region that has one (default 0; a value
    // loaded from the settings stays), in list order.
    void RegisterFontVariables(const std::vector<ISynRegion*>& aRegions);
    // Sets each region's font style to its variable's saved value.
    void ApplyFontVariables();

    // The preference key of the region's font; empty for a language without fonts.
    static std::wstring FontKeyOf(ISynRegion* pRegion);

    int m_nValid = 10;

private:
    QM::SDK::IApplication* m_pApp;
    std::vector<ISynRegion*> m_aRegions;
    std::vector<std::pair<ISynRegion*, QM::SDK::IPreferenceVariable*>> m_aFonts;
};

} // namespace QM::SyntaxParser
