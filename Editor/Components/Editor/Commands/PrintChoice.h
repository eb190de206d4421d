#pragma once
// The print dialog of "&Print" lives in a module of its own ("EditorPrint.so" beside the
// program), opened the first time the command runs: it links the layer's printing library,
// which loads Qt's, and a program that starts without printing loads neither.

#include "Win/Gui/DC.h"

#include <memory>

namespace QM::Editor
{

// What the dialog is asked (the document's lines) and what the user chose.
struct SPrintChoice
{
    int nLines = 1; // offered as the range "&Lines" 1..nLines

    std::unique_ptr<Win::CDC> pPrinter; // set when the user chose to print
    bool bAll = false;
    bool bSelection = false;
    bool bRange = false;
    int nFrom = 0;
    int nTo = 0;
};

// The module's one function: shows the dialog; true with pPrinter set when the user prints.
using FAskPrinter = bool(SPrintChoice* pChoice);
inline constexpr const char* kAskPrinterSymbol = "QmEditorAskPrinter";
inline constexpr const wchar_t* kPrintModuleFile = L"EditorPrint.so";

} // namespace QM::Editor
