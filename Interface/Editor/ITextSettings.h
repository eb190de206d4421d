#pragma once
// What laying text out in view lines depends on: the wrap width, the
// word-wrap switch and the character metrics, and the notice to the layout's
// users when one of them changes.

namespace QM::Editor
{

class ICharSizeInfo;

// A user of the text settings (the view buffer).
class ITextSettingsUser
{
public:
    // The font, the word-wrap switch or the tab size changed.
    virtual void OnTextSettingsChanged() = 0;
    // The text area changed its size.
    virtual void OnTextWidthChanged() = 0;

protected:
    virtual ~ITextSettingsUser() = default;
};

class ITextSettings
{
public:
    // Appends a user; a user added twice is told twice.
    virtual void AddUser(ITextSettingsUser* pUser) = 0;
    // The wrap width: the text area's width less the width of "a".
    virtual int GetTextWidth() = 0;
    virtual ICharSizeInfo* GetCharSizeInfo() = 0;
    virtual bool GetWordWrap() = 0;

protected:
    virtual ~ITextSettings() = default;
};

} // namespace QM::Editor
