// The annotation and Mark a Point dialogs with real clicks and keys.
#include "graph/ui/AnnoteDlg.h"
#include "graph/ui/MarkEnterPt.h"

#include "DialogEvents.h"
#include "platform/Notifier.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
/// Runs fnRun while a zero timer drives the modal dialog of class T.
template <class T>
void WithDialog(const std::function<void(T*)>& fnDrive, const std::function<void()>& fnRun) {
    // The guard is the timer's context: if fnRun returns before the timer fires, the guard's
    // destruction drops the lambda.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        // ASSERT_NE returns only from this lambda, not from the test.
        auto* pDlg = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        fnDrive(pDlg);
    });
    // fnRun opens the dialog modally, and the zero timer fires inside its event loop.
    fnRun();
}

// Each character goes in as a key event, so the edit's own key handling takes the text rather than
// setText.
void Type(QWidget* pEdit, const QString& strText) {
    for (QChar c : strText)
        DialogEvents::Key(pEdit, c.unicode(), QString(c));
}
} // namespace

TEST(AnnoteDlgTest, DeleteIsOfferedOnlyWhenEditingAndAsksFirst) {
    struct Case {
        bool bEdit;
        bool bClickDelete;
        ENotifyAnswer eAnswer; // to "Delete annotation?"
        bool bResult, bDelete, bDeleteEnabled;
    };
    // Adding (bEdit false) leaves Delete disabled. While editing, Delete then Yes closes the
    // dialog with the delete flag set. Delete then No leaves the dialog open, and OK then closes
    // it without deleting. Run returns true in all three cases.
    const Case kCases[] = {
        {false, false, ENotifyAnswer::No, true, false, false},
        {true, true, ENotifyAnswer::Yes, true, true, true},
        {true, true, ENotifyAnswer::No, true, false, true}, // No: still open, then OK
    };
    for (const Case& k : kCases) {
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        // The queued answer goes to the "Delete annotation?" question; the case that never clicks
        // Delete leaves it unused.
        notifier.QueueAnswer(k.eAnswer);
        QString strText = "old";
        bool bDelete = false, bEnabled = false, bStillOpen = false;
        QString strShown;
        WithDialog<CAnnoteDlg>(
            [&](CAnnoteDlg* pDlg) {
                EXPECT_EQ(pDlg->windowTitle(), "Add/Edit Annotation");
                // The text is read before it is changed, to check that Run fills the edit from
                // strText.
                strShown = pDlg->TextEdit()->text();
                bEnabled = pDlg->DeleteButton()->isEnabled();
                pDlg->TextEdit()->setText("new text");
                if (k.bClickDelete) {
                    DialogEvents::Click(pDlg->DeleteButton());
                    bStillOpen = pDlg->isVisible();
                    // After Yes the dialog has already closed, so there is nothing left to click.
                    if (!bStillOpen) return;
                    // After No, the delete flag must still be false while the dialog stays open.
                    EXPECT_FALSE(pDlg->m_bDelete);
                }
                DialogEvents::Click(pDlg->OkButton());
            },
            [&] { EXPECT_EQ(CAnnoteDlg::Run(nullptr, strText, k.bEdit, &bDelete), k.bResult); });
        EXPECT_EQ(strShown, "old");
        EXPECT_EQ(bEnabled, k.bDeleteEnabled);
        EXPECT_EQ(bDelete, k.bDelete);
        // The text typed before Delete is handed back even when the annotation is deleted.
        EXPECT_EQ(strText, "new text");
        if (k.bClickDelete) {
            EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Delete annotation?"});
            EXPECT_EQ(bStillOpen, k.eAnswer == ENotifyAnswer::No);
        }
    }
}

TEST(AnnoteDlgTest, CancelKeepsTheText) {
    QString strText = "keep";
    bool bDelete = true;
    WithDialog<CAnnoteDlg>(
        [](CAnnoteDlg* pDlg) {
            pDlg->TextEdit()->setText("changed");
            DialogEvents::Click(pDlg->CancelButton());
        },
        [&] { EXPECT_FALSE(CAnnoteDlg::Run(nullptr, strText, true, &bDelete)); });
    // Cancel makes Run return false, leaves strText as it was, and clears bDelete even though it
    // came in true.
    EXPECT_EQ(strText, "keep");
    EXPECT_FALSE(bDelete);
}

// X runs 0 .. 10000 and is shown as 0.00 to 10.00 s; Y runs -9.5 .. 9.9 V.
TEST(MarkEnterPtTest, ShowsTheRangeAndRefusesAValueOutsideIt) {
    CMarkPointRange range;
    range.nChannel = 2;
    range.dXMin = 0;
    range.dXMax = 10000;
    range.dYMin = -9.5;
    range.dYMax = 9.9;
    range.strYUnit = "V";
    struct Case {
        int nAxisClicked; // -1: leave the axis as given (X)
        QString strTyped;
        const char* szMessage; // nullptr: accepted
        const char* szRange;
    };
    // "10" and "9.9" are the upper ends and are accepted. "10.001" and "-9.6" lie just outside and
    // are refused. "abc" is not a number. The range text shown on opening starts with a space; the
    // text set by clicking an axis does not.
    const Case kCases[] = {
        {-1, "10", nullptr, " Range: 0.00  to  10.00  s"},
        {-1, "10.001", "Input Value is Out of Range!", " Range: 0.00  to  10.00  s"},
        {1, "9.9", nullptr, "Range: -9.5000  to  9.9000  V"},
        {1, "-9.6", "Input Value is Out of Range!", "Range: -9.5000  to  9.9000  V"},
        {0, "abc", "Please enter a number.", "Range: 0.00  to  10.00  s"},
    };
    for (const Case& k : kCases) {
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        double dValue = 0.0;
        // The axis starts at 0 (X), matching the cases that leave the axis as given.
        int nAxis = 0;
        QString strRange, strChannel, strSelected;
        bool bStillOpen = false;
        WithDialog<CMarkEnterPt>(
            [&](CMarkEnterPt* pDlg) {
                EXPECT_EQ(pDlg->windowTitle(), "Mark A Point");
                strChannel = pDlg->ChannelEdit()->text();
                if (k.nAxisClicked == 0) DialogEvents::Click(pDlg->AxisX());
                if (k.nAxisClicked == 1) DialogEvents::Click(pDlg->AxisY());
                strRange = pDlg->RangeText()->text();
                // Clearing first makes the typed text the whole value.
                pDlg->ValueEdit()->clear();
                Type(pDlg->ValueEdit(), k.strTyped);
                DialogEvents::Click(pDlg->DoneButton());
                // A refused value leaves the dialog open, so it is cancelled afterwards to let Run
                // return.
                bStillOpen = pDlg->isVisible();
                strSelected = pDlg->ValueEdit()->selectedText();
                if (bStillOpen) DialogEvents::Click(pDlg->CancelButton());
            },
            [&] { EXPECT_EQ(CMarkEnterPt::Run(nullptr, range, dValue, nAxis), k.szMessage == nullptr); });
        SCOPED_TRACE(k.strTyped.toStdString());
        EXPECT_EQ(strChannel, "2");
        EXPECT_EQ(strRange, QString::fromLatin1(k.szRange));
        EXPECT_EQ(bStillOpen, k.szMessage != nullptr);
        if (k.szMessage) {
            EXPECT_EQ(notifier.Texts(), std::vector<QString>{QString::fromLatin1(k.szMessage)});
            EXPECT_EQ(strSelected, k.strTyped); // the whole text selected for retyping
        } else {
            EXPECT_TRUE(notifier.Texts().empty());
            // An accepted value comes back as the number typed (10 on X, not 10000).
            EXPECT_DOUBLE_EQ(dValue, k.strTyped.toDouble());
            // The axis comes back as 1 only when Y was clicked.
            EXPECT_EQ(nAxis, k.nAxisClicked == 1 ? 1 : 0);
        }
    }
}

// An end of the range typed back as the dialog shows it (rounded) is inside,
// and Done hands over the end itself, which the trace reaches.
TEST(MarkEnterPtTest, AnEndTypedBackAsShownIsAcceptedAsTheEnd) {
    CMarkPointRange range;
    range.nChannel = 1;
    range.dXMin = 0;
    range.dXMax = 3499; // ms: the last sample, shown as 3.50 s
    range.dYMin = 4.29093;
    range.dYMax = 7.32938;
    range.strYUnit = "V";
    struct Case {
        int nAxis;
        QString strTyped;
        double dTaken; // NaN: refused
        const char* szRange;
    };
    // NaN marks a refused case; it is checked with isnan because NaN equals nothing.
    const double NO = std::nan("");
    // An end typed back exactly as shown is accepted as the end itself: "7.3294" gives 7.32938 and
    // "4.2909" gives 4.29093. A value past the shown rounding, "7.32941", is refused. On X, "3.5"
    // gives 3.499 (3499 ms), while "3.51" is refused.
    const Case kCases[] = {
        {1, "7.3294", 7.32938, "Range: 4.2909  to  7.3294  V"},
        {1, "4.2909", 4.29093, "Range: 4.2909  to  7.3294  V"},
        {1, "6", 6.0, "Range: 4.2909  to  7.3294  V"},
        {1, "7.32941", NO, "Range: 4.2909  to  7.3294  V"},
        {0, "3.5", 3.499, "Range: 0.00  to  3.50  s"},
        {0, "3.51", NO, "Range: 0.00  to  3.50  s"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.strTyped.toStdString());
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        double dValue = 0.0;
        // The axis starts on the other one, so the final check proves that the click set it.
        int nAxis = 1 - k.nAxis;
        QString strRange;
        WithDialog<CMarkEnterPt>(
            [&](CMarkEnterPt* pDlg) {
                // Clicking the axis sets the range text that is read next.
                DialogEvents::Click(k.nAxis == 1 ? pDlg->AxisY() : pDlg->AxisX());
                strRange = pDlg->RangeText()->text();
                pDlg->ValueEdit()->clear();
                Type(pDlg->ValueEdit(), k.strTyped);
                DialogEvents::Click(pDlg->DoneButton());
                if (pDlg->isVisible()) DialogEvents::Click(pDlg->CancelButton());
            },
            [&] { EXPECT_EQ(CMarkEnterPt::Run(nullptr, range, dValue, nAxis), !std::isnan(k.dTaken)); });
        EXPECT_EQ(strRange, QString::fromLatin1(k.szRange));
        if (std::isnan(k.dTaken)) {
            EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Input Value is Out of Range!"});
        } else {
            EXPECT_TRUE(notifier.Texts().empty());
            EXPECT_DOUBLE_EQ(dValue, k.dTaken);
            EXPECT_EQ(nAxis, k.nAxis);
        }
    }
}
