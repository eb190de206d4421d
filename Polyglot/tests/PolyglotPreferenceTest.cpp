// The interface-language preference: what the component declares, how the stored choice, the
// hand-over file and the language list meet, and the notice when the user changes the choice.
// The preference manager is a small stand-in that keeps the documented semantics of a variable's
// three copies.

#include "Polyglot/Polyglot.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/testing/TempFolder.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Responder.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

using QM::Polyglot::CPolyglot;

namespace
{

class CFakeViewInfo final : public QM::SDK::IVarViewInfo
{
public:
    explicit CFakeViewInfo(QM::SDK::IPreferenceVariable* pOwner) : m_pOwner(pOwner) {}

    void SetCaption(const std::wstring& sCaption, int nCaptionAbove) override
    {
        m_aCaptions.emplace_back(sCaption, nCaptionAbove);
    }
    void SetKind(int nKind) override { m_nKind = nKind; }
    void SetRect(const Win::RECT& rc) override { m_rect = rc; }
    void SetControlWidth(int) override {}
    void SetBrowseFolder() override {}
    void SetBrowseFile(const std::wstring&, const std::wstring&) override {}
    std::wstring GetDefaultExtension() const override { return {}; }
    std::wstring GetFilter() const override { return {}; }
    void SetItems(const std::vector<std::wstring>& aItems, int nEditable) override
    {
        m_aItems = aItems;
        m_nEditable = nEditable;
        ++m_nSetItems;
    }
    QM::SDK::IPreferenceVariable* GetOwner() const override { return m_pOwner; }
    std::wstring GetCaption() const override { return m_aCaptions.empty() ? L"" : m_aCaptions.back().first; }
    int GetCaptionAbove() const override { return m_aCaptions.empty() ? 0 : m_aCaptions.back().second; }
    int GetKind() const override { return m_nKind; }
    Win::RECT GetRect() const override { return m_rect; }
    int GetControlWidth() const override { return 0; }
    int GetTabIndex() const override { return 0; }
    void SetTabIndex(int) override {}
    bool IsBrowseFolder() const override { return false; }
    bool IsBrowseFile() const override { return false; }
    std::vector<std::wstring> GetItems() const override { return m_aItems; }
    int GetEditable() const override { return m_nEditable; }
    void SetLimits(int, int) override {}
    int GetMinimum() const override { return 0; }
    int GetMaximum() const override { return 0; }

    QM::SDK::IPreferenceVariable* m_pOwner;
    std::vector<std::pair<std::wstring, int>> m_aCaptions;
    int m_nKind = -1;
    Win::RECT m_rect;
    std::vector<std::wstring> m_aItems;
    int m_nEditable = -1;
    int m_nSetItems = 0;
};

// A variable with the documented copies: current, default and edited. A stored value read at
// registration makes a later default leave the current copy alone.
class CFakeVariable : public QM::SDK::IPreferenceVariable
{
public:
    CFakeVariable(std::wstring sName, std::optional<std::wstring> stored, QM::SDK::EPrefVarType eStoredType)
        : m_sName(std::move(sName)), m_view(this)
    {
        if (stored)
        {
            m_sCurrent = m_sEdited = *stored;
            m_eType = eStoredType;
            m_bRestored = !stored->empty();
        }
    }

    void SetColor(const QM::SDK::SPrefColor&, bool, bool) override {}
    void SetInt(int, bool, bool) override {}
    void SetString(const std::wstring& sValue, bool bAsDefault, bool bEdit) override
    {
        if (bEdit)
        {
            m_sEdited = sValue;
            m_sigEditChanged(this);
            return;
        }
        if (bAsDefault)
        {
            m_sDefault = sValue;
            if (m_bRestored)
                return;
        }
        m_sCurrent = m_sEdited = sValue;
        m_eType = QM::SDK::QM_PV_STRING;
        m_sigChanged(this);
    }
    void SetUserData(int) override {}
    int GetUserData() const override { return 0; }
    std::wstring GetString(bool bEdited, bool bDefault) const override
    {
        if (m_eType != QM::SDK::QM_PV_STRING)
            throw QM::Base::CWorkError(L"Not a string variable", __LINE__, __FILE__);
        return bEdited ? m_sEdited : bDefault ? m_sDefault : m_sCurrent;
    }
    int GetInt(bool, bool) const override { return 0; }
    QM::SDK::SPrefColor GetColor(bool, bool) const override { return {}; }
    QM::SDK::EPrefVarType GetType() const override { return m_eType; }
    QM::SDK::IVarViewInfo* GetViewInfo() override { return &m_view; }
    QM::SDK::IPropInfo* GetPropInfo() override { return nullptr; }
    std::wstring GetName() const override { return m_sName; }
    std::wstring ToRegString() const override { return m_sCurrent; }
    void FromRegString(const std::wstring&, bool) override {}
    void SetDefaultFromCurrent() override {}
    void EditDefault() override {}
    void ResetToDefault() override {}
    void DiscardEdit() override {}
    void SetRuntimeOnly(bool) override {}
    void Release() override {}

    std::wstring m_sName;
    std::wstring m_sCurrent;
    std::wstring m_sDefault;
    std::wstring m_sEdited;
    QM::SDK::EPrefVarType m_eType = QM::SDK::QM_PV_NONE;
    bool m_bRestored = false;
    CFakeViewInfo m_view;
};

class CFakeTab : public QM::SDK::IPreferenceTab
{
public:
    explicit CFakeTab(std::wstring sName) : m_sName(std::move(sName)) {}
    std::wstring GetName() const override { return m_sName; }
    void AddVariable(QM::SDK::IPreferenceVariable* pVariable) override { m_aVariables.push_back(pVariable); }
    void AddGroup(int, const std::wstring&) override {}
    void AddCustomControl(QM::SDK::IPFCustomControl*) override {}
    void AddLabel(const Win::RECT&, const std::wstring&, int) override {}
    void CreateControls(Win::CWnd*, std::vector<Win::CWnd*>&) override {}
    void DestroyControls() override {}
    void SetDefaults() override {}
    void CancelCustomControls() override {}
    void ApplyCustomControls() override {}
    void StoreEdits() override {}
    void OrderByPosition() override {}
    void Release() override {}

    std::wstring m_sName;
    std::vector<QM::SDK::IPreferenceVariable*> m_aVariables;
};

class CFakeASManager : public QM::SDK::IASManager
{
public:
    // What the settings store holds for a variable name before it is registered.
    std::map<std::wstring, std::pair<std::wstring, QM::SDK::EPrefVarType>> m_stored;
    std::map<std::wstring, std::unique_ptr<CFakeVariable>> m_variables;
    std::map<std::wstring, std::unique_ptr<CFakeTab>> m_tabs;

    CFakeVariable* Variable(const std::wstring& sName) const
    {
        const auto it = m_variables.find(sName);
        return it == m_variables.end() ? nullptr : it->second.get();
    }

    QM::SDK::IPreferenceVariable* GetVariable(const std::wstring& sName) override { return Variable(sName); }
    QM::SDK::IPreferenceVariable* RegisterVariable(const std::wstring& sName) override
    {
        if (CFakeVariable* p = Variable(sName))
            return p;
        std::optional<std::wstring> stored;
        QM::SDK::EPrefVarType eType = QM::SDK::QM_PV_STRING;
        if (const auto it = m_stored.find(sName); it != m_stored.end())
        {
            stored = it->second.first;
            eType = it->second.second;
        }
        auto& p = m_variables[sName];
        p = std::make_unique<CFakeVariable>(sName, stored, eType);
        return p.get();
    }
    QM::SDK::IPreferenceVariable* CreateVariable(const std::wstring&) override { return nullptr; }
    QM::SDK::IPreferenceVariable* AddColorVariable(const std::wstring&, const std::wstring&,
                                                   const QM::SDK::SPrefColor&, int) override
    {
        return nullptr;
    }
    QM::SDK::IPreferenceTab* GetPreferenceTab(const std::wstring& sPath) override
    {
        const auto it = m_tabs.find(sPath);
        return it == m_tabs.end() ? nullptr : it->second.get();
    }
    QM::SDK::IPreferenceTab* AddPreferenceTab(const std::wstring& sPath) override
    {
        auto& p = m_tabs[sPath];
        if (!p)
            p = std::make_unique<CFakeTab>(sPath);
        return p.get();
    }
    void AddCustomPreferenceTab(QM::SDK::IPreferenceTab*) override {}
    QM::SDK::IHelpSettings* CreateHelpSettings(const std::wstring&, int, const std::wstring&) override
    {
        return nullptr;
    }
    QM::SDK::IHelpSettings* GetHelpSettings(const std::wstring&) override { return nullptr; }
    QM::SDK::IPreferenceVariable* AddCheckBoxVariable(const std::wstring&, QM::SDK::IPreferenceTab*, int,
                                                      const std::wstring&, const Win::RECT&) override
    {
        return nullptr;
    }
    QM::SDK::IPreferenceVariable* AddTextVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                  const std::wstring&, const std::wstring&, const Win::RECT&,
                                                  bool) override
    {
        return nullptr;
    }
    QM::SDK::IPreferenceVariable* AddNumberVariable(const std::wstring&, QM::SDK::IPreferenceTab*, int,
                                                    const std::wstring&, const Win::RECT&) override
    {
        return nullptr;
    }
    QM::SDK::IPreferenceVariable* AddColorComboVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                        Win::COLORREF, const std::wstring&,
                                                        const Win::RECT&) override
    {
        return nullptr;
    }
    QM::SDK::IPreferenceVariable* AddFileVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                  const std::wstring&, const std::wstring&, const Win::RECT&,
                                                  const std::wstring*, const std::wstring*) override
    {
        return nullptr;
    }
    QM::SDK::IPreferenceVariable* AddComboVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                   const std::vector<std::wstring>&, const std::wstring&,
                                                   const Win::RECT&, int) override
    {
        return nullptr;
    }
    QM::SDK::IPreferencesPropertyList* CreatePropertyList(QM::SDK::IPreferenceTab*,
                                                            const Win::RECT&) override
    {
        return nullptr;
    }
    std::vector<QM::SDK::IPreferenceTab*> GetPreferenceTabs() override { return {}; }
    void ApplyAll() override {}
    void Reserved() override {}
    void SaveAll() override {}
    QM::SDK::IColorSettings* GetColorSettings() override { return nullptr; }
    int ShowPreferences(const std::wstring&) override { return 0; }
};

const wchar_t* const kVariable = L"qm_ls_language";
const wchar_t* const kNotice = L"The language will be changed after program restart";

class PolyglotPreference : public ::testing::Test
{
protected:
    void Write(const std::wstring& sRelative, const std::string& bytes)
    {
        const std::wstring sPath = Win::Path::Join(m_sFolder, sRelative);
        Win::CreateFolder(Win::Path::Folder(sPath), true);
        Win::CFile file(sPath, Win::CFile::EMode::CreateTruncate);
        file.Write(bytes);
        file.Close();
    }
    // german and french, each translating one text of the test's own.
    void WriteLanguages(const std::string& sKey)
    {
        Write(L"Data/Language/LangKeeper.xml", "<LanguageSupport>"
                                               "<lang name=\"german\" file=\"de.xml\"/>"
                                               "<lang name=\"french\" file=\"fr.xml\"/>"
                                               "</LanguageSupport>");
        Write(L"Data/Language/de.xml", "<LanguageSupport><Lexem english=\"" + sKey + "\" current=\"" + sKey +
                                           " (de)\"/></LanguageSupport>");
        Write(L"Data/Language/fr.xml", "<LanguageSupport><Lexem english=\"" + sKey + "\" current=\"" + sKey +
                                           " (fr)\"/></LanguageSupport>");
    }
    void Store(const std::wstring& sValue, QM::SDK::EPrefVarType eType = QM::SDK::QM_PV_STRING)
    {
        m_manager.m_stored[kVariable] = {sValue, eType};
    }
    CFakeVariable& Var() { return *m_manager.Variable(kVariable); }
    std::vector<std::pair<std::wstring, int>> CaptionsSeen() { return Var().m_view.m_aCaptions; }

    QM::Testing::CTempFolder m_temp{"polyglot-pref"};
    std::wstring m_sFolder = m_temp.W();
    CFakeASManager m_manager;
    Win::CScriptedResponder m_responder;
};

using Captions = std::vector<std::pair<std::wstring, int>>;

TEST_F(PolyglotPreference, FirstStartDeclaresTheEnglishChoice)
{
    // Every name is offered, duplicates and names without a file included, when the counts differ.
    Write(L"Data/Language/LangKeeper.xml", "<LanguageSupport>"
                                           "<lang name=\"german\" file=\"de.xml\"/>"
                                           "<lang name=\"italian\"/>"
                                           "<lang name=\"german\" file=\"de2.xml\"/>"
                                           "</LanguageSupport>");
    CPolyglot polyglot(m_sFolder, &m_manager);

    CFakeVariable& var = Var();
    EXPECT_EQ(var.m_sCurrent, L"english");
    EXPECT_EQ(var.m_sDefault, L"english");
    EXPECT_EQ(polyglot.GetLanguage(), L"english");
    EXPECT_EQ(CaptionsSeen(), (Captions{{L"Interface Language:", 0}}));
    EXPECT_EQ(var.m_view.m_nKind, QM::SDK::PrefViewItemList);
    EXPECT_EQ(var.m_view.m_rect, (Win::RECT{10, 330, 250, 460}));
    EXPECT_EQ(var.m_view.m_aItems, (std::vector<std::wstring>{L"german", L"italian", L"german"}));
    EXPECT_EQ(var.m_view.m_nEditable, 0);
    ASSERT_NE(m_manager.GetPreferenceTab(L"IDE/General"), nullptr);
    EXPECT_EQ(m_manager.m_tabs[L"IDE/General"]->m_aVariables,
              (std::vector<QM::SDK::IPreferenceVariable*>{&var}));
    // Setting the default announced nothing: the handler was not connected yet.
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

TEST_F(PolyglotPreference, StoredChoiceSelectsTheLanguage)
{
    WriteLanguages("PS stored");
    Store(L"french");
    CPolyglot polyglot(m_sFolder, &m_manager);

    EXPECT_EQ(polyglot.GetLanguage(), L"french");
    EXPECT_EQ(Var().m_sCurrent, L"french");
    EXPECT_EQ(Var().m_sDefault, L"english");
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"PS stored")), L"PS stored (fr)");
    EXPECT_EQ(CaptionsSeen(), (Captions{{L"Interface Language:", 0}, {L"Language:", 1}}));
    EXPECT_EQ(Var().m_view.m_aItems, (std::vector<std::wstring>{L"german", L"french"}));
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

TEST_F(PolyglotPreference, ChoicesThatNameNoListedLanguageStayEnglish)
{
    struct SCase
    {
        const wchar_t* pszStored;
        QM::SDK::EPrefVarType eType;
    };
    // A capital letter makes another name; an empty stored value counts as none; a value of
    // another type names nothing.
    const SCase aCases[] = {
        {L"German", QM::SDK::QM_PV_STRING},
        {L"", QM::SDK::QM_PV_STRING},
        {L"INT:3", QM::SDK::QM_PV_INT},
    };
    int nCase = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << nCase);
        const std::string sKey = "PN case " + std::to_string(++nCase);
        WriteLanguages(sKey);
        m_manager.m_variables.clear();
        m_manager.m_tabs.clear();
        Store(c.pszStored, c.eType);

        CPolyglot polyglot(m_sFolder, &m_manager);
        EXPECT_EQ(CPolyglot::LoadStr(sKey), Win::FromUtf8(sKey));
        EXPECT_EQ(CaptionsSeen(), (Captions{{L"Interface Language:", 0}}));
        EXPECT_EQ(m_manager.m_tabs[L"IDE/General"]->m_aVariables.size(), 1u);
    }
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

TEST_F(PolyglotPreference, HandOverLineReplacesTheStoredChoiceSilently)
{
    WriteLanguages("PH hand-over");
    Store(L"german");
    Write(L"InterfaseLang.txt", "FRENCH\n");
    CPolyglot polyglot(m_sFolder, &m_manager);

    EXPECT_EQ(Var().m_sCurrent, L"french");
    EXPECT_EQ(polyglot.GetLanguage(), L"french");
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"PH hand-over")), L"PH hand-over (fr)");
    EXPECT_FALSE(Win::FileExists(Win::Path::Join(m_sFolder, L"InterfaseLang.txt")));
    EXPECT_TRUE(m_responder.GetRequests().empty());
}

// A change in the preferences applies at the next start: the user is told so, every time, in
// English whatever the table holds, and the texts on screen stay as they are.
TEST_F(PolyglotPreference, ChangingTheChoiceAnnouncesTheRestart)
{
    WriteLanguages("PC change");
    Write(L"Data/Language/fr.xml", "<LanguageSupport>"
                                   "<Lexem english=\"PC change\" current=\"PC change (fr)\"/>"
                                   "<Lexem english=\"The language will be changed after program restart\""
                                   " current=\"Red\xc3\xa9marrez\"/>"
                                   "</LanguageSupport>");
    Store(L"french");
    auto pPolyglot = std::make_unique<CPolyglot>(m_sFolder, &m_manager);
    ASSERT_TRUE(m_responder.GetRequests().empty());

    m_responder.Push(Win::IDOK);
    m_responder.Push(Win::IDOK);
    Var().SetString(L"german", false, false);
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"PC change")), L"PC change (fr)");

    // The variable outlives the component; its notice does not depend on it.
    pPolyglot.reset();
    Var().SetString(L"english", false, false);

    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    for (const Win::SDialogRequest& request : m_responder.GetRequests())
    {
        EXPECT_EQ(request.eKind, Win::EDialogKind::MessageBox);
        EXPECT_EQ(request.sText, kNotice);
        EXPECT_EQ(request.nType & 0xF, static_cast<Win::UINT>(Win::MB_OK));
    }
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

} // namespace
