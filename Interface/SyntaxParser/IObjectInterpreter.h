#pragma once
// The parser component's object interpreter: recognises the HTML object written at a place of
// the active edit view, a colour ("#" with six or three hexadecimal digits, or a colour name)
// or a character reference ("&name;" or "&#code;"), and answers from the HTML colour and
// entity tables.

#include "Win/Types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::Editor
{
struct SDocRange;
}

namespace QM::SyntaxParser
{

struct SColorInfo
{
    int nKind = 2;
    int nSpare = -1;
    // Red in the low byte.
    Win::COLORREF crColor = Win::COLORREF(-1);
};

// A recognised object: document positions, the end exclusive.
struct SObjectRange
{
    int nStartX = 0;
    int nStartY = 0;
    int nEndX = 0;
    int nEndY = 0;
};

class IObjectInterpreter
{
public:
    // From the start of the range: kind 1 a colour, kind 2 a character reference. True when
    // one is found; it is then the current object.
    virtual bool Interpret(const QM::Editor::SDocRange& range, int nKind) = 0;
    // The current object, or null after a failed interpretation.
    virtual const SObjectRange* GetFoundRange() = 0;
    virtual SColorInfo GetColorInfo() = 0;
    // "&" name ";" of the current character reference.
    virtual std::wstring GetFoundEntity() = 0;
    // The first colour-table name of the current colour, else "Custom".
    virtual std::wstring GetColorName() = 0;
    virtual int GetCharCode() = 0;
    virtual std::vector<int> GetGroupCodes(int nGroup) = 0;
    // "&" name ";" of the first entry with the code; empty when none has it.
    virtual std::wstring GetEntityText(int nCode) = 0;
    virtual std::wstring EncodeText(const std::wstring& sText) = 0;
    // (name, code) in the order of the data file.
    virtual std::vector<std::pair<std::wstring, int>> GetCharList() = 0;
    // The text with every character reference replaced by its character: a name of the entity
    // table ("&amp;", letter case as the table has it) and a decimal or hexadecimal code
    // ("&#8217;", "&#x2019;"). A reference the table does not know, or a code that is no
    // character, stays as written.
    virtual std::wstring ReplaceEntities(const std::wstring& sText) = 0;

protected:
    virtual ~IObjectInterpreter() = default;
};

} // namespace QM::SyntaxParser
