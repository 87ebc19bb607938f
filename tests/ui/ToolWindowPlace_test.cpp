// Where the fit window opens: beside the main window, never over the tree it was opened from
// while the screen leaves room.
#include "ui/logic/ToolWindowPlace.h"

#include <gtest/gtest.h>

using namespace ordexa;

TEST(ToolWindowPlace, BesideTheMainWindowElseOverItsViewSide) {
    const QRect tree(0, 60, 300, 700); // the tree's part of a main window at the left
    struct Case {
        const char* name;
        QRect screen, main;
        QSize size;
        QPoint at;
    } cases[] = {
        {"room on the right", QRect(0, 0, 2560, 1440), QRect(0, 0, 1200, 900), {1100, 640}, {1200, 0}},
        {"room on the left only", QRect(0, 0, 2560, 1440), QRect(1400, 30, 1100, 900), {1100, 640}, {300, 30}},
        {"no room beside: over the views", QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 1000), {1100, 640}, {300, 0}},
        {"too wide to spare the tree: at the right edge", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768),
         {1000, 640}, {24, 0}},
        {"low main window: kept on the screen", QRect(0, 0, 1600, 1000), QRect(0, 600, 1600, 400), {1100, 640},
         {300, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolWindowPosition(c.screen, c.main, tree, c.size), c.at);
    }
    EXPECT_EQ(toolWindowSize(QRect(0, 0, 1024, 768), QSize(1280, 700)), QSize(1024, 700));
}
