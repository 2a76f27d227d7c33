// Installing and removing the desktop integration.
#include "desktop/desktopinstall.h"

#include "desktop/desktopicons.h"
#include "framework/base/alert.h"
#include "framework/files/desktopclasses.h"
#include "framework/files/desktopobjects.h"
#include "framework/files/userdatafile.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/os/process.h"

namespace {

// Both names must be known to findDesktopClass, because graphType and tableType dereference its
// result directly.
constexpr const char* kGraphClass = "QavoGData";
constexpr const char* kTableClass = "QavoTData";
// The two entry names must equal the file names under applications/ in kFiles, since xdg-mime is
// given them to set the default programs.
constexpr const char* kGraphEntry = "qavo-graph.desktop";
constexpr const char* kTableEntry = "qavo-table.desktop";
// Has to agree with the 48x48 directory in the icon's path in kFiles.
constexpr int32_t kIconSize = 48;

// The MIME types of the documents, as their desktop classes name them.
const char* graphType() { return findDesktopClass(kGraphClass)->mimeType; }
const char* tableType() { return findDesktopClass(kTableClass)->mimeType; }

// The launcher as the entries name it: an argument of an Exec line, and the
// plain path that TryExec holds.
struct LauncherNames {
    std::string exec;
    std::string plain;
};

// A file of the integration: its place below the data directory and how its
// text is made from the launcher's names.
struct InstalledFile {
    const char* path;
    // A plain function pointer, which the captureless lambdas of kFiles convert to, so the table
    // can be constexpr. The text is made only when installing; listing and uninstalling use the
    // path alone.
    std::string (*text)(const LauncherNames& launcher);
};

// One argument of an Exec line (quoted where it holds a reserved character,
// '%' doubled), then escaped as a string value.
std::string execArgument(const std::string& arg) {
    static const char reserved[] = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument is quoted as well, as it would otherwise vanish from the command line.
    const bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
    std::string out;
    for (char c : arg) {
        // A lone '%' would be read as the start of a field code such as %f.
        if (c == '%')
            out += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            (out += '\\') += c;
        else
            out += c;
    }
    if (quote) out = "\"" + out + "\"";
    std::string escaped;
    // The second level of escaping must follow the quoting, because a reader undoes it first. A
    // path a$b is quoted to "a\$b" and stored as "a\\$b"; a single backslash in the path ends up
    // as four.
    for (char c : out) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

// A plain string value of a desktop entry: backslashes and control
// characters escaped, nothing quoted.
std::string stringValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// The launcher must already be escaped as an Exec argument, since it is pasted in unchanged; %f
// then stands for the one file being opened. With actions set, the text goes on with one group per
// action.
std::string openEntry(const std::string& launcher, const char* type, const char* what, bool actions) {
    std::string text = "[Desktop Entry]\nType=Application\nName=Qavo\nGenericName=" + std::string(what) +
                       "\nComment=Open the " + what + " in Qavo\nExec=" + launcher +
                       " %f\nIcon=qavo\nTerminal=false\nNoDisplay=true\nMimeType=" + type + ";\n";
    if (!actions) return text;
    // Each identifier in the Actions key needs a [Desktop Action ...] group of the same name below
    // it, so an action is added or renamed in both places.
    return text +
           "Actions=recalculate;print;settings;\n\n[Desktop Action recalculate]\nName=Recalculate\nExec=" + launcher +
           " -r %f\n\n[Desktop Action print]\nName=Print\nExec=" + launcher +
           " -p %f\n\n[Desktop Action settings]\nName=Recalculate before printing...\nExec=" + launcher +
           " --settings %f\n";
}

// Makes an entry of its own for a single operation on graph files. It differs from the open entry
// in having the option before %f and no actions.
std::string actionEntry(const std::string& launcher, const char* name, const char* option) {
    return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + " with Qavo\nExec=" + launcher + " " +
           option + " %f\nIcon=qavo\nTerminal=false\nNoDisplay=true\nMimeType=" + graphType() + ";\n";
}

constexpr InstalledFile kFiles[] = {
    {"applications/qavo-graph.desktop",
     [](const LauncherNames& l) { return openEntry(l.exec, graphType(), "graph", true); }},
    {"applications/qavo-table.desktop",
     [](const LauncherNames& l) { return openEntry(l.exec, tableType(), "table", false); }},
    {"applications/qavo-graph-recalculate.desktop",
     [](const LauncherNames& l) { return actionEntry(l.exec, "Recalculate", "-r"); }},
    {"applications/qavo-graph-print.desktop",
     [](const LauncherNames& l) { return actionEntry(l.exec, "Print", "-p"); }},
    {"thumbnailers/qavo.thumbnailer",
     [](const LauncherNames& l) {
         // TryExec is a plain path, not an Exec argument: a quoted path names
         // no file, and the thumbnailer would be ignored.
         return "[Thumbnailer Entry]\nTryExec=" + l.plain + "\nExec=" + l.exec +
                " --thumbnail -s %s %i %o\nMimeType=" + graphType() + ";\n";
     }},
    {"icons/hicolor/scalable/apps/qavo.svg", [](const LauncherNames&) { return makeIconSvg(); }},
    {"icons/hicolor/48x48/apps/qavo.png",
     [](const LauncherNames&) {
         const std::vector<uint8_t> png = makeIconPng(kIconSize);
         // Built from iterators rather than a C string, because PNG data contains zero bytes that
         // would cut the text short.
         return std::string(png.begin(), png.end());
     }},
};

void runWhenPresent(const std::vector<std::string>& argv) {
    // The desktop tools are optional: a missing one is skipped and the result of running one is
    // ignored, so neither changes what install or uninstall returns.
    if (os::findProgram(argv[0])) os::runProgram(argv);
}

void updateDesktopDatabase(const std::string& home) {
    // The home path is in code page 850 like the other paths here, while the tool expects the
    // UTF-8 name.
    runWhenPresent({"update-desktop-database", os::cp850ToUtf8(home + "/applications")});
}

} // namespace

std::vector<std::string> listInstalledFiles() {
    std::vector<std::string> files;
    for (const InstalledFile& f : kFiles) files.push_back(f.path);
    return files;
}

int16_t installDesktopIntegration(const std::string& launcherPath, const std::string& programPath) {
    const std::string home = getUserDataHome();
    if (home.empty()) {
        showSystemMessage("There is no data directory: neither XDG_DATA_HOME nor HOME names one.");
        return 0;
    }
    // The entries are UTF-8; the paths come in code page 850.
    const LauncherNames launcher{os::cp850ToUtf8(execArgument(launcherPath)),
                                 os::cp850ToUtf8(stringValue(launcherPath))};
    // Writes in table order and stops at the first failure. Files already written stay in place,
    // and the steps below are not reached; uninstallDesktopIntegration copes with such a partial
    // installation.
    for (const InstalledFile& f : kFiles) {
        const std::string path = home + "/" + f.path;
        if (!writeUserDataFile(path, f.text(launcher))) {
            showSystemMessage(("Cannot write " + path + ".").c_str());
            return 0;
        }
    }
    // The program's own entry is created from programPath, unlike the entries above, which run the
    // launcher. The object id is the one uninstallDesktopIntegration destroys.
    if (!createProgramObject("Qavo", "", nullptr, "<VADAZAVE>", programPath.c_str())) {
        showSystemMessage("Cannot write the program's desktop entry.");
        return 0;
    }
    // The || stops at the first failure, so the table class is not registered when the graph class
    // fails.
    if (!registerDesktopClass(kGraphClass, nullptr) || !registerDesktopClass(kTableClass, nullptr)) {
        showSystemMessage("Cannot write the MIME types of graph and table files.");
        return 0;
    }
    // The tools run last, when the entries and MIME types they refer to have been written. From
    // here on nothing can turn the result into 0.
    updateDesktopDatabase(home);
    // xdg-mime takes the bare name of the desktop entry, not its path.
    runWhenPresent({"xdg-mime", "default", kGraphEntry, graphType()});
    runWhenPresent({"xdg-mime", "default", kTableEntry, tableType()});
    return 1;
}

int16_t uninstallDesktopIntegration() {
    const std::string home = getUserDataHome();
    if (home.empty()) return 0;
    // Unlike installing, removal goes on after a failure, so that one stubborn file does not keep
    // the rest in place; the failure is only remembered for the result.
    int16_t ok = 1;
    for (const InstalledFile& f : kFiles) {
        const std::string path = home + "/" + f.path;
        os::PathInfo info;
        // A file that does not exist is no failure. Uninstalling twice, or after an installation
        // that stopped halfway, can therefore still return 1.
        if (os::statPath(path.c_str(), info) && !os::removeFile(path.c_str())) ok = 0;
    }
    destroyObject("<VADAZAVE>");
    deregisterDesktopClass(kGraphClass);
    deregisterDesktopClass(kTableClass);
    removeAssocType(graphType());
    removeAssocType(tableType());
    // Comes after the entries are gone, so that the rebuilt database no longer lists them.
    updateDesktopDatabase(home);
    return ok;
}
