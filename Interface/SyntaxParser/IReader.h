#pragma once
// A character cursor over a text held as lines. Positions are (x = column,
// y = line), both from 0; line breaks read as one LF each. A parser document
// keeps its reader as the component "IReader".

#include "Interface/SDK/Component.h"
#include "Lib/buffer/TextPoint.h"

#include <string>

namespace QM::SyntaxParser
{

class ISynxDocument;

class IReader : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    IReader() = default;
    IReader(const IReader&) = default;
    IReader& operator=(const IReader&) = default;

    // A reader has nothing to set up in its document.
    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"IReader"; }
    ~IReader() override { m_nValid = 100; }

    // Puts the cursor before the first character.
    virtual void Reset() = 0;
    // One character on; false at the end of the text.
    virtual bool MoveNext() = 0;
    // One character back; false at the start.
    virtual bool MovePrev() = 0;
    virtual wchar_t GetChar() = 0;
    virtual QM::Base::CTextPoint GetPos() = 0;
    // The next MoveNext reaches (x, y); (0, 0) resets.
    virtual void SetPos(int x, int y) = 0;
    virtual std::wstring GetText() = 0;
    // From (x1, y1) up to, not including, (x2, y2). An end before the start raises
    // QM::SyntaxParser::CCriticalError.
    virtual std::wstring GetTextRange(int x1, int y1, int x2, int y2) = 0;
    // Replaces the content: CR dropped, a new line after every LF.
    virtual void SetText(const std::wstring& sText) = 0;
    // The first line that is not blank, lower-cased (file-type detection).
    virtual std::wstring GetFirstLine() = 0;
    // Deletes the reader.
    virtual void Release() = 0;
    // Length of the last line and index of the last line.
    virtual QM::Base::CTextPoint GetEndPos() = 0;

    int m_nValid = 10;
};

} // namespace QM::SyntaxParser
