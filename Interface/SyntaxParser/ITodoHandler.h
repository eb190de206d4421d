#pragma once
// Task markers ("todo" remarks) of a parser document's comments: the marks a
// document's TODO handler finds, the rows of the TODO list, and the handler's
// face as the TODO manager sees it.

#include "Interface/Base/LazySignal.h"
#include "Interface/SDK/Component.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class ISynRegion;
class ISynxDocument;

// Whether XML 1.0 can carry the character: of the control characters only tab, line feed and
// carriage return. Task texts and paths go into the project file.
inline bool IsXmlTextChar(wchar_t ch)
{
    return ch >= 0x20 || ch == L'\t' || ch == L'\n' || ch == L'\r';
}

// One marker of a document: its text from the marker to the end of its line, where it begins
// (column and line from 0, as the reader counts them).
struct STodoMark
{
    std::wstring m_strText;
    int m_nColumn = 0;
    int m_nLine = 0;

    bool operator==(const STodoMark&) const = default;
};

// One row of the TODO list: a task of a file, or the file's own row (empty text, column and
// line -1).
struct STodoItem
{
    std::wstring m_strFile;
    std::wstring m_strText;
    int m_nColumn = -1;
    int m_nLine = -1;

    bool IsFile() const { return m_nLine == -1; }
    bool operator==(const STodoItem&) const = default;
    // The order the list keeps: "*this goes before other", where other is the entry already in
    // place. Against a file row, by path (ordinal); otherwise by line, then column. Equal entries
    // keep their insertion order.
    bool operator<(const STodoItem& other) const
    {
        if (other.IsFile())
            return m_strFile < other.m_strFile;
        return m_nLine < other.m_nLine || (m_nLine == other.m_nLine && m_nColumn < other.m_nColumn);
    }
};

// The TODO handler of a parser document, stored in it as the component "ITodoHandler".
class ITodoHandler : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    // The handler's list changed (or was built for the first time). Made at the first connection:
    // most handlers are those of a project's files, which nothing listens to.
    QM::Base::CLazySignal<void(ITodoHandler*)> sigTodoChanged;

    std::wstring GetComponentName() override { return L"ITodoHandler"; }
    ~ITodoHandler() override = default;
    // A copy of the marks, in the order they were found.
    virtual std::vector<STodoMark> GetTodoList() = 0;
    // The parser document's file path.
    virtual std::wstring GetFileName() = 0;
    // Whether a region of that type may hold markers.
    virtual bool IsTodoRegion(ISynRegion* pRegion) = 0;
};

} // namespace QM::SyntaxParser
