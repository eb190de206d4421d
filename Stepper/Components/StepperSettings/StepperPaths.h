#pragma once
// The path rules the debugger's settings and its installation share: one spelling of a path,
// and a file looked for in a folder and each folder above it.

#include <functional>
#include <string>

namespace QM::Stepper
{

// Every "\" becomes "/", then one trailing "/" is removed; "/" alone and the empty text stay.
std::wstring NormalizePath(const std::wstring& sPath);

// The first existing path made of a folder and the relative path (given a leading "/" when it
// has none): for a base that is a folder the base itself, then, for a file or a folder, each
// folder above it in turn, the root last. Empty when none exists.
std::wstring FindUpwards(const std::wstring& sBase, const std::wstring& sRelative);

// The same climb with the question "does it exist" and "is it a folder" asked of fnExists and
// fnIsFolder, so that the detection can climb inside a folder that stands for the root.
std::wstring FindUpwardsWith(const std::wstring& sBase, const std::wstring& sRelative,
                             const std::function<bool(const std::wstring&)>& fnExists,
                             const std::function<bool(const std::wstring&)>& fnIsFolder);

// The text without the white space at its ends (the user's locale decides what is white space).
std::wstring TrimWhiteSpace(const std::wstring& s);

// What PHP's configuration may be given as the engine's port (decimal, 1 to 65535) and key (64
// lower-case hex digits, as the key is made): anything else could add lines to the configuration.
bool IsPortText(const std::wstring& s);
bool IsEngineKeyText(const std::wstring& s);

} // namespace QM::Stepper
