#pragma once
// What the template consumers find in a PHP document of a Vellum site: the `<jdoc:include ...>`
// statements with their attribute values, the PHP blocks with the constructs the template
// preview renders, and the variables assigned from a factory call whose class is known.
// Positions are (column, line) from 0; ranges end exclusively.

#include "Lib/buffer/TextPoint.h"
#include "Lib/pluginkit/PackedTexts.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vellum
{

using TPoint = QM::Base::CTextPoint;

// One attribute of a statement. A quoted value's range runs from its opening quote to just after
// its closing quote; an unquoted value's is the value's own.
struct SJDocAttribute
{
    TPoint m_start;
    TPoint m_end;
    std::wstring m_name;
    // Trimmed; empty for an empty value.
    std::wstring m_value;

    bool operator==(const SJDocAttribute&) const = default;
};

// One `<jdoc:include ...>` statement: from its "<" to the end of the bracket that closes it. The
// attributes are keyed by their name as written (trimmed, letter case kept); of a name written
// twice the first stays. An all-zero statement stands for none.
struct SJDocStatement
{
    TPoint m_start{0, 0};
    TPoint m_nameEnd{0, 0};
    TPoint m_end{0, 0};
    std::map<std::wstring, SJDocAttribute> m_attributes;

    bool IsNone() const { return m_start == TPoint(0, 0) && m_end == TPoint(0, 0) && m_attributes.empty(); }
    bool operator==(const SJDocStatement&) const = default;
};

// A call's name and arguments (a template makes tens of thousands of calls of one or two
// arguments each) as a stretch of a string that the calls' items share: a few blocks of the heap
// for all the calls of a read of the blocks store instead of one for the name, one for the list
// and one for each argument.
using CCallTexts = QM::PluginKit::CSharedPackedTexts<std::wstring>;

// One recognised construct of a PHP block; the fields a kind does not use stay empty.
struct SPhpBlockItem
{
    enum EKind : int
    {
        Text = 0,       // m_text: a quoted string's content, a file URL, or "_BLOCK_RTL_STYLE"
        MemberChain = 1, // m_members, m_memberPos: echo $this->baseurl
        MethodCall = 2, // m_path, m_methodArgs, m_methodArgsStart: $this->loadTemplate('x'), JHTML::_('y')
        FunctionCall = 3, // m_callStart ... m_call: a function call or an include
    };

    SPhpBlockItem() = default;
    SPhpBlockItem(const SPhpBlockItem&) = default;
    SPhpBlockItem(SPhpBlockItem&&) noexcept = default;
    SPhpBlockItem& operator=(const SPhpBlockItem&) = default;
    SPhpBlockItem& operator=(SPhpBlockItem&&) noexcept = default;
    // Made once, with the members' own destructors in line: a template's blocks hold tens of
    // thousands of items, most of whose lists are empty, and a list's destructor kept out of line
    // cost a call each.
    ~SPhpBlockItem();

    int m_kind = Text;
    std::wstring m_text;
    std::vector<std::wstring> m_members;
    TPoint m_memberPos{0, 0};
    std::vector<std::wstring> m_path;
    std::vector<std::wstring> m_methodArgs;
    TPoint m_methodArgsStart{0, 0};
    TPoint m_callStart{0, 0};
    TPoint m_callEnd{0, 0};
    TPoint m_callArgsStart{0, 0};
    // The call's name (trimmed), then its arguments (trimmed, none empty).
    CCallTexts m_call;

    std::wstring_view CallName() const { return m_call.empty() ? std::wstring_view() : *m_call.begin(); }
    std::vector<std::wstring> CallArgs() const
    {
        auto it = m_call.begin();
        if (it != m_call.end())
            ++it;
        return {it, m_call.end()};
    }
    bool operator==(const SPhpBlockItem&) const = default;
};

// One PHP block, from "<?php" (past its leading blanks) to the end of its "?>"; or an attribute
// value the preview shows converted (an image path, the right-to-left style sheet).
struct SPhpBlock
{
    TPoint m_start{0, 0};
    TPoint m_end{0, 0};
    // It began inside a markup tag.
    int m_bInTag = 0;
    // An opening tag other than body came after it: the preview shows no placeholder for it when
    // its items give no text.
    int m_bSilent = 0;
    std::vector<SPhpBlockItem> m_items;

    bool operator==(const SPhpBlock&) const = default;
};

// $name = Class::method(...); whose method the function-types table knows.
struct SVarType
{
    std::wstring m_name;
    std::wstring m_type;
    TPoint m_pos;

    bool operator==(const SVarType&) const = default;
};

} // namespace Vellum
