#pragma once
// Plain text inside the HTML of tool tips and previews: escaping and the table of named
// character entities.

#include <string>
#include <utility>
#include <vector>

namespace QM::Base
{

// Replaces every occurrence of sFrom (not empty) by sTo, left to right; replaced text is not
// searched again.
void ReplaceAll(std::wstring& s, const std::wstring& sFrom, const std::wstring& sTo);

// "&", "<" and ">" as entities and line feeds as "<br>": plain text shown as tool-tip markup.
std::wstring PlainToHtml(const std::wstring& sText);

// A text of more than ten lines cut for a tool tip: its first ten lines, a line "...", then
// its last line.
std::wstring CutToTenLines(const std::wstring& sText);

// "&", "<", ">" and the double quote as entities: any outside text put into markup.
std::wstring EscapeHtml(const std::wstring& sText);

// One named character reference: a character and its entity, "&name;".
struct SEntityRow
{
    wchar_t ch;
    std::wstring sName;
};

// The 103 named character references in their fixed order, "&amp;" first (so the ampersands of
// later entities are never escaped again): what the tool tips escape and what the "&Convert"
// commands convert both ways.
const std::vector<SEntityRow>& NamedEntities();

// The tool tips' view of the same table: (character, entity) in the order conversion applies
// them, with one empty entry before "&euro;". An entry whose character is 0 never matches.
const std::vector<std::pair<wchar_t, std::wstring>>& EntityTable();

// Every character that has an entry replaced by its entity, in one pass.
std::wstring EscapeEntities(const std::wstring& sText);

// The named form ("&copy;") of a character, or empty when it has no entry.
std::wstring EntityOf(wchar_t ch);

} // namespace QM::Base
