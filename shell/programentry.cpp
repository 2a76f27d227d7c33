// The program's entry, shared by `main` and the tests that run the program
// on an argument vector.
#include "shell/programentry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/windows/mainclose.h"
#include "framework/windows/window.h"
#include "platform/os/pipe.h"
#include "platform/win/system.h"
#include "shell/commandline.h"
#include "shell/startup.h"

namespace {

constexpr const char* kUsage = "Usage: qavo [file...]\n"
                               "       qavo -b\n"
                               "       qavo /P file...\n"
                               "\n"
                               "Opens each file in a window of its kind, by its extension (in any case):\n"
                               "  graphs             .qgf; .mtl style templates; .gem drawings\n"
                               "  tables             .qtf\n"
                               "  text tables        .csv, .txt, .asc, .dat, .prn and .dif, read into a table\n"
                               "  worksheets         .xls (Excel 2 to 97-2003), .wks, .wk1, .wk3 (Lotus), .dbf\n"
                               "                     (dBASE); an .xlsx workbook is refused: save it as .xls or .csv\n"
                               "  pictures           .wmf, .met, .bmp, .tif, .dxf, .shp, imported into a graph\n"
                               "  graphics libraries .qge\n"
                               "  macros             .qcd, run in the program\n"
                               "Any other file is offered to the table imports. With no file, the files\n"
                               "marked \"Open at start\" or the file used last open again; at the first\n"
                               "start a new graph.\n"
                               "\n"
                               "  -b         starts without a document, for other programs (the pipe and\n"
                               "             the REXX library); the program ends with their last session\n"
                               "  /P file... prints the graph files on the default printer and ends\n"
                               "  -h, --help prints this text\n";

// A "-b" start is there for other programs: without a pipe folder it can
// use (one of another user's, or not a folder) none could reach it.
bool hasUsablePipeFolder() {
    std::string dir;
    if (os::getPipeDirectory(dir)) return true;
    std::fprintf(stderr,
                 "qavo: the pipe folder %s cannot be used (it belongs to another user, is not a folder, or cannot "
                 "be made): other programs could not reach this one\n",
                 os::pipeDirectoryPath().c_str());
    return false;
}

bool asksForHelp(int argc, char** argv) {
    return argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

} // namespace

int runProgram(int argc, char** argv, const ProgramHooks* hooks) {
    if (asksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // On a display the program's window takes a size that fits the screen;
    // the start takes the window system as it is.
    if (!win::isWindowSystemRunning()) win::initWindowSystem(win::PresenterKind::automatic);
    const StartKind kind = asksForBatchPrint(argc, argv) ? StartKind::batchPrint : StartKind::session;
    if (!startProgram(kind)) {
        if (win::isWindowSystemRunning()) win::termWindowSystem();
        return 1;
    }
    if (hooks && hooks->afterStart) hooks->afterStart();
    const int16_t goOn = processCommandLine(argc, argv);
    if (goOn && isBatchMode() && !hasUsablePipeFolder()) {
        endProgram();
        return 1;
    }
    if (goOn) {
        if (win::activePresenter() == win::PresenterKind::headless && !isBatchMode())
            std::fputs("qavo: no display (DISPLAY is not set): the windows are not shown\n", stderr);
        // A close asked for while a macro of the command line ran (the
        // window manager's close) ends the program once the loop takes it:
        // no document opens meanwhile.
        if (!isMainClosePending()) openDefaultDocument();
        if (hooks && hooks->beforeLoop) hooks->beforeLoop();
        // Runs until the main window is closed, or the last document window.
        runMessageLoop();
    }
    endProgram();
    return commandLineExitStatus();
}
