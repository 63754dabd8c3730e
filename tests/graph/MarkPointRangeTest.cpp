/*
 * Checks the range offered when marking a point: MakeMarkPointRange builds it from a
 * CMarkPointInput, MarkPointRangeText prints it, and MarkPointValueInRange and
 * MarkPointValueOnRange test a typed value and snap it onto the range. Axis 0 is X and axis 1 is
 * Y. Time X is held in milliseconds but printed and compared in seconds; own data use row numbers,
 * and Chn1VsChn2 prints the X unit. A value counts as inside when it reaches either the exact end
 * or the end as printed after rounding.
 */
#include "graph/MarkPointRange.h"

#include <gtest/gtest.h>

#include <array>

namespace {
// Builds a channel-1 range with Y in V and X in N.
CMarkPointRange Range(EMarkXKind eKind, double dXMin, double dXMax, double dYMin, double dYMax) {
    CMarkPointRange r;
    r.nChannel = 1;
    r.eXKind = eKind;
    r.dXMin = dXMin;
    r.dXMax = dXMax;
    r.dYMin = dYMin;
    r.dYMax = dYMax;
    r.strYUnit = "V";
    r.strXUnit = "N";
    return r;
}
} // namespace

TEST(MarkPointRangeTest, RangeTextsWithAndWithoutTheLeadingBlank) {
    struct Case {
        CMarkPointRange range;
        int nAxis;
        const char* szOpening; // when the dialog opens
    };
    // Decimals follow the range. Y from -9.5 to 9.9 gets four, while -10 to 5 and 0 to 10 get
    // three. Time X from 0 to 10000 ms prints as 0.00 to 10.00 s. Chn1VsChn2 X gets one decimal,
    // so -2.24 shows as -2.2. Own data print whole rows with no unit.
    const Case kCases[] = {
        {Range(EMarkXKind::Time, 0, 10000, -9.5, 9.9), 1, " Range: -9.5000  to  9.9000  V"},
        {Range(EMarkXKind::Time, 0, 10000, -10, 5), 1, " Range: -10.000  to  5.000  V"},
        {Range(EMarkXKind::Time, 0, 10000, 0, 10), 1, " Range: 0.000  to  10.000  V"},
        {Range(EMarkXKind::Time, 0, 10000, -1, 1), 0, " Range: 0.00  to  10.00  s"},
        {Range(EMarkXKind::Chn1VsChn2, -2.24, 40, -1, 1), 0, " Range: -2.2  to  40.0  N"},
        // Own data: the table's rows.
        {Range(EMarkXKind::OwnData, 1, 3, -1, 1), 0, " Range: 1  to  3"},
    };
    for (const Case& k : kCases) {
        EXPECT_EQ(MarkPointRangeText(k.range, k.nAxis, true), QString::fromLatin1(k.szOpening));
        // Without the opening flag, the text is the same minus its leading blank.
        EXPECT_EQ(MarkPointRangeText(k.range, k.nAxis, false), QString::fromLatin1(k.szOpening + 1));
    }
}

TEST(MarkPointRangeTest, BothEndsAreIncluded) {
    struct Case {
        CMarkPointRange range;
        int nAxis;
        double dValue;
        bool bIn;
    };
    // Time X from 0 to 3499 ms prints as 3.50 s, so 3.5 is inside but 3.501 is not. Y from 4.29093
    // to 7.32938 prints as 4.2909 to 7.3294, so both printed ends are inside, while 7.32941 is
    // beyond both the printed and the exact end.
    const Case kCases[] = {
        {Range(EMarkXKind::Time, 0, 10000, -1, 1), 0, 10.0, true},
        {Range(EMarkXKind::Time, 0, 10000, -1, 1), 0, 10.001, false},
        {Range(EMarkXKind::Time, 0, 10000, -1, 1), 0, 0.0, true},
        {Range(EMarkXKind::Time, 0, 10000, -1, 1), 0, -0.001, false},
        {Range(EMarkXKind::Time, 0, 10000, -9.5, 9.9), 1, -9.5, true},
        {Range(EMarkXKind::Time, 0, 10000, -9.5, 9.9), 1, 9.91, false},
        {Range(EMarkXKind::Chn1VsChn2, -2, 40, -1, 1), 0, 40.0, true},
        {Range(EMarkXKind::Chn1VsChn2, -2, 40, -1, 1), 0, 40.5, false},
        // Ends as shown (rounded) and exact ends beyond them are both inside.
        {Range(EMarkXKind::Chn1VsChn2, -2.24, 40, -1, 1), 0, -2.24, true},
        {Range(EMarkXKind::Chn1VsChn2, -2.24, 40, -1, 1), 0, -2.2, true},
        {Range(EMarkXKind::Chn1VsChn2, -2.24, 40, -1, 1), 0, -2.25, false},
        {Range(EMarkXKind::Time, 0, 3499, -1, 1), 0, 3.5, true},
        {Range(EMarkXKind::Time, 0, 3499, -1, 1), 0, 3.501, false},
        {Range(EMarkXKind::Time, 0, 10000, 4.29093, 7.32938), 1, 7.3294, true},
        {Range(EMarkXKind::Time, 0, 10000, 4.29093, 7.32938), 1, 4.2909, true},
        {Range(EMarkXKind::Time, 0, 10000, 4.29093, 7.32938), 1, 7.32941, false},
        {Range(EMarkXKind::OwnData, 1, 3, -1, 1), 0, 3.0, true},
        {Range(EMarkXKind::OwnData, 1, 3, -1, 1), 0, 0.0, false},
        {Range(EMarkXKind::OwnData, 1, 3, -1, 1), 0, 4.0, false},
    };
    for (const Case& k : kCases)
        EXPECT_EQ(MarkPointValueInRange(k.range, k.nAxis, k.dValue), k.bIn) << k.dValue;
}

TEST(MarkPointRangeTest, BuiltFromTheTraceOnScreenOrRefusedWithoutOne) {
    // y pixel 550 is 0 V, 0.01 V per pixel upwards.
    const std::array<int, 6> anY{300, 500, 450, 250, 0, 0};
    CMarkPointInput in;
    in.nChannel = 2;
    in.dXMin = 0;
    in.dXMax = 10000;
    in.nSampleCount = 100;
    in.strYUnit = "V";
    in.pnTraceY = anY.data();
    in.nTraceSize = anY.size();
    in.nTraceCount = 4; // the last two are not drawn
    in.fnPixelToValue = [](int y) { return (550 - y) * 0.01; };
    // The first four pixels map to 2.5, 0.5, 1.0 and 3.0 V, giving Y 0.5 to 3.0. The zeros beyond
    // nTraceCount would give 5.5, so they must be ignored.
    std::optional<CMarkPointRange> r = MakeMarkPointRange(in);
    ASSERT_TRUE(r);
    // Channel index 2 yields channel number 3 in the range.
    EXPECT_EQ(r->nChannel, 3);
    EXPECT_DOUBLE_EQ(r->dYMin, 0.5);
    EXPECT_DOUBLE_EQ(r->dYMax, 3.0);
    EXPECT_EQ(r->eXKind, EMarkXKind::Time);

    // Own data: three rows are samples 1 to 3.
    in.bOwnData = true;
    in.nSampleCount = 4;
    in.dXMin = 1;
    in.dXMax = 5;
    r = MakeMarkPointRange(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->eXKind, EMarkXKind::OwnData);
    EXPECT_EQ(r->dXMin, 1.0);
    // With four samples and an axis from 1 to 5, own data offer rows 1 to 3.
    EXPECT_EQ(r->dXMax, 3.0);

    // Not laid out yet: the axis range.
    in.nTraceCount = 0;
    in.dAxisYMin = -2;
    in.dAxisYMax = 4;
    r = MakeMarkPointRange(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dYMin, -2.0);
    EXPECT_EQ(r->dYMax, 4.0);

    // No sample, or Chn1-vs-Chn2 without points: nothing to mark.
    in.nSampleCount = 0;
    // No range without a sample. XY mode without drawn points is refused too, but accepted as
    // Chn1VsChn2 once four points are drawn.
    EXPECT_FALSE(MakeMarkPointRange(in));
    in.nSampleCount = 100;
    in.bXYMode = true;
    EXPECT_FALSE(MakeMarkPointRange(in));
    in.nTraceCount = 4;
    r = MakeMarkPointRange(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->eXKind, EMarkXKind::Chn1VsChn2);
}

// Time mode offers X only as far as samples were captured; own data offer Y
// as the rows' own values, not as the pixels drawn for them.
TEST(MarkPointRangeTest, XEndsAtTheLastCapturedSampleAndOwnDataYIsTheRowsRange) {
    const std::array<int, 4> anY{100, 500, 450, 250};
    CMarkPointInput in;
    in.nChannel = 0;
    in.pnTraceY = anY.data();
    in.nTraceSize = anY.size();
    in.nTraceCount = 4;
    in.fnPixelToValue = [](int y) { return (550 - y) * 0.01; };
    in.dSampleRate = 1000.0;
    // At 1000 samples per second, 3500 samples put the last one at 3499 ms.
    in.nSampleCount = 3500; // stopped at 3.5 s
    struct Case {
        double dXMin, dXMax; // the channel's X range (ms)
        double dOfferedMin, dOfferedMax;
    };
    // The offered X is the axis window clipped to 0 to 3499, and a window wholly beyond the
    // samples offers all of them.
    const Case kCases[] = {
        {0, 60000, 0, 3499},      // a 60 s axis
        {1000, 2000, 1000, 2000}, // zoomed inside the samples
        {2000, 8000, 2000, 3499}, // zoomed across the last sample
        {5000, 6000, 0, 3499},    // a window past the samples offers them all
    };
    for (const Case& k : kCases) {
        in.dXMin = k.dXMin;
        in.dXMax = k.dXMax;
        const std::optional<CMarkPointRange> r = MakeMarkPointRange(in);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->dXMin, k.dOfferedMin) << k.dXMax;
        EXPECT_DOUBLE_EQ(r->dXMax, k.dOfferedMax) << k.dXMax;
    }
    in.dXMin = 0;
    in.dXMax = 60000;
    std::optional<CMarkPointRange> r = MakeMarkPointRange(in);
    // 3499 ms prints as 3.50 s, so 60 s is outside and 3.5 is inside; snapping 3.5 onto the range
    // yields the exact end 3.499.
    EXPECT_EQ(MarkPointRangeText(*r, 0, true), " Range: 0.00  to  3.50  s");
    EXPECT_FALSE(MarkPointValueInRange(*r, 0, 60.0));
    EXPECT_TRUE(MarkPointValueInRange(*r, 0, 3.5));
    EXPECT_DOUBLE_EQ(MarkPointValueOnRange(*r, 0, 3.5), 3.499);

    // Own data: the rows' lowest and highest value.
    in.bOwnData = true;
    in.nSampleCount = 5;
    // Own-data Y comes from these row values rather than the pixels, printed as 4.2909 to 7.3294
    // with an empty unit, and 7.3294 snaps to 7.32938. With five samples, X offers rows 1 to 4.
    in.oOwnDataY = std::pair{4.29087, 7.32938};
    r = MakeMarkPointRange(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(MarkPointRangeText(*r, 1, true), " Range: 4.2909  to  7.3294  ");
    EXPECT_TRUE(MarkPointValueInRange(*r, 1, 7.3294));
    EXPECT_FALSE(MarkPointValueInRange(*r, 1, 8.0));
    EXPECT_DOUBLE_EQ(MarkPointValueOnRange(*r, 1, 7.3294), 7.32938);
    EXPECT_EQ(MarkPointRangeText(*r, 0, true), " Range: 1  to  4");
}
