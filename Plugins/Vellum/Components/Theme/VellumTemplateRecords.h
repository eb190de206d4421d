#pragma once
// What the template consumers find in a PHP document of a Vellum site: the `<jdoc:include ...>`
// statements with their attribute values, the PHP blocks with the constructs the template
// preview renders, and the variables assigned from a factory call whose class is known.
// Positions are (column, line) from 0; ranges end exclusively.

#include "Lib/buffer/TextPoint.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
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

// Texts one after another in one string, each after a character that holds its length: a
// call's name and arguments (a template makes tens of thousands of calls of one or two arguments
// each) in one block of the heap, instead of one for the name, one for the list and one for each
// argument. Read as a list of views into it.
class CPackedTexts
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::wstring_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::wstring_view;

        const_iterator() = default;
        std::wstring_view operator*() const { return {m_p + 1, static_cast<std::size_t>(*m_p)}; }
        const_iterator& operator++()
        {
            m_p += 1 + static_cast<std::size_t>(*m_p);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator it = *this;
            ++*this;
            return it;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class CPackedTexts;
        explicit const_iterator(const wchar_t* p) : m_p(p) {}
        const wchar_t* m_p = nullptr;
    };

    CPackedTexts() = default;
    CPackedTexts(std::initializer_list<std::wstring_view> aTexts)
    {
        for (const std::wstring_view s : aTexts)
            push_back(s);
    }
    void push_back(std::wstring_view s)
    {
        // (A wide character holds any length a text of the editor has.)
        if (m_s.empty())
            m_s.reserve(s.size() + 1 + kRoomAfterFirst);
        m_s += static_cast<wchar_t>(s.size());
        m_s += s;
    }
    bool empty() const { return m_s.empty(); }
    std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
    const_iterator begin() const { return const_iterator(m_s.data()); }
    const_iterator end() const { return const_iterator(m_s.data() + m_s.size()); }
    std::vector<std::wstring> ToVector() const { return {begin(), end()}; }
    bool operator==(const CPackedTexts&) const = default;

private:
    // Room for more at the first text: a call's one or two arguments, most often short ones.
    static constexpr std::size_t kRoomAfterFirst = 24;
    std::wstring m_s;
};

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
    CPackedTexts m_call;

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
