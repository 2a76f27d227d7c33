// Help files: panels by numeric id, each with a title, paragraphs of text and
// links to other panels, with an index of keywords. The file is text in
// UTF-8, line by line:
//   # comment                 (blank lines end a paragraph)
//   helpfile Title            the title of the whole file (once, first)
//   panel 10001 Title         a new panel: its id (decimal or 0x hex), its title
//   index Keyword             an index entry that leads to the current panel
//   see 11001                 a link from the current panel to another one
//   any other line            text of the current panel's paragraph
// Texts are held in code page 850.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace help {

struct HelpPanel {
    int32_t id = 0;
    std::string title;
    std::vector<std::string> paragraphs;
    std::vector<int32_t> links;
};

struct HelpIndexEntry {
    std::string keyword;
    int32_t panel = 0;
};

struct HelpFile {
    std::string title;
    std::vector<HelpPanel> panels;     // in file order: the contents
    std::vector<HelpIndexEntry> index; // sorted by keyword
};

// Parses the text of a help file; false with the line and reason in `error`
// for a panel id given twice, a link or text outside a panel, a link to a
// panel the file lacks, a character outside code page 850.
bool parseHelpText(std::string_view text, HelpFile& out, std::string* error);
// Reads and parses a file; false when it cannot be read or parsed.
bool readHelpFile(const std::string& path, HelpFile& out, std::string* error);
const HelpPanel* findHelpPanel(const HelpFile& file, int32_t id);

} // namespace help
