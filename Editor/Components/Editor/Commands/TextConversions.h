#pragma once
// The text conversions of the "&Convert" menu, as plain functions on the
// selected text: Cyrillic letters to and from 7-bit codes (a prefix and the
// Windows-1251 byte in hex, or numeric character references), special
// characters to and from named HTML entities, and text to and from Base64.
// Each takes the text and returns the converted text; malformed input is
// left as it stands, never reported as an error.

#include "Lib/helpers/HtmlText.h"

#include <string>
#include <vector>

namespace QM::Editor
{

// bDecode false codes, true decodes. Coding writes the prefix and the two
// lower-case hex digits of the character's Windows-1251 byte for every
// non-ASCII character that has one; other characters stay. Decoding turns
// the prefix followed by exactly two hex digits (either case) that name a
// non-ASCII Windows-1251 character back into it, and leaves any other
// occurrence of the prefix ("100%", "a=b") alone.
std::wstring Convert7BitCoding(std::wstring sText, bool bDecode, const std::wstring& sPrefix);

// Coding writes "&#N;" (N decimal) for every character from 127 up.
// Decoding reads "&#N;" and "&#xH;" of any length that name a character
// (1 to U+10FFFF, no surrogate); anything else stays as it stands.
std::wstring ConvertNumericEntities(std::wstring sText, bool bDecode);

// One row of the entity table: a character and its entity, "&name;".
using QM::Base::SEntityRow;
// The 103 named entities in their fixed order, "&amp;" first: the tool tips' table.
const std::vector<SEntityRow>& EntityTable();

// bToChars false gives SpecCharsToEntities, true EntitiesToSpecChars.
std::wstring ConvertSpecChars(std::wstring sText, bool bToChars);
// Every character of the table becomes its entity.
std::wstring SpecCharsToEntities(std::wstring sText);
// One left-to-right pass: every entity of the table (case as written)
// becomes its character; what a replacement produces is not read again, so
// "&amp;lt;" gives "&lt;".
std::wstring EntitiesToSpecChars(std::wstring sText);

// The UTF-8 bytes of the text in Base64 (RFC 4648 alphabet, "=" padding),
// one line however long.
std::wstring Base64EncodeText(std::wstring sText);
// Lenient: characters outside the alphabet are skipped, a final group of two
// or three characters gives one or two bytes. The bytes are read as UTF-8
// (zero bytes kept); bytes that are no UTF-8 are read in the ANSI code page
// when that is another one, else kept as escaped bytes.
std::wstring Base64DecodeText(std::wstring sText);

} // namespace QM::Editor
