#pragma once
// The font preference of each region: one integer variable per region of the
// languages that have a colour page, which the colorizer writes into the text as
// the region's font index.

namespace QM::SDK
{
class IPreferenceVariable;
}

namespace QM::SyntaxParser
{

class ISynRegion;

class IRegionsFontManager
{
public:
    // The font variable of the region; null when it has none.
    virtual QM::SDK::IPreferenceVariable* GetFontVariable(const ISynRegion* pRegion) = 0;

protected:
    virtual ~IRegionsFontManager() = default;
};

} // namespace QM::SyntaxParser
