// Every text identifier and template name that the program's code names must
// exist in the compiled QAVO.LIB. The sources are scanned for StringId
// constants, for literal identifiers passed to the text and message functions
// and for literal names passed to the template functions.
// std::regex trips a false maybe-uninitialized warning of GCC 12.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "framework/resources/reslib.h"

namespace fs = std::filesystem;

namespace {

struct Uses {
    std::set<std::pair<StringId, std::string>> ids; // id, where
    std::set<std::pair<std::string, std::string>> templates;
};

Uses scanSources() {
    const fs::path root = fs::path(QAVO_FIXTURES).parent_path().parent_path();
    static const std::regex idConstant(R"(\bStringId\s+\w+\s*=\s*(0x[0-9A-Fa-f]+))");
    static const std::regex idArgument(
        R"(\b(?:showMessage|showPlainMessage|askMessage|alertMessage|getResString|copyResString|findResString)\s*\(\s*(0x[0-9A-Fa-f]+))");
    static const std::regex idMade(R"(\bmakeStringId\s*\(\s*(0x[0-9A-Fa-f]+|\d+)\s*,\s*(0x[0-9A-Fa-f]+|\d+)\s*\))");
    static const std::regex templateName(R"(\b(?:getResource|releaseResource|openForm)\s*\(\s*"([^"]+)\")");
    static const std::regex templateCopy(R"(\bloadResourceCopy\s*\([^,()]+,\s*"([^"]+)\")");
    Uses uses;
    for (const auto& top : fs::directory_iterator(root)) {
        std::string name = top.path().filename().string();
        if (!top.is_directory() || name == "tests" || name == "build" || name[0] == '.') continue;
        for (const auto& f : fs::recursive_directory_iterator(top.path())) {
            std::string ext = f.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(f.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str(), where = fs::relative(f.path(), root).string();
            auto each = [&](const std::regex& re, auto add) {
                for (std::sregex_iterator m(s.begin(), s.end(), re), end; m != end; ++m) add(*m);
            };
            auto id = [&](const std::smatch& m) { uses.ids.insert({static_cast<StringId>(std::stoul(m[1], nullptr, 0)), where}); };
            each(idConstant, id);
            each(idArgument, id);
            each(idMade, [&](const std::smatch& m) {
                unsigned long group = std::stoul(m[1], nullptr, 0), index = std::stoul(m[2], nullptr, 0);
                uses.ids.insert({static_cast<StringId>((group << 16) | index), where});
            });
            auto tpl = [&](const std::smatch& m) { uses.templates.insert({m[1], where}); };
            each(templateName, tpl);
            each(templateCopy, tpl);
        }
    }
    return uses;
}

} // namespace

TEST(ResourceRegistry, EveryNamedTextAndTemplateIsInTheLibrary) {
    std::string path = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(path.c_str()), 1) << path;
    Uses uses = scanSources();
    // The framework's own messages are named in the code, so the scan must
    // have found them.
    ASSERT_GE(uses.ids.size(), 5u);
    for (const auto& [id, where] : uses.ids) {
        const char* text = findResString(id);
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", id);
        EXPECT_TRUE(text && *text) << "text " << hex << " named in " << where << " is missing from QAVO.LIB";
    }
    for (const auto& [name, where] : uses.templates)
        EXPECT_NE(findResLibEntry(name.c_str()), nullptr)
            << "template " << name << " named in " << where << " is missing from QAVO.LIB";
    closeResLib();
}

TEST(ResourceRegistry, MessageTextsHaveTheirFourFields) {
    std::string path = std::string(QAVO_BINARY_DIR) + "/shell/QAVO.LIB";
    ASSERT_EQ(openResLib(path.c_str()), 1);
    // Texts of group 0x07B4 that are messages rather than labels.
    for (uint16_t index : {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10, 0x11, 0x12, 0x13, 0x14,
                           0x15, 0x16, 0x19, 0x4D, 0x55, 0x57, 0x58}) {
        std::string text = getResString(makeStringId(0x07B4, index));
        std::regex message(R"([0-3]@[^@]*@[^@]+@[0-9]+@)");
        EXPECT_TRUE(std::regex_match(text, message)) << std::hex << index << ": " << text;
    }
    EXPECT_STREQ(getResString(0x07B40000), "3@Out of memory!@OK@0@");
    closeResLib();
}
