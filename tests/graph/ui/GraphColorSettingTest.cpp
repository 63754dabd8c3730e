/*
 * Tests the colour setting dialog. It starts from its own colours, takes a set through SetColorSet
 * and gives it back through ColorSet. Colours are picked through the replaceable m_fnPickColor,
 * where an empty result keeps the old colour. Default resets to CGraphColorSet{} with the first
 * width, and RunGraphColorSetting writes the set back only when the dialog is accepted.
 */
#include "graph/ui/GraphColorSetting.h"
#include "graph/Color.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Every field differs from the dialog's defaults, and width 3 is in the middle of the combo.
CGraphColorSet SampleSet() {
    CGraphColorSet set;
    set.m_clrChannel = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    set.m_clrGrid = 0x808080;
    set.m_nLineWidth = 3;
    set.m_clrBackground = 0x000000;
    return set;
}

} // namespace

TEST(GraphColorSetting, StartsWithItsOwnColoursAndTakesTheView) {
    GraphColorSetting dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("COLOR SETTING"));
    EXPECT_EQ(dlg.m_clrCh[0], 0x0000FAu);
    EXPECT_EQ(dlg.m_clrCh[3], 0xFA0000u);
    ASSERT_EQ(dlg.WidthCombo()->count(), 5);
    EXPECT_EQ(dlg.WidthCombo()->itemText(4), QStringLiteral("Width:5"));
    dlg.SetColorSet(SampleSet());
    // The combo lists widths 1 .. 5, so width 3 sits at index 2.
    EXPECT_EQ(dlg.WidthCombo()->currentIndex(), 2);
    EXPECT_EQ(dlg.ColorSet(), SampleSet());
}

TEST(GraphColorSetting, ChangeDefaultAndWidth) {
    GraphColorSetting dlg;
    dlg.SetColorSet(SampleSet());
    QColor asked;
    dlg.m_fnPickColor = [&](const QColor& initial, QWidget*) -> std::optional<QColor> {
        asked = initial;
        // QColor(1, 2, 3) is stored as 0x030201: in a COLORREF, red is the low byte.
        return QColor(1, 2, 3);
    };
    dlg.ChangeButton(4)->click(); // GRID
    EXPECT_EQ(asked, ColorRefToQColor(0x808080));
    EXPECT_EQ(dlg.m_clrGrid, 0x030201u);
    // A cancelled colour dialog keeps the colour.
    dlg.m_fnPickColor = [](const QColor&, QWidget*) -> std::optional<QColor> { return std::nullopt; };
    dlg.ChangeButton(0)->click();
    EXPECT_EQ(dlg.m_clrCh[0], 0x0000FFu);
    // Index 4 is width 5.
    dlg.OnWidthChanged(4);
    EXPECT_EQ(dlg.m_nLineWidth, 5);
    dlg.DefaultButton()->click();
    EXPECT_EQ(dlg.ColorSet(), CGraphColorSet{});
    EXPECT_EQ(dlg.WidthCombo()->currentIndex(), 0);
}

TEST(GraphColorSetting, PreviewPaintsEachColour) {
    GraphColorSetting dlg;
    dlg.SetColorSet(SampleSet());
    // Each checked point lies in one colour's row of the preview.
    const QImage img = dlg.grab().toImage();
    EXPECT_EQ(QColorToColorRef(img.pixelColor(150, 40)), 0x0000FFu);  // CH 1
    EXPECT_EQ(QColorToColorRef(img.pixelColor(150, 160)), 0x00FFFFu); // CH 4
    EXPECT_EQ(QColorToColorRef(img.pixelColor(150, 200)), 0x808080u); // GRID
    EXPECT_EQ(QColorToColorRef(img.pixelColor(150, 245)), 0x000000u); // BACKGROUND
}

TEST(GraphColorSetting, CancelChangesNothing) {
    CGraphColorSet set = SampleSet();
    // The zero timer finds the dialog among the top-level windows once the modal run is under way.
    // Default then reject must leave the set unchanged; Default then accept must hand back the
    // defaults.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<GraphColorSetting*>(w)) {
                dlg->OnDefault();
                dlg->reject();
            }
    });
    EXPECT_FALSE(RunGraphColorSetting(nullptr, set));
    EXPECT_EQ(set, SampleSet());
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<GraphColorSetting*>(w)) {
                dlg->OnDefault();
                dlg->accept();
            }
    });
    EXPECT_TRUE(RunGraphColorSetting(nullptr, set));
    EXPECT_EQ(set, CGraphColorSet{});
}
