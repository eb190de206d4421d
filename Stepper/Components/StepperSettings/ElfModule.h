#pragma once
// What the detection reads of a PHP module file (a shared object): the processor it was built
// for and whether it exports a symbol. Only the file's headers and its dynamic symbol table are
// read, never the whole file.

#include <string>

namespace QM::Stepper
{

// "x64" for an x86-64 object, "x86" for an i386 one, empty for any other processor and for a
// file that cannot be read or is no ELF object.
std::wstring ReadElfPlatform(const std::wstring& sPath);
// Elf header bytes alone: the same answer, for the first bytes of a file.
std::wstring ElfPlatformOf(const std::string& sHeader);

// Whether the object defines and exports the dynamic symbol; false for a file that cannot be read.
bool ExportsDynamicSymbol(const std::wstring& sPath, const std::string& sSymbol);

} // namespace QM::Stepper
