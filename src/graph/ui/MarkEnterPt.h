#pragma once
// CMarkEnterPt ("Mark A Point"): an X or Y value for the selected channel,
// with the range it must lie in; a value outside it is refused and the
// dialog stays open.
#include "graph/MarkPointRange.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CMarkEnterPt : public QDialog {
    Q_OBJECT
public:
    CMarkEnterPt(const CMarkPointRange& range, int nAxis, double dValue, QWidget* pParent = nullptr);

    int m_nAxis = 0; // 0 = X, 1 = Y
    double m_dValue = 0.0;

    /// Shows the dialog modally; on Done dValue and nAxis get the input.
    static bool Run(QWidget* pParent, const CMarkPointRange& range, double& dValue, int& nAxis);

    QLineEdit* ChannelEdit() const { return m_pChannel; }
    QRadioButton* AxisX() const { return m_pAxisX; }
    QRadioButton* AxisY() const { return m_pAxisY; }
    QLineEdit* ValueEdit() const { return m_pValue; }
    QLabel* RangeText() const { return m_pRange; }
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    void OnAxis(int nAxis);
    void OnDone();

    CMarkPointRange m_range;
    QLineEdit* m_pChannel = nullptr;
    QRadioButton* m_pAxisX = nullptr;
    QRadioButton* m_pAxisY = nullptr;
    QLineEdit* m_pValue = nullptr;
    QLabel* m_pRange = nullptr;
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
};
