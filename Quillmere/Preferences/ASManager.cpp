#include "Quillmere/Preferences/ASManager.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Kit/MDIFrameWnd.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Quillmere/Preferences/HelpSettings.h"
#include "Quillmere/Preferences/HelpTab.h"
#include "Quillmere/Preferences/HotkeyTab.h"
#include "Quillmere/Preferences/PreferenceTab.h"
#include "Quillmere/Preferences/PreferenceVariable.h"
#include "Quillmere/Preferences/PreferencesDlg.h"
#include "Quillmere/Preferences/PropertyPages.h"
#include "Win/Registry.h"

namespace QM::SDK
{

CASManager::CASManager(IApplication* pApp, IQMRegistryManager* pStore) : m_pApp(pApp), m_pStore(pStore)
{
    // The help page and the hot-key page come first among the pages, before any component
    // adds its own. The hot-key page reaches the main frame only when it is shown.
    m_pHelpTab = new CHelpTab;
    m_aTabs.push_back(m_pHelpTab);
    m_pHotkeyTab = new CHotkeyTab(
        [this]
        {
            IMainFrame* pFrame = MainFrame();
            ICommandsStorage* pStorage = pFrame ? pFrame->GetCommandsStorage() : nullptr;
            return pStorage ? pStorage->GetCommands() : std::vector<ICommand*>();
        },
        [this]
        {
            IMainFrame* pFrame = MainFrame();
            return pFrame ? pFrame->GetHotKeyManager() : nullptr;
        },
        [this]() -> Win::CWnd*
        {
            IMainFrame* pFrame = MainFrame();
            return pFrame ? static_cast<Win::CWnd*>(pFrame->GetFrameWnd()) : nullptr;
        });
    m_aTabs.push_back(m_pHotkeyTab);
    m_pColorSettings = std::make_unique<CColorSettings>(this);
}

IMainFrame* CASManager::MainFrame() const
{
    if (!m_pApp)
        return nullptr;
    try
    {
        return m_pApp->GetMainFrame();
    }
    catch (const QM::Base::CException&)
    {
        return nullptr; // no main frame yet, or gone already
    }
}

CASManager::~CASManager()
{
    // A registered variable released by mistake is not destroyed twice: the
    // live-object table tells, without reading freed memory.
    for (CPreferenceVariable* pVariable : m_aVariables)
        QM::Base::SafeRelease(pVariable);
    // The same page handed over twice is released once.
    for (IPreferenceTab* pTab : m_aTabs)
        QM::Base::SafeRelease(pTab);
    m_pDialog.reset();
    m_pColorSettings.reset();
    FreePageControlResources();
}

IQMRegistryManager* CASManager::GetStore()
{
    if (m_pStore)
        return m_pStore;
    return m_pApp ? m_pApp->GetRegistryManager() : nullptr;
}

// --- Variables --------------------------------------------------------------

IPreferenceVariable* CASManager::GetVariable(const std::wstring& sName)
{
    // Variable names compare as the settings store compares its value names, by its own fold:
    // the process locale takes no part.
    const auto it = m_mapVariables.find(Win::FoldRegName(sName));
    return it == m_mapVariables.end() ? nullptr : it->second;
}

IPreferenceVariable* CASManager::RegisterVariable(const std::wstring& sName)
{
    std::wstring sFold = Win::FoldRegName(sName);
    if (const auto it = m_mapVariables.find(sFold); it != m_mapVariables.end())
        return it->second;

    // Without the store the stored value could not be read, and a later save
    // would replace it with the default: refuse rather than lose it.
    IQMRegistryManager* pStore = GetStore();
    QM_CHECK_MSG(pStore != nullptr,
                 L"Preference variable " + sName + L" registered before the settings store exists");
    const std::wstring sText = ReadStoredText(pStore, sName, sFold);

    auto* pVariable = new CPreferenceVariable(sName);
    pVariable->FromRegString(sText, false);
    pVariable->SetSecretHandler([this](CPreferenceVariable* pSecret) { LoadSecret(pSecret); });
    m_aVariables.push_back(pVariable);
    m_mapVariables.emplace(std::move(sFold), pVariable);
    return pVariable;
}

std::wstring CASManager::ReadStoredText(IQMRegistryManager* pStore, const std::wstring& sName,
                                        const std::wstring& sFold)
{
    if (m_bReadAtOnce)
    {
        // Components register their variables one after another as the program starts: one
        // reading of the key serves them all.
        if (!m_storedTexts)
            m_storedTexts = pStore->ReadKeyStrings(kVariablesKey);
        if (m_storedTexts)
        {
            const auto it = m_storedTexts->find(sFold);
            return it == m_storedTexts->end() ? std::wstring() : it->second;
        }
        m_bReadAtOnce = false;
    }
    return pStore->ReadString(kVariablesKey, sName);
}

void CASManager::SetStartupReads(bool bOn)
{
    m_bReadAtOnce = bOn;
    m_storedTexts.reset();
}

IPreferenceVariable* CASManager::CreateVariable(const std::wstring& sName)
{
    return new CPreferenceVariable(sName);
}

IPreferenceVariable* CASManager::AddColorVariable(const std::wstring& sName, const std::wstring& sGroup,
                                                  const SPrefColor& defaultColor, int nChannels)
{
    const std::wstring sKey = sGroup + L":" + sName;
    if (IPreferenceVariable* pFound = GetVariable(sKey))
        return pFound;
    IPreferenceVariable* pVariable = RegisterVariable(sKey);
    pVariable->SetColor(defaultColor, true, false);
    pVariable->SetUserData(nChannels);
    m_pColorSettings->AddVariable(pVariable, sGroup);
    return pVariable;
}

// --- Pages ------------------------------------------------------------------

IPreferenceTab* CASManager::GetPreferenceTab(const std::wstring& sPath)
{
    const std::wstring sName = QM::Polyglot::CPolyglot::LoadStr(sPath);
    for (IPreferenceTab* pTab : m_aTabs)
        if (pTab->GetName() == sName)
            return pTab;
    return nullptr;
}

IPreferenceTab* CASManager::AddPreferenceTab(const std::wstring& sPath)
{
    if (IPreferenceTab* pTab = GetPreferenceTab(sPath))
        return pTab;
    auto* pTab = new CPreferenceTab(QM::Polyglot::CPolyglot::LoadStr(sPath));
    m_aTabs.push_back(pTab);
    return pTab;
}

void CASManager::AddCustomPreferenceTab(IPreferenceTab* pTab)
{
    QM_CHECK_ALIVE(pTab);
    m_aTabs.push_back(pTab);
}

// --- Help settings ----------------------------------------------------------

IHelpSettings* CASManager::CreateHelpSettings(const std::wstring& sName, int nSources,
                                              const std::wstring& sWebAddress)
{
    auto pSettings = std::make_unique<CHelpSettings>([this] { return GetStore(); });
    pSettings->Init(sName, nSources, sWebAddress);
    m_aHelpSettings.push_back(std::move(pSettings));
    return m_aHelpSettings.back().get();
}

IHelpSettings* CASManager::GetHelpSettings(const std::wstring& sName)
{
    for (const auto& pSettings : m_aHelpSettings)
        if (pSettings->GetName() == sName)
            return pSettings.get();
    return nullptr;
}

// --- Typed helpers ----------------------------------------------------------

CPreferenceVariable* CASManager::RegisterOnTab(const std::wstring& sName, IPreferenceTab* pTab)
{
    QM_CHECK_ALIVE(pTab);
    // Every registered variable is one of ours.
    auto* pVariable = static_cast<CPreferenceVariable*>(RegisterVariable(sName));
    pTab->AddVariable(pVariable);
    return pVariable;
}

namespace
{

// How a variable shows on its page: caption, control kind and place.
IVarViewInfo* Describe(CPreferenceVariable* pVariable, const std::wstring& sCaption, int nKind,
                       const Win::RECT& rc)
{
    IVarViewInfo* pView = pVariable->GetViewInfo();
    pView->SetCaption(sCaption, 0);
    pView->SetKind(nKind);
    pView->SetRect(rc);
    return pView;
}

} // namespace

IPreferenceVariable* CASManager::AddCheckBoxVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                     int nDefault, const std::wstring& sCaption,
                                                     const Win::RECT& rc)
{
    CPreferenceVariable* pVariable = RegisterOnTab(sName, pTab);
    pVariable->SetInt(nDefault, true, false);
    Describe(pVariable, sCaption, PrefViewCheckBox, rc);
    return pVariable;
}

IPreferenceVariable* CASManager::AddTextVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                 const std::wstring& sDefault, const std::wstring& sCaption,
                                                 const Win::RECT& rc, bool bBrowseFolder)
{
    CPreferenceVariable* pVariable = RegisterOnTab(sName, pTab);
    pVariable->SetString(sDefault, true, false);
    IVarViewInfo* pView = Describe(pVariable, sCaption, PrefViewEdit, rc);
    if (bBrowseFolder)
        pView->SetBrowseFolder();
    return pVariable;
}

IPreferenceVariable* CASManager::AddNumberVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                   int nDefault, const std::wstring& sCaption,
                                                   const Win::RECT& rc)
{
    // The integer type is what makes the page give the edit a spin.
    CPreferenceVariable* pVariable = RegisterOnTab(sName, pTab);
    pVariable->SetInt(nDefault, true, false);
    Describe(pVariable, sCaption, PrefViewEdit, rc);
    return pVariable;
}

IPreferenceVariable* CASManager::AddColorComboVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                       Win::COLORREF crDefault, const std::wstring& sCaption,
                                                       const Win::RECT& rc)
{
    CPreferenceVariable* pVariable = RegisterOnTab(sName, pTab);
    pVariable->SetColor(SPrefColor{PrefColorBackTransparent, crDefault, crDefault}, true, false);
    Describe(pVariable, sCaption, PrefViewColorList, rc);
    return pVariable;
}

IPreferenceVariable* CASManager::AddFileVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                 const std::wstring& sDefault, const std::wstring& sCaption,
                                                 const Win::RECT& rc, const std::wstring* pDefaultExtension,
                                                 const std::wstring* pFilter)
{
    CPreferenceVariable* pVariable = RegisterOnTab(sName, pTab);
    pVariable->SetString(sDefault, true, false);
    IVarViewInfo* pView = Describe(pVariable, sCaption, PrefViewEdit, rc);
    pView->SetBrowseFile(pDefaultExtension ? *pDefaultExtension : std::wstring(),
                         pFilter ? *pFilter : std::wstring());
    return pVariable;
}

IPreferenceVariable* CASManager::AddComboVariable(const std::wstring& sName, IPreferenceTab* pTab,
                                                  const std::vector<std::wstring>& aItems,
                                                  const std::wstring& sCaption, const Win::RECT& rc,
                                                  int nEditable)
{
    CPreferenceVariable* pVariable = RegisterOnTab(sName, pTab);
    pVariable->SetString(std::wstring(), true, false);
    IVarViewInfo* pView = Describe(pVariable, sCaption, PrefViewItemList, rc);
    pView->SetItems(aItems, nEditable);
    return pVariable;
}

IPreferencesPropertyList* CASManager::CreatePropertyList(IPreferenceTab* pTab, const Win::RECT& rc)
{
    QM_CHECK_ALIVE(pTab);
    auto* pList = new CQMPreferencesPropertyList(rc);
    pTab->AddCustomControl(pList);
    return pList;
}

void CASManager::LoadSecret(CPreferenceVariable* pVariable)
{
    // A value kept among the settings by an older version stays in force until the next
    // save moves it into the secret store. A runtime-only password (one the program fills, as
    // the database connection's page does) is never stored, so nothing is read for it: the
    // secret service is not started for it at the program's start.
    if (pVariable->IsRuntimeOnly())
        return;
    IQMRegistryManager* pStore = GetStore();
    if (!pStore)
        return;
    const std::wstring sSecret = pStore->ReadScrambledString(kVariablesKey, pVariable->GetName());
    if (!sSecret.empty())
        pVariable->FromRegString(sSecret, false);
}

// --- Apply and save ---------------------------------------------------------

void CASManager::ApplyAll()
{
    for (CPreferenceVariable* pVariable : m_aVariables)
        pVariable->CommitEdit();
    m_sigApplied();
    SaveAll();
}

void CASManager::SaveAll()
{
    // What is written now is read from the store from now on.
    SetStartupReads(false);
    IQMRegistryManager* pStore = GetStore();
    QM_CHECK_MSG(pStore != nullptr, L"Preferences saved before the settings store exists");

    std::wstring sRefused;
    for (CPreferenceVariable* pVariable : m_aVariables)
    {
        if (pVariable->GetType() == QM_PV_NONE && !pVariable->IsRuntimeOnly())
            continue;
        int nResult = 0;
        if (pVariable->IsSecret() && !pVariable->IsRuntimeOnly())
        {
            // Passwords go to the secret store; a copy an older version left among the
            // settings is blanked.
            nResult =
                pStore->WriteScrambledString(kVariablesKey, pVariable->GetName(), pVariable->ToRegString());
            if (nResult == 0 && !pStore->ReadString(kVariablesKey, pVariable->GetName()).empty())
                nResult = pStore->WriteString(kVariablesKey, pVariable->GetName(), std::wstring());
        }
        else
            nResult = pStore->WriteString(kVariablesKey, pVariable->GetName(), pVariable->ToRegString());
        if (nResult != 0)
            sRefused += (sRefused.empty() ? L"" : L", ") + pVariable->GetName();
    }
    for (const auto& pSettings : m_aHelpSettings)
        if (!pSettings->Save())
            sRefused += (sRefused.empty() ? L"" : L", ") + pSettings->GetStoreKey();

    if (!sRefused.empty())
        throw QM::Base::CWorkError(L"The settings store did not save the preferences " + sRefused, __LINE__,
                                   __FILE__);
}

// --- Colours and the dialog -------------------------------------------------

IColorSettings* CASManager::GetColorSettings()
{
    return m_pColorSettings.get();
}

CQMPreferencesDlg* CASManager::GetDialog()
{
    if (!m_pDialog)
        m_pDialog = std::make_unique<CQMPreferencesDlg>();
    return m_pDialog.get();
}

int CASManager::ShowPreferences(const std::wstring& sPath)
{
    GetDialog()->SetLastPage(sPath);
    return ShowPreferences();
}

int CASManager::ShowPreferences()
{
    std::vector<CHelpSettings*> aSettings;
    for (const auto& pSettings : m_aHelpSettings)
        aSettings.push_back(pSettings.get());
    m_pHelpTab->SetHelpSettings(aSettings);
    CQMPreferencesDlg* pDialog = GetDialog();
    // A manager whose Init has not run yet still shows the pages it has.
    pDialog->BuildPageTree(this);
    const int nResult = pDialog->DoModal();
    return nResult == Win::IDOK ? Win::IDOK : Win::IDCANCEL;
}

void CASManager::Init()
{
    if (m_pApp)
        m_pColorSettings->Init(m_pApp);
    GetDialog()->BuildPageTree(this);
}

void CASManager::ConnectMainMenu()
{
    IMainFrame* pFrame = MainFrame();
    if (!pFrame)
        return;
    pFrame->sigFillMenu.connect(
        [this](IMenu* pMenu)
        {
            boost::shared_ptr<IMenuItem> pTools = pMenu->GetItem({})->AddSubMenu(new CEmptyCmd(L"&Tools"), 4);
            pTools->AddSeparator(-1);
            pTools->AddCommand(new CShowPrefDlgCmd([this] { ShowPreferences(); }), -1, 0);
        });
}

} // namespace QM::SDK
