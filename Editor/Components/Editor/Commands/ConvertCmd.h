#pragma once
// The commands of the "&Convert" submenu of "&Tools": each rewrites the
// selected text of the active edit view in place, as one undo step, and
// leaves the result selected. They share enabling: an active edit view whose
// selection is no block and may be edited.

#include "Interface/SDK/ICommand.h"

#include <string>

namespace QM::Editor
{

class IEditor;
class IViewEdit;

// The editor's active edit view; null when there is no document or it has no edit view.
IViewEdit* ActiveEditViewOf(IEditor* pEditor);
// Puts the text in place of the view's selection as one undo step and selects
// it; nothing happens for a block selection or one that touches a read-only range.
void ReplaceViewSelection(IViewEdit* pView, const std::wstring& sText);

class CConvertCmd : public QM::SDK::CEmptyCmd
{
public:
    CConvertCmd(IEditor* pEditor, const std::wstring& sCaption, Win::HICON hImage = nullptr);

    std::wstring GetCommandName() override { return L"CConvertCmd"; }
    std::wstring GetCategory() override { return L"Tools"; }
    // CAccessViolation when the editor is gone; disabled without an active
    // edit view, for a block selection and for a read-only one.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;

    // The selected text with "\n" line breaks; empty without an active edit view.
    std::wstring GetSelectedText();
    // Puts the text in place of the selection as one undo step and selects
    // it. Nothing happens without an active edit view, for a block selection
    // or one that touches a read-only range.
    void ReplaceSelection(const std::wstring& sText);

protected:
    // The active edit view; null when the editor answers with none.
    IViewEdit* ActiveView();

    IEditor* m_pEditor;
};

// Converts the selected text with one function, without asking anything.
class CPlainConvertCmd : public CConvertCmd
{
public:
    using TConvert = std::wstring (*)(std::wstring);
    CPlainConvertCmd(IEditor* pEditor, const std::wstring& sCaption, std::wstring sCommandName,
                     TConvert fnConvert);

    std::wstring GetCommandName() override { return m_sCommandName; }
    void Execute(int nArg) override;

private:
    std::wstring m_sCommandName;
    TConvert m_fnConvert;
};

#define QM_PLAIN_CONVERT_COMMAND(Name)                                                                       \
    class Name : public CPlainConvertCmd                                                                     \
    {                                                                                                        \
    public:                                                                                                  \
        Name(IEditor* pEditor, Win::HICON hImage = nullptr);                                                 \
    };

// "Spec Chars To Entities", "Entities To Spec Chars", "To Base64", "From Base64".
QM_PLAIN_CONVERT_COMMAND(CConvertSpecChars2EntitiesCmd)
QM_PLAIN_CONVERT_COMMAND(CConvertEntities2SpecCharsCmd)
QM_PLAIN_CONVERT_COMMAND(CConvertToBase64Cmd)
QM_PLAIN_CONVERT_COMMAND(CConvertFromBase64Cmd)
#undef QM_PLAIN_CONVERT_COMMAND

// The two coding commands ask for the coding in the coding dialog first.
class CCoding7BitCmd : public CConvertCmd
{
public:
    CCoding7BitCmd(IEditor* pEditor, const std::wstring& sCaption, bool bDecode);
    void Execute(int nArg) override;
    // What the coding chosen in the dialog (its list row, -1 for none) does to
    // the text; any other row leaves it unchanged.
    static std::wstring Apply(const std::wstring& sText, int nCoding, bool bDecode);

private:
    bool m_bDecode;
};

// "Chars To 7-bit Encoding"
class CConvert27BitCodingCmd : public CCoding7BitCmd
{
public:
    explicit CConvert27BitCodingCmd(IEditor* pEditor, Win::HICON hImage = nullptr);
    std::wstring GetCommandName() override { return L"CConvert27BitCodingCmd"; }
};

// "7-bit Encoding To Chars"
class CConvertFrom7BitCodingCmd : public CCoding7BitCmd
{
public:
    explicit CConvertFrom7BitCodingCmd(IEditor* pEditor, Win::HICON hImage = nullptr);
    std::wstring GetCommandName() override { return L"CConvertFrom7BitCodingCmd"; }
};

// "HTML To PHP": the construct and the style come from its dialog.
class CConvertHtmlToPhpCmd : public CConvertCmd
{
public:
    explicit CConvertHtmlToPhpCmd(IEditor* pEditor, Win::HICON hImage = nullptr);
    std::wstring GetCommandName() override { return L"CConvertHtmlToPhpCmd"; }
    void Execute(int nArg) override;
};

// "PHP To HTML"
class CConvertPhpToHtmlCmd : public CConvertCmd
{
public:
    explicit CConvertPhpToHtmlCmd(IEditor* pEditor, Win::HICON hImage = nullptr);
    std::wstring GetCommandName() override { return L"CConvertPhpToHtmlCmd"; }
    void Execute(int nArg) override;
};

} // namespace QM::Editor
