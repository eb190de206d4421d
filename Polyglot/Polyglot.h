#pragma once
// Translation of the interface: one process-wide table from the English texts
// the program passes around to the texts of the chosen interface language.
// Every caption and message goes through CPolyglot::LoadStr with its English
// text as the key; a text without a translation comes back unchanged.
//
// The class is also the translation component of the application, stored
// under the name "CPolyglot". Its constructor reads the language list, the
// one-shot hand-over file and the chosen language's lexem file.

#include "Interface/SDK/Component.h"

#include <map>
#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IASManager;
class IPreferenceVariable;
} // namespace QM::SDK

// The component base of the application's components is instantiated once, in
// this library (its destructor, virtual table and type information); every
// deliverable that links the library uses that one copy.
extern template class QM::SDK::IComponent1<QM::SDK::IApplication>;

namespace QM::Polyglot
{

// Language name -> lexem file name (relative to "Data/Language/").
using LanguageList = std::map<std::wstring, std::wstring>;

class CPolyglot : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    // The running program: data files beside the executable, no preferences manager.
    CPolyglot();
    // The running host: its program folder and its preferences manager (when it has one).
    explicit CPolyglot(QM::SDK::IApplication* pApp);
    // Another program folder (tests) and preferences manager; pASManager may be null, and then
    // the language comes from the hand-over file alone (English when there is none).
    CPolyglot(const std::wstring& sProgramFolder, QM::SDK::IASManager* pASManager);

    CPolyglot(const CPolyglot& other);
    CPolyglot& operator=(const CPolyglot& other);
    ~CPolyglot() override;

    // IComponent1: nothing to do; all the work was done by the constructor.
    void InitComponent(QM::SDK::IApplication* pApp) override;
    // "CPolyglot".
    std::wstring GetComponentName() override;

    // The text to show for an English text: its translation, or the text itself when it has
    // none. Safe to call from any thread, before any component exists and after.
    static std::wstring LoadStr(const std::wstring& sEnglish);
    // Widens with the ANSI code page, then as above.
    static std::wstring LoadStr(const std::string& sEnglish);

    // The language the constructor settled on ("english" when none was chosen or found).
    const std::wstring& GetLanguage() const { return m_sLanguage; }

private:
    void Construct(const std::wstring& sProgramFolder, QM::SDK::IASManager* pASManager);
    // Handler of the language variable's change signal: the choice applies at the next start.
    // It uses nothing of a component, and the variable outlives the component, so the connection
    // carries no component pointer that could outlive it.
    static void OnLanguageChanged(QM::SDK::IPreferenceVariable* pVar);

    QM::SDK::IPreferenceVariable* m_pLanguageVar = nullptr;
    std::wstring m_sLanguage = L"english";
};

// The library's module entry point, with the component libraries' contract: a new CPolyglot
// owned by the caller. The host links this library and makes the component itself; the entry
// is deliberately not a C symbol named "GetModuleComponent", so that looking that name up in a
// component library that lacks it can never find this one through the library's dependencies.
QM::SDK::IComponent1<QM::SDK::IApplication>* GetModuleComponent();

} // namespace QM::Polyglot
