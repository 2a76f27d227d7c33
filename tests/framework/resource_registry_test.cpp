// Every text identifier and template name that the program's code names must
// exist in the compiled QAVO.LIB. The code names texts through the header that
// the resource compiler writes from resources/ (ids::<group>::<text>); the
// sources are scanned for those names, for identifiers made from a group and
// an index, and for literal names passed to the template functions. No module
// declares an identifier of its own or passes a bare number to the text and
// message functions.
// std::regex trips a false maybe-uninitialized warning of GCC 12.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

#include <gtest/gtest.h>

#include "framework/resources/reslib.h"
#include "resources/stringids.h"

namespace fs = std::filesystem;

namespace {

const std::regex& ownIdDeclaration() {
    static const std::regex re(R"(\bStringId\s+\w+\s*(?:\[\s*\d*\s*\])?\s*=\s*\{?\s*0x[0-9A-Fa-f]+)");
    return re;
}

const std::regex& literalIdArgument() {
    static const std::regex re(
        R"(\b(?:showMessage|showPlainMessage|askMessage|alertMessage|getResString|copyResString|findResString)\s*\(\s*(0x[0-9A-Fa-f]+))");
    return re;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's sources (not the tests) with their path from the root.
std::vector<std::pair<std::string, std::string>> programSources() {
    const fs::path root = fs::path(QAVO_FIXTURES).parent_path().parent_path();
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& top : fs::directory_iterator(root)) {
        std::string name = top.path().filename().string();
        if (!top.is_directory() || name == "tests" || name == "build" || name[0] == '.') continue;
        for (const auto& f : fs::recursive_directory_iterator(top.path())) {
            std::string ext = f.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                out.push_back({fs::relative(f.path(), root).string(), readFile(f.path())});
        }
    }
    return out;
}

// The generated header's constants: "group::text" -> identifier.
std::map<std::string, StringId> generatedIds() {
    std::string text = readFile(fs::path(QAVO_BINARY_DIR) / "include" / "resource_ids" / "resources" / "stringids.h");
    static const std::regex group(R"(^namespace (\w+) \{$)");
    static const std::regex constant(R"(^inline constexpr StringId (\w+) = (0x[0-9A-F]{8});$)");
    std::map<std::string, StringId> ids;
    std::istringstream lines(text);
    std::string line, current;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, group))
            current = m[1];
        else if (std::regex_match(line, m, constant))
            ids[current + "::" + m[1].str()] = static_cast<StringId>(std::stoul(m[2], nullptr, 0));
    }
    return ids;
}

// Calls `add` with each match of `re` that starts where one of `keywords`
// stands in `s`. Every pattern here begins with one of a few names, and
// running the patterns only there, rather than over every source whole, takes
// the scan from most of a minute to a second in the checked build.
template <class Add>
void eachMatchAt(const std::string& s, std::initializer_list<std::string_view> keywords, const std::regex& re,
                 Add add) {
    for (std::string_view key : keywords)
        for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1)) {
            const auto first = s.begin() + static_cast<std::ptrdiff_t>(at);
            const auto last = s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), at + 512));
            auto flags = std::regex_constants::match_continuous;
            if (at > 0) flags |= std::regex_constants::match_prev_avail;
            std::smatch m;
            if (std::regex_search(first, last, m, re, flags)) add(m);
        }
}

// The functions that take a text identifier.
#define QAVO_TEXT_FUNCTIONS                                                                                            \
    {                                                                                                                  \
        "showMessage", "showPlainMessage", "askMessage", "alertMessage", "getResString", "copyResString",              \
            "findResString"                                                                                            \
    }

// Places in a source that name a text by a number of their own.
std::vector<std::string> ownIds(const std::string& s) {
    std::vector<std::string> found;
    const auto add = [&](const std::smatch& m) { found.push_back(m.str()); };
    eachMatchAt(s, {"StringId"}, ownIdDeclaration(), add);
    eachMatchAt(s, QAVO_TEXT_FUNCTIONS, literalIdArgument(), add);
    return found;
}

std::string hexId(StringId id) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", id);
    return hex;
}

} // namespace

TEST(ResourceRegistry, EveryNamedTextAndTemplateIsInTheLibrary) {
    std::string path = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(path.c_str()), 1) << path;
    std::map<std::string, StringId> declared = generatedIds();
    // The header is the compiler's, from the same sources as the library.
    ASSERT_EQ(declared.at("framework::outOfMemory"), ids::framework::outOfMemory);
    for (const auto& [name, id] : declared) {
        const char* text = findResString(id);
        EXPECT_TRUE(text && *text) << "text ids::" << name << " (" << hexId(id) << ") is missing from QAVO.LIB";
    }

    static const std::regex named(R"(\bids::(\w+::\w+))");
    static const std::regex made(R"(\bmakeStringId\s*\(\s*(0x[0-9A-Fa-f]+|\d+)\s*,\s*(0x[0-9A-Fa-f]+|\d+)\s*\))");
    static const std::regex templateName(R"(\b(?:getResource|releaseResource|openForm)\s*\(\s*"([^"]+)\")");
    static const std::regex templateCopy(R"(\bloadResourceCopy\s*\([^,()]+,\s*"([^"]+)\")");
    std::set<std::pair<std::string, std::string>> names, templates; // what, where
    std::set<std::pair<StringId, std::string>> numbers;
    for (const auto& source : programSources()) {
        const auto& where = source.first;
        const auto& s = source.second;
        eachMatchAt(s, {"ids::"}, named, [&](const std::smatch& m) { names.insert({m[1], where}); });
        eachMatchAt(s, QAVO_TEXT_FUNCTIONS, literalIdArgument(), [&](const std::smatch& m) {
            numbers.insert({static_cast<StringId>(std::stoul(m[1], nullptr, 0)), where});
        });
        eachMatchAt(s, {"makeStringId"}, made, [&](const std::smatch& m) {
            unsigned long group = std::stoul(m[1], nullptr, 0), index = std::stoul(m[2], nullptr, 0);
            numbers.insert({static_cast<StringId>((group << 16) | index), where});
        });
        auto tpl = [&](const std::smatch& m) { templates.insert({m[1], where}); };
        eachMatchAt(s, {"getResource", "releaseResource", "openForm"}, templateName, tpl);
        eachMatchAt(s, {"loadResourceCopy"}, templateCopy, tpl);
    }
    // The framework's own messages are named in the code, so the scan must
    // have found them.
    ASSERT_GE(names.size(), 5u);
    for (const auto& [name, where] : names)
        EXPECT_TRUE(declared.count(name))
            << "text ids::" << name << " named in " << where << " has no text in resources/";
    for (const auto& [id, where] : numbers) {
        const char* text = findResString(id);
        EXPECT_TRUE(text && *text) << "text " << hexId(id) << " named in " << where << " is missing from QAVO.LIB";
    }
    for (const auto& [name, where] : templates)
        EXPECT_NE(findResLibEntry(name.c_str()), nullptr)
            << "template " << name << " named in " << where << " is missing from QAVO.LIB";
    closeResLib();
}

TEST(ResourceRegistry, NoModuleDeclaresATextIdentifierOfItsOwn) {
    // The scan finds what it looks for, and nothing in the forms the code uses.
    struct Case {
        const char* source;
        size_t found;
    } cases[] = {
        {"constexpr StringId kOutOfMemory = 0x07B40000;", 1},
        {"inline constexpr StringId names[2] = {0x07B4004F, 0x07B40050};", 1},
        {"    alertMessage(0x07B40000);", 1},
        {"showMessage( 0x04D2009D, 0, text);", 1},
        {"alertMessage(ids::framework::outOfMemory);", 0},
        {"StringId nameId = 0;", 0},
        {"const StringId menuText = step->menuText;", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ownIds(c.source).size(), c.found) << c.source;

    for (const auto& [where, s] : programSources())
        for (const std::string& place : ownIds(s))
            ADD_FAILURE() << where << ": " << place << " (name the text in resources/ and use ids::<group>::<text>)";
}

TEST(ResourceRegistry, MessageTextsHaveTheirFourFields) {
    std::string path = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(path.c_str()), 1);
    // Texts of group 0x07B4 that are messages rather than labels.
    for (uint16_t index : {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10, 0x11,
                           0x12, 0x13, 0x14, 0x15, 0x16, 0x19, 0x4D, 0x55, 0x57, 0x58}) {
        std::string text = getResString(makeStringId(0x07B4, index));
        std::regex message(R"([0-3]@[^@]*@[^@]+@[0-9]+@)");
        EXPECT_TRUE(std::regex_match(text, message)) << std::hex << index << ": " << text;
    }
    EXPECT_STREQ(getResString(ids::framework::outOfMemory), "3@Out of memory!@OK@0@");
    closeResLib();
}

namespace leftover_words_test {
namespace {

// Words of the program's first language and misspellings that once stood in
// its texts. The program speaks English only; none of them is an English
// word.
constexpr std::string_view kLeftoverWords[] = {
    "Iterationen", "Makro",       "independant",
    "Znr",         "Spnr",        "Gibts",
    "Fehler",      "Logarithmus", "Wurzel",
    "durch",       "ganzzahlig",  "eines",
    "einer",       "nicht",       "oder",
    "und",         "Funktion",    "falsch",
    "Datei",       "Werte",       "Kurve",
    "Punkte",      "Speicher",    "Anzahl",
    "Zeile",       "Spalte",      "Achse",
    "Bereich",     "Fenster",     "Abbruch",
    "Ergebnis",    "Berechnung",  "gefunden",
    "Schleife",    "Stichprobe",  "Vergleich",
    "Mittelwert",  "Varianz",     "Irrtumswahrscheinlichkeit",
    "Auswahl",     "Diagramm",    "Drucker",
    "Seite",       "Tabelle",     "Grafik",
    "Schrift",     "Farbe",       "Abweichung",
    "Zoll",
};

// The leftover words among the words of `text` (letters, digits and the
// bytes of UTF-8 sequences; the mnemonic mark '[' of a form's item stands
// inside a word), each with its line; of a C++ source (`literalsOnly`) only
// those inside string literals, not in code, comments or character
// literals. One pass without copies: the program's sources are scanned whole.
std::vector<std::string> leftoverWordsIn(std::string_view text, bool literalsOnly = false) {
    std::vector<std::string> found;
    enum { code, literal, character, lineComment, blockComment } state = literalsOnly ? code : literal;
    int line = 1;
    size_t start = std::string_view::npos;
    std::string word;
    const auto endWord = [&](size_t end) {
        if (start == std::string_view::npos) return;
        const std::string_view raw = text.substr(start, end - start);
        start = std::string_view::npos;
        if (raw.size() < 3 || raw.size() > 25) return;
        word.clear();
        for (char ch : raw)
            if (ch != '[') word += ch;
        for (std::string_view w : kLeftoverWords)
            if (word == w) found.push_back("line " + std::to_string(line) + ": " + word);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const auto byte = static_cast<unsigned char>(ch);
        const bool inWord = std::isalnum(byte) || byte >= 0x80 || ch == '[';
        if (state == literal && inWord) {
            if (start == std::string_view::npos) start = i;
            continue;
        }
        endWord(i);
        if (ch == '\n') {
            ++line;
            if (state == lineComment) state = code;
            continue;
        }
        if (!literalsOnly) continue;
        switch (state) {
            case code:
                if (ch == '"')
                    state = literal;
                else if (ch == '\'')
                    state = character;
                else if (ch == '/' && next == '/')
                    state = lineComment;
                else if (ch == '/' && next == '*')
                    state = blockComment;
                break;
            case literal:
                if (ch == '\\')
                    ++i;
                else if (ch == '"')
                    state = code;
                break;
            case character:
                if (ch == '\\')
                    ++i;
                else if (ch == '\'')
                    state = code;
                break;
            case lineComment: break;
            case blockComment:
                if (ch == '*' && next == '/') state = code, ++i;
                break;
        }
    }
    endWord(text.size());
    return found;
}

} // namespace

TEST(ResourceRegistry, EveryShippedTextIsInEnglish) {
    // The scan finds a word put back, in a resource line and in a literal,
    // and passes over comments and words that only contain one.
    EXPECT_EQ(leftoverWordsIn("0x0001 x \"Iterationen: %d\"\n"), std::vector<std::string>{"line 1: Iterationen"});
    EXPECT_EQ(leftoverWordsIn("// Fehler\nint a;\nf(\"REXX Makro:\");\n", true),
              std::vector<std::string>{"line 3: Makro"});
    EXPECT_TRUE(leftoverWordsIn("f(\"Undo\", 'd', \"founder\"); /* und */ und", true).empty());
    EXPECT_TRUE(leftoverWordsIn("text=\"End ro[und\"").empty());

    const fs::path root = fs::path(QAVO_FIXTURES).parent_path().parent_path();
    size_t files = 0;
    for (const auto& f : fs::recursive_directory_iterator(root / "resources")) {
        const std::string ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".txt" && ext != ".TXT" && ext != ".INI" && ext != ".md")) continue;
        ++files;
        for (const std::string& place : leftoverWordsIn(readFile(f.path())))
            ADD_FAILURE() << fs::relative(f.path(), root).string() << ", " << place;
    }
    EXPECT_GT(files, 8u) << "the string files are found";
    for (const auto& [where, s] : programSources())
        for (const std::string& place : leftoverWordsIn(s, true)) ADD_FAILURE() << where << ", " << place;
}

} // namespace leftover_words_test
