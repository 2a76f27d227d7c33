// Reading help files.
#include "platform/help/helpfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <unordered_set>

#include "platform/os/cp850.h"
#include "platform/os/file.h"

namespace help {

namespace {

// Turns the text of a help file into panels and a keyword index, one line at a time. The reader
// converts a line to code page 850, then lets its first word decide whether it is a directive or
// paragraph text; directives and text apply to the panel opened last. The first error stops the
// parse. Links are checked and the index sorted only after the last line, once all panel ids are
// known.
struct Reader {
    HelpFile& out;
    std::string* error;
    int line = 0;
    // True while the current panel's last paragraph is open for more text. A blank line or a new
    // panel ends it; comment, index and see lines do not.
    bool inParagraph = false;
    std::unordered_set<int32_t> ids;

    bool fail(const std::string& why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return false;
    }

    bool number(std::string_view s, int32_t& v) {
        std::string t(s);
        char* end = nullptr;
        // Base 0 accepts hexadecimal, so 0x2AF9 and 11001 name the same panel. The whole string
        // must be used up, and zero is refused because the help window uses 0 for "no link".
        long n = std::strtol(t.c_str(), &end, 0);
        if (t.empty() || *end || n <= 0 || n > 0x7FFFFFFF) return false;
        v = static_cast<int32_t>(n);
        return true;
    }

    // Points into the vector, so it holds only until the next panel is added.
    HelpPanel* current() { return out.panels.empty() ? nullptr : &out.panels.back(); }

    bool onLine(std::string_view raw) {
        ++line;
        std::string cp;
        if (!os::utf8ToCp850(std::string(raw), cp)) return fail("a character outside code page 850");
        // A view into the local cp; whatever is kept from it has to be copied into a string.
        std::string_view s = cp;
        while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
        size_t lead = s.find_first_not_of(' ');
        if (lead == std::string_view::npos) {
            inParagraph = false;
            return true;
        }
        std::string_view body = s.substr(lead);
        if (body[0] == '#') return true;
        size_t space = body.find(' ');
        std::string_view word = body.substr(0, space);
        std::string_view rest = space == std::string_view::npos ? std::string_view{} : body.substr(space + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (word == "helpfile") {
            out.title = std::string(rest);
            return true;
        }
        if (word == "panel") {
            // For "10001 Printing" sp is 5, giving id 10001 and title "Printing". Without a space
            // the whole rest is the number and the title stays empty.
            size_t sp = rest.find(' ');
            int32_t id = 0;
            if (!number(rest.substr(0, sp), id)) return fail("a panel needs a number");
            if (!ids.insert(id).second) return fail("panel " + std::to_string(id) + " given twice");
            HelpPanel p;
            p.id = id;
            p.title = sp == std::string_view::npos ? std::string() : std::string(rest.substr(sp + 1));
            out.panels.push_back(std::move(p));
            inParagraph = false;
            return true;
        }
        HelpPanel* p = current();
        // Only blank lines, comments and the helpfile line may come before the first panel.
        if (!p) return fail("text before the first panel");
        if (word == "index") {
            out.index.push_back({std::string(rest), p->id});
            return true;
        }
        if (word == "see") {
            int32_t id = 0;
            if (!number(rest, id)) return fail("a link needs a panel number");
            p->links.push_back(id);
            return true;
        }
        // After this the panel has a paragraph, so back() below is valid. Lines of one paragraph
        // are joined with a single space, leaving the line breaks to the window's wrapping.
        if (!inParagraph) p->paragraphs.emplace_back();
        std::string& para = p->paragraphs.back();
        if (!para.empty()) para += ' ';
        para += std::string(body);
        inParagraph = true;
        return true;
    }
};

} // namespace

bool parseHelpText(std::string_view text, HelpFile& out, std::string* error) {
    // Old content is dropped first; after a failure out may hold the part read so far.
    out = HelpFile{};
    Reader r{out, error};
    size_t start = 0;
    // With <= a text that ends in a newline yields one more, empty line, which does no harm.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (!r.onLine(text.substr(start, end - start))) return false;
        start = end + 1;
    }
    // Done after the loop because a link may lead to a panel further down in the file.
    for (const HelpPanel& p : out.panels)
        for (int32_t link : p.links)
            if (!r.ids.count(link)) {
                if (error)
                    *error = "panel " + std::to_string(p.id) + " links to the missing panel " + std::to_string(link);
                return false;
            }
    // Stable, so equal keywords stay in file order. The order is by code page 850 byte value, so
    // capitals come before small letters.
    std::stable_sort(out.index.begin(), out.index.end(),
                     [](const HelpIndexEntry& a, const HelpIndexEntry& b) { return a.keyword < b.keyword; });
    return true;
}

bool readHelpFile(const std::string& path, HelpFile& out, std::string* error) {
    std::FILE* f = os::openFile(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
    // A read of 0 bytes means end of file or an error; this tells them apart and must be asked
    // before the file is closed.
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    return parseHelpText(text, out, error);
}

// The pointer stays valid as long as the file's panel list is not changed.
const HelpPanel* findHelpPanel(const HelpFile& file, int32_t id) {
    for (const HelpPanel& p : file.panels)
        if (p.id == id) return &p;
    return nullptr;
}

} // namespace help
