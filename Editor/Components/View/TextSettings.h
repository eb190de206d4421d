#pragma once
// The text settings of one edit view: what the view buffer lays text out
// with (the wrap width, the word-wrap switch, the character metrics), and the
// notice to its users when the font, word wrap, tab size or text area change.

#include "Interface/Editor/ITextSettings.h"

#include <boost/signals2/trackable.hpp>

#include <vector>

namespace QM::Editor
{

class CCharInfo;
class ISettings;
class IViewScreen;

class CTextSettings : public ITextSettings, public boost::signals2::trackable
{
public:
    // Raises CAccessViolation when the screen (or its text area), the metrics
    // or the settings are dead, tested in this order.
    CTextSettings(IViewScreen* pScreen, CCharInfo* pCharInfo, ISettings* pSettings);
    ~CTextSettings() override;
    CTextSettings(const CTextSettings&) = delete;
    CTextSettings& operator=(const CTextSettings&) = delete;

    // ITextSettings
    void AddUser(ITextSettingsUser* pUser) override;
    int GetTextWidth() override;
    ICharSizeInfo* GetCharSizeInfo() override;
    bool GetWordWrap() override;

    int m_nValid = 10;

private:
    void OnSettingsChanged();
    void OnWidthChanged();

    IViewScreen* m_pScreen;
    CCharInfo* m_pCharInfo;
    ISettings* m_pSettings;
    // Not owned, in registration order.
    std::vector<ITextSettingsUser*> m_aUsers;
};

} // namespace QM::Editor
