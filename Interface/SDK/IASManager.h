#pragma once
// The preferences service (IApplication::GetASManager). Components declare
// their options here while they initialise: they ask for a page by its English
// path and add typed variables to it with a default, a caption and a
// rectangle. The manager creates each variable, reads its stored value at once
// from the settings store (key "Variables") and keeps it for the whole run; a
// stored value outlives the declared default.
//
// OK and Apply of the preferences dialog end in ApplyAll: every edit is
// committed (each changed variable fires its change signal), m_sigApplied
// fires and every variable is saved. Nothing is saved at exit.
//
// User-interface thread only.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{

class IPreferenceTab;
class IHelpSettings;
class IColorSettings;
class IPreferencesPropertyList;

class IASManager
{
public:
    // Fired by ApplyAll after every edit is committed, before saving. Colouring
    // components re-read their colours here.
    boost::signals2::signal<void()> m_sigApplied;

    virtual ~IASManager() = default;

    // The registered variable of that name (compared ignoring case), or null.
    virtual IPreferenceVariable* GetVariable(const std::wstring& sName) = 0;
    // The registered variable of that name; when there is none it is created,
    // read from the settings store and registered.
    virtual IPreferenceVariable* RegisterVariable(const std::wstring& sName) = 0;
    // A new variable that is neither registered nor read; the caller releases it.
    virtual IPreferenceVariable* CreateVariable(const std::wstring& sName) = 0;
    // The colour variable "<group>:<name>"; an existing one is returned untouched.
    // channels: bit 1 (2) the style has a foreground, bit 0 (1) a background.
    virtual IPreferenceVariable* AddColorVariable(const std::wstring& sName, const std::wstring& sGroup,
                                                  const SPrefColor& defaultColor, int nChannels) = 0;

    // The page of that English path, or null.
    virtual IPreferenceTab* GetPreferenceTab(const std::wstring& sPath) = 0;
    // The page of that English path, created (a generic page named with the
    // translated path) when there is none. The pointer identifies the page for
    // the whole run.
    virtual IPreferenceTab* AddPreferenceTab(const std::wstring& sPath) = 0;
    // Appends a page made by a component; the manager owns it from now on.
    virtual void AddCustomPreferenceTab(IPreferenceTab* pTab) = 0;

    // Help-source records of the context help (one per topic).
    virtual IHelpSettings* CreateHelpSettings(const std::wstring& sName, int nSources,
                                              const std::wstring& sWebAddress) = 0;
    virtual IHelpSettings* GetHelpSettings(const std::wstring& sName) = 0;

    // Typed helpers: register the variable, put it on the page, set its default
    // (a stored value survives) and describe its control. A name registered
    // before returns that variable, whatever its type.
    virtual IPreferenceVariable* AddCheckBoxVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                     int nDefault, const std::wstring& sCaption,
                                                     const Win::RECT& rc) = 0;
    virtual IPreferenceVariable* AddTextVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                 const std::wstring& sDefault, const std::wstring& sCaption,
                                                 const Win::RECT& rc, bool bBrowseFolder) = 0;
    virtual IPreferenceVariable* AddNumberVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                   int nDefault, const std::wstring& sCaption,
                                                   const Win::RECT& rc) = 0;
    virtual IPreferenceVariable* AddColorComboVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                       Win::COLORREF crDefault, const std::wstring& sCaption,
                                                       const Win::RECT& rc) = 0;
    // Null extension or filter pointers count as empty texts.
    virtual IPreferenceVariable* AddFileVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                 const std::wstring& sDefault, const std::wstring& sCaption,
                                                 const Win::RECT& rc, const std::wstring* pDefaultExtension,
                                                 const std::wstring* pFilter) = 0;
    virtual IPreferenceVariable* AddComboVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                  const std::vector<std::wstring>& aItems,
                                                  const std::wstring& sCaption, const Win::RECT& rc,
                                                  int nEditable) = 0;

    // A property grid placed on the page as a custom control; the caller owns it (its grid
    // face's Destroy ends it).
    virtual IPreferencesPropertyList* CreatePropertyList(IPreferenceTab* pTab, const Win::RECT& rc) = 0;
    // Every page in insertion order.
    virtual std::vector<IPreferenceTab*> GetPreferenceTabs() = 0;

    // Commits every edit, fires m_sigApplied, saves.
    virtual void ApplyAll() = 0;
    virtual void Reserved() = 0;
    // Writes every registered variable under "Variables" and every help record.
    virtual void SaveAll() = 0;

    virtual IColorSettings* GetColorSettings() = 0;
    // Opens the preferences dialog modally on the page of that English path;
    // returns the dialog's result.
    virtual int ShowPreferences(const std::wstring& sPath) = 0;
};

} // namespace QM::SDK
