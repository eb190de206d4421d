#pragma once
// The search request: what to find and replace (the newest entries of the histories), the
// option flags and the scope, kept across runs in "find.xml" and the settings store.

#include "Interface/Base/IBase.h"
#include "Quillmere/Components/FindReplComponent/Finder/StringArray.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Find
{

class CSearchState;

// The bits of the flags word.
enum EFindFlag : int
{
    kWholeWords = 1,
    kMatchCase = 2,
    kSearchUp = 4,
    kRegularExpressions = 8,
    kOpenReplaced = 16,
    kSubfolders = 32,
};

// The values of the scope.
enum EFindScope : int
{
    kCurrentDocument = 0,
    kOpenDocuments = 1,
    kSelectedText = 2,
    kCustomFolders = 3,
    kCurrentProject = 4,
};

class CFindOptionsData
{
public:
    explicit CFindOptionsData(CSearchState* pOwner);
    CFDStringArray& GetFindHistory() { return m_find; }
    CFDStringArray& GetReplaceHistory() { return m_replace; }
    // A new value ends the current pass; the stored value changes nothing.
    void SetFlags(int nFlags);

    CSearchState* m_pOwner;
    CFDStringArray m_find;
    CFDStringArray m_replace;
    int m_nFlags = 0;
};

class CFindScopeData
{
public:
    explicit CFindScopeData(CSearchState* pOwner);
    CFDStringArray& GetLookInHistory() { return m_lookIn; }
    CExtFDStringArray& GetFileTypeHistory() { return m_fileTypes; }
    void SetScope(int nScope);

    CSearchState* m_pOwner;
    CFDStringArray m_lookIn;
    CExtFDStringArray m_fileTypes;
    int m_nScope = 0;
};

class CFindData : public QM::Base::IBase
{
public:
    explicit CFindData(CSearchState* pOwner);
    CFindData(const CFindData&) = delete;
    CFindData& operator=(const CFindData&) = delete;
    // Writes the flags and the scope back to the settings store.
    ~CFindData() override;
    // Owned by the finder, never released through the interface.
    void Release() override {}

    // The stored flags and scope ("FindOptions" and "FindWhere" under "FindReplace").
    void Init(QM::SDK::IApplication* pApplication);
    // The histories of "find.xml" (its flags win over the stored ones), then the default file
    // masks. A missing or broken file keeps what was read before the fault; nothing is said.
    void Load();
    // Replaces "find.xml" whole or not at all; a failure is not reported.
    void Save();

    // The text every search looks for and the one it puts in place.
    std::wstring GetFindText() const { return m_findOptions.m_find.GetFirst(); }
    std::wstring GetReplaceText() const { return m_findOptions.m_replace.GetFirst(); }

    // The content of "find.xml".
    std::wstring ToXml() const;
    std::wstring GetFilePath() const;

    CFindOptionsData m_findOptions;
    CFindScopeData m_scopeData;

private:
    void LoadFile();
    void AddDefaultMasks();

    QM::SDK::IApplication* m_pApplication = nullptr;
};

} // namespace QM::Find
