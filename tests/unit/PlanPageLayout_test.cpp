// The floor plan page's frame, its plan view and where a menu press lands in the view.
#include "views/PlanPageLayout.h"

#include <gtest/gtest.h>

using namespace vth;
using namespace vth::PlaneGraph;

TEST(PlanPageLayout, FrameAndViewForSeveralClientSizes) {
    struct Case {
        int w, h;
        PixelRect frame;
    };
    const Case cases[] = {
        {1000, 600, {10, 18, 985, 588}},
        {1080, 918, {10, 27, 1063, 899}},  // 10.8, 27.54, 1063.8, 899.64 truncated
        {99, 33, {0, 0, 97, 32}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PixelRect f = PlanFrameRect(c.w, c.h);
        EXPECT_EQ(f, c.frame) << c.w << "x" << c.h;
        const PixelRect v = PlanViewRect(f);
        EXPECT_EQ(v, (PixelRect{c.frame.left + 2, c.frame.top + 2, c.frame.right - 2,
                                c.frame.bottom - 2}))
            << c.w << "x" << c.h;
    }
}

TEST(PlanPageLayout, MenuPressesLandInViewCoordinates) {
    const PixelRect frame{10, 18, 985, 588};
    struct Case {
        int pageX, pageY;
        ViewPoint view;
        bool placeable;
    };
    const Case cases[] = {
        {212, 170, {200, 150}, true},
        {12, 20, {0, 0}, false},   // the view's top-left corner
        {13, 20, {1, 0}, false},   // its top edge
        {12, 100, {0, 80}, false}, // its left edge
        {13, 21, {1, 1}, true},
        {5, 5, {-7, -15}, false},  // on the page outside the view
    };
    for (const Case& c : cases) {
        const ViewPoint p = MenuPointInView(c.pageX, c.pageY, frame);
        EXPECT_EQ(p, c.view) << c.pageX << "," << c.pageY;
        EXPECT_EQ(CanPlaceAt(p), c.placeable) << c.pageX << "," << c.pageY;
    }
}
