#pragma once
// What the auto-fill tests share: real-size files of each document kind with a place in their
// middle where a case's text goes, opened in the running program's offscreen windows with the
// parser documents the factories give them, and typing into the view window as a user does.

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>

class CQuillmereDoc;
class CQuillmereView;

namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace AutoFillKit
{

// A document's text before and after the place where a case's text goes: each a whole part of
// the language (functions, rules, elements), about three thousand lines in all. bAtStart and
// bAtEnd leave the part before or after out.
struct SBulk
{
    std::string sBefore;
    std::string sAfter;
};
SBulk BulkFor(const std::wstring& sFile, bool bAtStart, bool bAtEnd);

// A text with the caret marked by "|": the text without it and where it stood.
struct SMarked
{
    std::wstring sText;
    QM::Base::CTextPoint caret;
};
SMarked Unmark(const std::wstring& sMarked);
std::wstring Mark(const std::wstring& sText, const QM::Base::CTextPoint& caret);

// A preference of the running program, set for the scope and put back to its default after.
class CPrefScope
{
public:
    CPrefScope(const wchar_t* szName, int nValue);
    ~CPrefScope();
    CPrefScope(const CPrefScope&) = delete;
    CPrefScope& operator=(const CPrefScope&) = delete;

private:
    QM::SDK::IPreferenceVariable* m_pVar;
};

// A file of the bulk with a case's text in its middle, open in a view and parsed whole.
class CCaseDocument
{
public:
    // The bytes of such a file, for the fixture to open.
    static std::string Bytes(const SBulk& bulk, const SMarked& text);
    // Over the open file: parses it whole and puts the caret where the case's text marks it.
    CCaseDocument(CQuillmereDoc* pHost, const SBulk& bulk, const SMarked& text);

    // Types as the keyboard does: "\n" is the Return key, "\b" undo (Ctrl+Z), anything else
    // the character's key.
    void Type(const std::wstring& sKeys);
    // The case's part of the text with the caret marked (the caret outside it: unmarked), and
    // whether the text around it is still the bulk.
    std::wstring CaseText();
    bool BulkIntact();
    QM::Base::CTextPoint Caret();

    CQuillmereDoc* Host() const { return m_pHost; }
    CQuillmereView* View() const { return m_pView; }
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> Document() const { return m_pDocument; }
    // The first line of the case's text.
    int FirstLine() const { return m_nFirstLine; }

private:
    CQuillmereDoc* m_pHost;
    CQuillmereView* m_pView;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> m_pDocument;
    std::wstring m_sBefore;
    std::wstring m_sAfter;
    int m_nFirstLine = 0;
};

} // namespace AutoFillKit
