#pragma once
// The analysis texts: the names of the analysis list, the derived channels'
// titles and the analyses' messages. Every text is used exactly as written.
#include <QString>

namespace AnalysisText {
// The analysis list, in the order of the analysis index.
inline const QString Differentiation = QStringLiteral("Differentiation");
inline const QString DifferentiationSlow = QStringLiteral("Differentiation (Slow)");
inline const QString DifferentiationKinematics = QStringLiteral("Differentiation (Kinematics)");
inline const QString LinearRegression = QStringLiteral("Linear Regression");
inline const QString RotarySpeed = QStringLiteral("Speed (Rotary Motion)");
inline const QString Integration = QStringLiteral("Integration");
inline const QString InstantaneousFrequency = QStringLiteral("Instantaneous Frequency");

// The selection dialog.
inline const QString DialogCaption = QStringLiteral("Data Analysis Mode");
inline const QString FunctionSelection = QStringLiteral("Function Selection");
inline const QString Done = QStringLiteral("Done");
inline const QString Cancel = QStringLiteral("Cancel");

// Derived channel titles.
inline const QString FirstDifferentiationTitle = QStringLiteral(" First Differentiation");
inline const QString SecondDifferentiationTitle = QStringLiteral(" Second Differentiation");
inline const QString FrequencyTitle = QStringLiteral("Frequency");
inline const QString VelocityTimeTitle = QStringLiteral("CH - Velocity Time");

// Messages.
inline const QString MedianRateTooLowForXYDifferentiation =
    QStringLiteral("Cannot go median for differentiation in Ch1 vs Ch2 because sampling rate less than 50!");
inline const QString TooFewPointsForRegression =
    QStringLiteral("At least two points are needed for a best straight line.\nPlease select a wider region.");
inline const QString TooFewPointsForStatistics =
    QStringLiteral("At least two points are needed for statistics.\nPlease select a wider region.");
inline const QString NoScaleForIntegration =
    QStringLiteral("The area cannot be computed: the channel's range gives no scale.");
inline const QString EmptyRegionForIntegration =
    QStringLiteral("The area cannot be computed: the selected region holds fewer than two samples.");
} // namespace AnalysisText
