#pragma once
// Letter case of the selected text (one undo step each) and the commands that
// widen the selection to the whole text, whole lines or a word (no undo step).

#include "Editor/Components/View/Commands/Commands.h"

#include <string>

namespace QM::Editor
{

class CBaseChangeCaseCommand : public CEditCommand
{
public:
    using CEditCommand::CEditCommand;
    // The converted text replaces the selection and stays selected; a block
    // is converted row by row. Nothing selected, nothing recorded.
    void Execute() override;
    void UpdateUI(Win::CCmdUI*) override {}
    virtual std::wstring Convert(const std::wstring& sText) = 0;
};

#define QM_CASE_COMMAND(Name)                                                                                \
    class Name : public CBaseChangeCaseCommand                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        using CBaseChangeCaseCommand::CBaseChangeCaseCommand;                                                \
        std::wstring Convert(const std::wstring& sText) override;                                            \
    };

QM_CASE_COMMAND(CUpperCaseCommand)
QM_CASE_COMMAND(CLowerCaseCommand)
// Delimiters stay; an upper-case letter goes lower, anything else upper.
QM_CASE_COMMAND(CInvertCaseCommand)
// Upper case at the text's start and after a delimiter, lower case elsewhere.
QM_CASE_COMMAND(CCapitalizeCommand)
#undef QM_CASE_COMMAND

class CSelect : public CEditCommand
{
public:
    using CEditCommand::CEditCommand;
    void Execute() override;
    void UpdateUI(Win::CCmdUI*) override {}
    virtual void SetSelection(const SViewRange& range);
    // Widens the range: begin is the anchor, end the caret.
    virtual void ExpandRange(SViewRange& range) = 0;
};

#define QM_SELECT_COMMAND(Name)                                                                              \
    class Name : public CSelect                                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        using CSelect::CSelect;                                                                              \
        void ExpandRange(SViewRange& range) override;                                                        \
    };

QM_SELECT_COMMAND(CSelectAllCommand)
// From the start of the begin's line to the start of the line after the end's.
QM_SELECT_COMMAND(CSelectLineCommand)
QM_SELECT_COMMAND(CSelectWordCommand)
#undef QM_SELECT_COMMAND

} // namespace QM::Editor
