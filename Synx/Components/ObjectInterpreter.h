#pragma once
// The object interpreter of the parser component: colours and character references at a place
// of the text, and the HTML colour and entity tables read from "Data/htmlcolors.xml" and
// "Data/htmlspecs.xml" in the program folder, read the first time they are needed (the program
// starts without them).

#include "Interface/SyntaxParser/IObjectInterpreter.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace QM::SyntaxParser
{

class CObjectInterpreter : public IObjectInterpreter
{
public:
    // The tables from the data folder given (ending with a separator). A file that is not there
    // is reported through fnMissing at once, one that cannot be read when it is first needed;
    // either leaves its table empty.
    CObjectInterpreter(const std::wstring& sDataFolder,
                       const std::function<void(const std::wstring&)>& fnMissing);
    ~CObjectInterpreter() override;

    bool Interpret(const QM::Editor::SDocRange& range, int nKind) override;
    const SObjectRange* GetFoundRange() override { return m_found ? &*m_found : nullptr; }
    SColorInfo GetColorInfo() override { return m_color; }
    std::wstring GetFoundEntity() override { return m_sEntity; }
    std::wstring GetColorName() override;
    int GetCharCode() override { return m_nCode; }
    std::vector<int> GetGroupCodes(int nGroup) override;
    std::wstring GetEntityText(int nCode) override;
    std::wstring EncodeText(const std::wstring& sText) override;
    std::vector<std::pair<std::wstring, int>> GetCharList() override;
    std::wstring ReplaceEntities(const std::wstring& sText) override;

    // The same on one line of text, x the column; the found range's columns come back.
    bool InterpretColor(const std::wstring& sLine, int x, int& nStart, int& nEnd);
    bool InterpretEntity(const std::wstring& sLine, int x, int& nStart, int& nEnd);

    int m_nValid = 10;

private:
    void LoadTables();

    struct SEntity
    {
        int nCode = 0;
        int nGroup = 0;
    };

    std::optional<SObjectRange> m_found;
    SColorInfo m_color;
    std::wstring m_sEntity;
    std::map<std::wstring, SColorInfo> m_mapColors;
    std::map<std::wstring, SEntity> m_mapEntities;
    std::vector<std::pair<std::wstring, int>> m_aEntities;
    int m_nCode = 0;

    std::wstring m_sDataFolder;
    std::function<void(const std::wstring&)> m_fnMissing;
    bool m_aFileThere[2] = {false, false};
    std::once_flag m_loaded;
};

} // namespace QM::SyntaxParser
