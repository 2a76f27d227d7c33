#include "desktop/desktoprequest.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopRequest, TextsNameTheirActions) {
    struct Case {
        const char* text;
        bool table;
        DesktopAction action;
        const char* file;
    };
    const Case cases[] = {
        {"/home/u/a.qgf", false, DesktopAction::openGraph, "/home/u/a.qgf"},
        {"-r/home/u/a.qgf", false, DesktopAction::recalculate, "/home/u/a.qgf"},
        {"-p/home/u/a>b.qgf", false, DesktopAction::print, "/home/u/a>b.qgf"},
        {"-x", false, DesktopAction::none, ""},
        {"-r", false, DesktopAction::none, ""},
        {"", false, DesktopAction::none, ""},
        {"/home/u/t.qtf", true, DesktopAction::openTable, "/home/u/t.qtf"},
        {"-", true, DesktopAction::openTable, "-"},
        {"-r/home/u/t.qtf", true, DesktopAction::none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DesktopRequest r = parseRequestText(c.text, c.table);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.file, c.file);
        if (c.action != DesktopAction::none) EXPECT_EQ(makeRequestText(r), c.text);
    }
}

TEST(DesktopRequest, APathLongerThanTheRequestTextDoesNotFit) {
    DesktopRequest r{DesktopAction::print, "/" + std::string(kMaxRequestText - 4, 'a'), "", false};
    EXPECT_TRUE(fitsRequestText(r)); // "-p", the path and the NUL: 4096 bytes
    r.file += 'a';
    EXPECT_FALSE(fitsRequestText(r));
    r.action = DesktopAction::openGraph; // no prefix: two bytes more room
    EXPECT_TRUE(fitsRequestText(r));
    r.printer.assign(kMaxRequestText, 'q');
    EXPECT_FALSE(fitsRequestText(r));
}

} // namespace
