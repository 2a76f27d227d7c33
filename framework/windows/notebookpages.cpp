// Notebook pages of forms: adding, turning, and the page forms' visibility.
#include "framework/windows/notebookpages.h"

#include <algorithm>
#include <cstring>

#include "framework/windows/formevents.h"
#include "framework/base/alert.h"
#include "framework/resources/systemvalues.h"
#include "platform/win/controls.h"
#include "platform/win/queue.h"
#include "platform/win/sysvalues.h"
#include "platform/win/window.h"
#include "resources/stringids.h"

namespace {

// Page forms live in two places that must agree: the notebook control, which knows pages by its
// own ids, and the item's page array, whose 0-based indexes the callers use. addNotebookPage opens
// a form, enters it in both and resizes the tabs. turnNotebookPage only asks the control to turn;
// onNotebookNotify then records the current page and moves the visible flag from the old page form
// to the new one.
QplNotebookData* notebookData(QplForm* form, int16_t item) {
    if (!form->items || item <= 0 || item > form->lastItem) return nullptr;
    QplFormItem& it = form->items[item];
    return itemKind(it) == itemKindNotebook ? static_cast<QplNotebookData*>(it.data) : nullptr;
}

QplNotebookPage* pageAt(QplNotebookData* nb, int32_t index) {
    return static_cast<QplNotebookPage*>(getArrayItem(&nb->pages, index));
}

// Maps a page id of the control to the index callers use. With stored ids 7, 9 and 12, id 9 gives
// 1; an id not in the array gives -1.
int32_t indexOfPageId(QplNotebookData* nb, int32_t id) {
    for (int32_t i = 0; i < nb->pages.count; ++i)
        if (pageAt(nb, i)->pageId == id) return i;
    return -1;
}

// The control's window id doubles as its item number in the form, so a notification that carries
// only the window still finds its data.
QplNotebookData* notebookOfWindow(QplForm* form, win::Hwnd notebook) {
    return notebookData(form, static_cast<int16_t>(win::windowId(notebook)));
}

} // namespace

int16_t addNotebookPage(QplForm* form, int16_t notebookItem, int16_t, QplForm* page, const char* resourceName,
                        int templateIndex, QplFormCallback pageCallback) {
    QplNotebookData* nb = notebookData(form, notebookItem);
    win::Hwnd book = formItemWindow(form, notebookItem);
    if (!nb || !book) return 0;
    if (!openForm(page, resourceName, templateIndex, pageCallback, 0)) return 0;
    // A page shows no title: its client takes the template's title band as
    // well, so that its items stand at the top of the page as laid out.
    const win::Bounds client = win::windowRect(page->client);
    win::setWindowPos(page->client, 0, 0, 0, gpi::widthOf(client), gpi::heightOf(client) + formCaptionBand(page),
                      win::swp::size);
    page->ownerForm = form;
    // The insert comes before the other settings because each of them addresses the page by the id
    // returned here; id 0 means no page was made.
    auto id = static_cast<int32_t>(win::sendMessage(book, win::bkm::insertPage, 0, 0));
    QplNotebookPage entry{page, id};
    // The array gets an entry only for a page the control accepted. When the append fails, the
    // page is taken out of the control again, so that both keep the same pages.
    if (!id || !appendArrayItem(&nb->pages, &entry)) {
        alertMessage(ids::framework::outOfMemory);
        if (id) win::sendMessage(book, win::bkm::deletePage, id, 0);
        return 0;
    }
    const char* tab = findFormCaption(page->items);
    win::sendMessage(book, win::bkm::setTabText, id, reinterpret_cast<win::MsgParam>(tab ? tab : ""));
    nb->longestTab = std::max<int32_t>(nb->longestTab, tab ? static_cast<int32_t>(std::strlen(tab)) : 0);
    win::sendMessage(book, win::bkm::setPageWindow, id, static_cast<win::MsgParam>(page->client));
    int32_t f = getSystemMetric(2);
    win::sendMessage(book, win::bkm::setDimensions, win::makeParam(f, f), win::bkdim::pageButton);
    // Tab size belongs to the whole notebook, so it follows the longest caption so far and is set
    // again with each page. With f = 20 and 12 characters a tab is 120 wide and 30 high; an odd f
    // such as 15 rounds the height up to 23.
    win::sendMessage(book, win::bkm::setDimensions, win::makeParam(f * nb->longestTab / 2, (3 * f + 1) / 2),
                     win::bkdim::majorTab);
    gpi::Colour back = win::querySysColour(win::SysColour::dialogBackground);
    win::sendMessage(book, win::bkm::setColour, back, win::bkcol::pageBackground);
    win::sendMessage(book, win::bkm::setColour, back, win::bkcol::majorTabBackground);
    // The first page came on top when it was inserted, before it had its window.
    if (win::sendMessage(book, win::bkm::queryTopPage, 0, 0) == id) {
        // A selection notice arriving during the insert would have found no array entry and stored
        // -1, so the index is looked up again now.
        nb->currentPage = static_cast<int16_t>(indexOfPageId(nb, id));
        page->visible = 1;
    }
    return 1;
}

int16_t getNotebookPage(QplForm* form, int16_t notebookItem) {
    QplNotebookData* nb = notebookData(form, notebookItem);
    return nb ? nb->currentPage : -1;
}

int16_t turnNotebookPage(QplForm* form, int16_t notebookItem, int16_t pageIndex) {
    QplNotebookData* nb = notebookData(form, notebookItem);
    win::Hwnd book = formItemWindow(form, notebookItem);
    if (!nb || !book) return 0;
    // An index out of range turns nothing and still answers 1; 0 is kept for a missing notebook or
    // window.
    if (pageIndex >= 0 && pageIndex < nb->pages.count)
        win::sendMessage(book, win::bkm::turnToPage, pageAt(nb, pageIndex)->pageId, 0);
    return 1;
}

void onNotebookNotify(QplForm* form, uint16_t code, win::MsgParam data) {
    if (code == win::bkn::pageSelected) {
        auto* n = reinterpret_cast<const win::PageSelectNotify*>(data);
        QplNotebookData* nb = notebookOfWindow(form, n->notebook);
        if (!nb) return;
        // Page id 0 means there was no page before, so no form has to be marked hidden.
        if (n->previousPage)
            if (QplForm* prev = formOfClient(static_cast<win::Hwnd>(
                    win::sendMessage(n->notebook, win::bkm::queryPageWindow, n->previousPage, 0))))
                prev->visible = 0;
        nb->currentPage = static_cast<int16_t>(indexOfPageId(nb, n->newPage));
        // The index is -1 for a page whose entry is not in the array yet, and then there is no
        // form to mark.
        if (nb->currentPage >= 0) pageAt(nb, nb->currentPage)->page->visible = 1;
    } else if (code == win::bkn::pageDeleted) {
        auto* n = reinterpret_cast<const win::PageDeleteNotify*>(data);
        if (QplForm* page = formOfClient(n->pageWindow)) page->visible = 0;
    }
}

// Empties the control of each notebook item that has a window. The page array and the page forms
// are not released here.
void deleteNotebookPages(QplForm* form) {
    QplFormWalk walk;
    beginFormWalk(&walk, form->items);
    for (int16_t i = nextFormItem(&walk); i >= 0; i = nextFormItem(&walk))
        if (itemKind(form->items[i]) == itemKindNotebook)
            if (win::Hwnd book = formItemWindow(form, i))
                win::sendMessage(book, win::bkm::deletePage, 0, win::bkm::deleteAll);
}
