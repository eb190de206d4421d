#include "Polyglot/Polyglot.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/xml/XmlParser.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Path.h"
#include "Win/XmlAttributes.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

// The one copy of the component base's out-of-line parts (see the header).
template class QM::SDK::IComponent1<QM::SDK::IApplication>;

namespace QM::Polyglot
{

namespace
{

const wchar_t* const kComponentName = L"CPolyglot";
const wchar_t* const kEnglish = L"english";
const wchar_t* const kLanguageFolder = L"Data/Language";
const wchar_t* const kLanguageListFile = L"LangKeeper.xml";
const wchar_t* const kHandOverFile = L"InterfaseLang.txt";
const wchar_t* const kLanguageVariable = L"qm_ls_language";
const wchar_t* const kCaption = L"Interface Language:";
const wchar_t* const kLoadedCaption = L"Language:";
const wchar_t* const kPage = L"IDE/General";
const wchar_t* const kRestartNotice = L"The language will be changed after program restart";

// The translation table. Worker threads translate their messages too, and a lookup of an
// unknown text inserts it, so every access holds the lock: lookups of known texts share it.
struct STable
{
    std::shared_mutex mutex;
    std::map<std::wstring, std::wstring> map;
};

STable& Table()
{
    // Never destroyed: a static object of another library may still translate a text while the
    // process ends, after this library's own statics would have gone.
    static STable* pTable = new STable;
    return *pTable;
}

std::wstring LanguageFolder(const std::wstring& sProgramFolder)
{
    return Win::Path::Join(sProgramFolder, kLanguageFolder);
}

const wchar_t* const kRootElement = L"LanguageSupport";

// Reads the values of two attributes of the root's children of one name
// ("/LanguageSupport/<element>/@<attribute>"), each in document order. Throws what the XML reader
// throws; what was read before a failure stays in the vectors.
void ReadSelections(const std::wstring& sPath, const wchar_t* pszElement, const wchar_t* pszFirst,
                    const wchar_t* pszSecond, std::vector<std::wstring>& aFirst,
                    std::vector<std::wstring>& aSecond)
{
    // The files of a start are read without the XML reader, whose set-up and path engine cost
    // more than the reading; what the plain reading declines goes to the XML reader.
    try
    {
        std::vector<std::vector<std::wstring>> aValues;
        if (Win::ReadChildAttributes(Win::ReadWholeFile(sPath), kRootElement, pszElement, {pszFirst, pszSecond},
                                     aValues))
        {
            for (std::wstring& sValue : aValues[0])
                aFirst.push_back(std::move(sValue));
            for (std::wstring& sValue : aValues[1])
                aSecond.push_back(std::move(sValue));
            return;
        }
    }
    catch (const Win::CSystemError&)
    {
        // Unreadable: the XML reader reports it as it always has.
    }
    const std::wstring sElementPath = std::wstring(L"/") + kRootElement + L"/" + pszElement + L"/@";
    QM::XML::CXmlParser parser;
    parser.LoadFile(sPath);
    parser.GetNodeStrings(aFirst, sElementPath + pszFirst, true);
    parser.GetNodeStrings(aSecond, sElementPath + pszSecond, true);
}

// The names offered (every name read, in document order) and the list of languages that have a
// file. Any failure leaves the list empty and the names read so far.
LanguageList ReadLanguageList(const std::wstring& sProgramFolder, std::vector<std::wstring>& aNames)
{
    LanguageList languages;
    try
    {
        std::vector<std::wstring> aFiles;
        ReadSelections(Win::Path::Join(LanguageFolder(sProgramFolder), kLanguageListFile), L"lang", L"name",
                       L"file", aNames, aFiles);
        // A lang element without one of its attributes shifts every pair after it, so unequal
        // counts pair nothing at all.
        if (aNames.size() == aFiles.size())
            for (std::size_t i = 0; i < aNames.size(); ++i)
                languages.emplace(aNames[i], aFiles[i]); // the first element of a name wins
    }
    catch (...)
    {
        languages.clear();
    }
    return languages;
}

// Loads one language's lexem file into the table. A file that is missing, malformed or with
// unequal counts contributes nothing.
void LoadLexems(const std::wstring& sPath)
{
    std::vector<std::wstring> aEnglish;
    std::vector<std::wstring> aCurrent;
    try
    {
        ReadSelections(sPath, L"Lexem", L"english", L"current", aEnglish, aCurrent);
    }
    catch (...)
    {
        return;
    }
    if (aEnglish.size() != aCurrent.size())
        return;

    STable& table = Table();
    std::unique_lock lock(table.mutex);
    // Assignment: a later Lexem of the same text wins, and a text a lookup inserted as itself
    // gets its translation.
    for (std::size_t i = 0; i < aEnglish.size(); ++i)
        table.map[aEnglish[i]] = std::move(aCurrent[i]);
}

// The first line of the hand-over file, when it exists and a line can be read; the file is
// deleted in any case, so the choice it carries is applied once.
bool ConsumeHandOverFile(const std::wstring& sPath, std::wstring& sLine)
{
    if (!Win::FileExists(sPath))
        return false;
    bool bRead = false;
    try
    {
        // Only the first line counts, however long the file is.
        Win::CFile file(sPath, Win::CFile::EMode::Read);
        std::string line;
        bool bEnded = false;
        char aChunk[512];
        while (!bEnded)
        {
            const std::size_t nRead = file.Read(aChunk, sizeof aChunk);
            if (nRead == 0)
                break;
            const std::string_view chunk(aChunk, nRead);
            const std::size_t nEnd = chunk.find('\n');
            bEnded = nEnd != std::string_view::npos;
            line.append(chunk.substr(0, bEnded ? nEnd : nRead));
        }
        file.Close();
        if (bEnded || !line.empty())
        {
            // Read as text: a line ending CR LF gives the line without its CR.
            if (bEnded && !line.empty() && line.back() == '\r')
                line.pop_back();
            sLine = Win::ToLowerCase(Win::MultiByteToWide(Win::CP_ACP, line));
            bRead = true;
        }
    }
    catch (...)
    {
        // Unreadable: nothing is chosen, but the file still goes.
    }
    try
    {
        Win::RemoveFile(sPath);
    }
    catch (...)
    {
    }
    return bRead;
}

} // namespace

CPolyglot::CPolyglot()
{
    Construct(Win::GetProgramFolder(), nullptr);
}

CPolyglot::CPolyglot(QM::SDK::IApplication* pApp)
{
    Construct(pApp ? pApp->GetProgramFolder() : Win::GetProgramFolder(),
              pApp ? pApp->GetASManager() : nullptr);
}

CPolyglot::CPolyglot(const std::wstring& sProgramFolder, QM::SDK::IASManager* pASManager)
{
    Construct(sProgramFolder, pASManager);
}

CPolyglot::CPolyglot(const CPolyglot& other)
    : QM::SDK::IComponent1<QM::SDK::IApplication>(other), m_pLanguageVar(other.m_pLanguageVar),
      m_sLanguage(other.m_sLanguage)
{
}

CPolyglot& CPolyglot::operator=(const CPolyglot& other)
{
    m_pLanguageVar = other.m_pLanguageVar;
    m_sLanguage = other.m_sLanguage;
    return *this;
}

CPolyglot::~CPolyglot() = default;

void CPolyglot::Construct(const std::wstring& sProgramFolder, QM::SDK::IASManager* pASManager)
{
    std::vector<std::wstring> aNames;
    const LanguageList languages = ReadLanguageList(sProgramFolder, aNames);

    // The preference restores the stored choice when it is registered; the default only applies
    // when nothing was stored.
    if (pASManager)
    {
        m_pLanguageVar = pASManager->RegisterVariable(kLanguageVariable);
        if (m_pLanguageVar)
        {
            m_pLanguageVar->SetString(kEnglish, true, false);
            if (QM::SDK::IVarViewInfo* pView = m_pLanguageVar->GetViewInfo())
            {
                pView->SetCaption(kCaption, 0);
                pView->SetKind(QM::SDK::PrefViewItemList);
                pView->SetRect(Win::RECT{10, 330, 250, 460});
                pView->SetItems(aNames, 0);
            }
        }
    }

    std::wstring sLanguage = kEnglish;
    std::wstring sHandOver;
    if (ConsumeHandOverFile(Win::Path::Join(sProgramFolder, kHandOverFile), sHandOver))
    {
        if (m_pLanguageVar)
            m_pLanguageVar->SetString(sHandOver, false, false);
        else
            sLanguage = sHandOver;
    }

    if (m_pLanguageVar)
    {
        // Connected only now, so the hand-over above announces nothing.
        m_pLanguageVar->m_sigChanged.connect(&CPolyglot::OnLanguageChanged);
        try
        {
            sLanguage = m_pLanguageVar->GetString(false, false);
        }
        catch (const QM::Base::CException&)
        {
            // A stored value of another type names no language: English, rather than a program
            // that cannot start.
            sLanguage = kEnglish;
        }
    }

    // English's own file gives English texts to the few keys that are not English texts
    // themselves (submenu names such as "RecentFiles"). It goes first, so that another
    // language's file replaces them and a key it leaves out still reads in English.
    if (const auto itEnglish = languages.find(kEnglish); itEnglish != languages.end())
        LoadLexems(LanguageFolder(sProgramFolder) + L"/" + Win::Path::ToNative(itEnglish->second));

    bool bLoaded = false;
    if (sLanguage != kEnglish)
    {
        const auto it = languages.find(sLanguage);
        if (it != languages.end())
        {
            // The file name is taken inside the language folder even when it starts with a
            // separator, as the folder and the name are simply put together.
            LoadLexems(LanguageFolder(sProgramFolder) + L"/" + Win::Path::ToNative(it->second));
            bLoaded = true;
        }
    }
    m_sLanguage = sLanguage;

    if (m_pLanguageVar)
    {
        if (bLoaded)
            if (QM::SDK::IVarViewInfo* pView = m_pLanguageVar->GetViewInfo())
                pView->SetCaption(kLoadedCaption, 1);
        if (QM::SDK::IPreferenceTab* pTab = pASManager->AddPreferenceTab(kPage))
            pTab->AddVariable(m_pLanguageVar);
    }
}

void CPolyglot::InitComponent(QM::SDK::IApplication*) {}

std::wstring CPolyglot::GetComponentName()
{
    return kComponentName;
}

std::wstring CPolyglot::LoadStr(const std::wstring& sEnglish)
{
    STable& table = Table();
    {
        std::shared_lock lock(table.mutex);
        const auto it = table.map.find(sEnglish);
        if (it != table.map.end())
            return it->second;
    }
    std::unique_lock lock(table.mutex);
    // Another thread may have put the text in between the two locks: what is there now holds.
    return table.map.try_emplace(sEnglish, sEnglish).first->second;
}

std::wstring CPolyglot::LoadStr(const std::string& sEnglish)
{
    return LoadStr(Win::MultiByteToWide(Win::CP_ACP, sEnglish));
}

void CPolyglot::OnLanguageChanged(QM::SDK::IPreferenceVariable*)
{
    // Shown as it stands: the table still holds the old language, which would be the wrong one
    // to announce a change of language in.
    Win::MessageBox(nullptr, kRestartNotice, {}, Win::MB_OK);
}

QM::SDK::IComponent1<QM::SDK::IApplication>* GetModuleComponent()
{
    return new CPolyglot();
}

} // namespace QM::Polyglot
