// The Quillmere program.
#include "Quillmere/App/QuillmereApp.h"
#include "Win/Gui/App.h"

int main(int argc, char** argv)
{
    Win::CApp app(argc, argv);
    CQuillmereApp theApp(argc, argv);
    return theApp.Main();
}
