// The symbol libraries panel ("RSCSYM"): the list of the libraries, New,
// Delete and Open.
#include "shell/libraries/symbolpanel.h"

#include <string>
#include <vector>

#include "framework/base/alert.h"
#include "framework/files/places.h"
#include "framework/files/programdir.h"
#include "framework/files/streamfile.h"
#include "framework/windows/form.h"
#include "framework/windows/formitems.h"
#include "framework/windows/listcontrol.h"
#include "framework/windows/window.h"
#include "resources/stringids.h"
#include "shell/libraries/symbollibraries.h"
#include "shell/libraries/symbolwindow.h"

namespace {

constexpr int16_t kFormFlags = 5;
constexpr int16_t kHelpPanel = 21510;
constexpr int32_t kNameLimit = 80;

// Row i of the list stands for symbolLibraries()[i]. The handlers use a row number directly as an
// index into the vector, so each insertion or deletion must be made in both.
struct SymbolPanel {
    QplForm form{};
    ListBoxBlock list{};
};

// Global: the panel while it runs (one at a time, modal).
SymbolPanel* running = nullptr;

std::string nameField(QplForm* form) {
    char text[kNameLimit + 1] = "";
    getFormItemText(form, symbolpanelitem::name, text, sizeof text);
    return text;
}

void showSelection(SymbolPanel* p) {
    const int32_t index = getListBoxSelection(&p->list);
    const std::vector<SymbolLibrary>& libraries = symbolLibraries();
    // With no selection, or a row beyond the vector, the name is emptied and Delete is disabled.
    if (index < 0 || static_cast<size_t>(index) >= libraries.size()) {
        setFormItemText(&p->form, symbolpanelitem::name, "");
        enableFormItem(&p->form, symbolpanelitem::remove, 0);
        return;
    }
    const SymbolLibrary& library = libraries[static_cast<size_t>(index)];
    setFormItemText(&p->form, symbolpanelitem::name, library.name.c_str());
    // A library whose window is open cannot be deleted.
    enableFormItem(&p->form, symbolpanelitem::remove, findSymbolLibraryWindow(library.name) ? 0 : 1);
}

void deleteSelected(SymbolPanel* p) {
    const int32_t index = getListBoxSelection(&p->list);
    std::vector<SymbolLibrary>& libraries = symbolLibraries();
    if (index < 0 || static_cast<size_t>(index) >= libraries.size()) return;
    // Copied, because the name is still needed for the window search after the question, and the
    // entry itself is about to be erased.
    const std::string name = libraries[static_cast<size_t>(index)].name;
    if (showMessage(ids::grapheditor::confirmDeleteSymbolLibrary, 0, name.c_str()) != 1) return;
    // The window goes while its library still has an entry: closing it saves its place in the
    // descriptor, which the deletion below then removes along with the entry.
    if (QplWindow* open = findSymbolLibraryWindow(name)) destroyWindow(open);
    deleteSymbolLibrary(libraries, static_cast<size_t>(index));
    deleteListBoxItem(&p->list, index);
    // The deleted row was the selected one, so Delete stays disabled until another row is chosen.
    enableFormItem(&p->form, symbolpanelitem::remove, 0);
}

void createNamed(SymbolPanel* p) {
    const std::string name = nameField(&p->form);
    if (name.empty()) return;
    std::vector<SymbolLibrary>& libraries = symbolLibraries();
    // Windows find their library by name, so two libraries must not share one. The comparison is
    // exact, with upper and lower case distinct.
    for (const SymbolLibrary& library : libraries)
        if (library.name == name) {
            showMessage(ids::grapheditor::symbolLibraryNameTaken, 1, name.c_str());
            return;
        }
    // New libraries lie in the settings directory; their folder names are
    // free in the program directory too, where libraries are read as well.
    char settings[kMaxPath] = "";
    char program[kMaxPath] = "";
    if (getSettingsDir(settings)) makeSettingsDir();
    getProgramDir(program);
    if (!createSymbolLibrary(name, settings, {program}, libraries)) return;
    // createSymbolLibrary appends, so the new entry is the last one and its row goes at the end of
    // the list too.
    const int index = static_cast<int>(libraries.size()) - 1;
    if (!insertListBoxItem(&p->list, index, libraries.back().name.c_str())) {
        showMessage(ids::framework::systemFailed, 1);
        // A library that cannot be shown is taken back, which keeps rows and entries in step.
        deleteSymbolLibrary(libraries, libraries.size() - 1);
        return;
    }
    selectListBoxItem(&p->list, static_cast<int16_t>(index), 1);
}

// Handled items return -1. Other items are returned unchanged, which is how Open reaches
// manageSymbolLibraries as the result of runForm.
int16_t symbolLibraryPanelProc(QplForm* form, int16_t item) {
    auto* p = static_cast<SymbolPanel*>(form->userData);
    switch (item) {
        case symbolpanelitem::list: showSelection(p); return -1;
        case symbolpanelitem::name:
            enableFormItem(form, symbolpanelitem::create, nameField(form).empty() ? 0 : 1);
            return -1;
        case symbolpanelitem::remove: deleteSelected(p); return -1;
        case symbolpanelitem::create: createNamed(p); return -1;
        default: return item;
    }
}

} // namespace

QplForm* runningSymbolPanel() { return running ? &running->form : nullptr; }
ListBoxBlock* runningSymbolPanelList() { return running ? &running->list : nullptr; }

int16_t manageSymbolLibraries() {
    SymbolPanel panel;
    // Set before the form is opened, as symbolLibraryPanelProc reads it without a null test. The
    // panel is a local, so the form must be closed before this function returns.
    panel.form.userData = &panel;
    if (!openForm(&panel.form, "RSCSYM", 0, symbolLibraryPanelProc, kFormFlags)) return 0;
    panel.form.helpId = kHelpPanel;
    attachListBox(&panel.list, &panel.form, symbolpanelitem::list);
    setFormItemLimit(&panel.form, symbolpanelitem::name, kNameLimit);
    enableFormItem(&panel.form, symbolpanelitem::remove, 0);
    enableFormItem(&panel.form, symbolpanelitem::create, 0);
    const std::vector<SymbolLibrary>& libraries = symbolLibraries();
    // Updating is off while the rows are filled in and is turned on again once they are all there.
    enableListBoxUpdate(&panel.list, 0);
    for (size_t i = 0; i < libraries.size(); ++i)
        if (!insertListBoxItem(&panel.list, static_cast<int>(i), libraries[i].name.c_str())) {
            showMessage(ids::framework::systemFailed, 1);
            clearListBox(&panel.list);
            closeForm(&panel.form);
            return 0;
        }
    enableListBoxUpdate(&panel.list, 1);
    // The former value is put back afterwards, so the accessors above do not point at a panel that
    // has ended.
    SymbolPanel* outer = running;
    running = &panel;
    const int16_t result = runForm(&panel.form, symbolpanelitem::list);
    // Read before clearListBox empties the list and the selection with it.
    const int32_t chosen = getListBoxSelection(&panel.list);
    running = outer;
    clearListBox(&panel.list);
    closeForm(&panel.form);
    if (result != symbolpanelitem::open) return 0;
    // The library window opens after the form is closed. Open with nothing selected opens no
    // window, yet the result is 1.
    if (chosen >= 0) openSymbolLibraryWindow(static_cast<size_t>(chosen));
    return 1;
}
