#pragma once
// CAutoIDSelect: "AUTO SENSOR SELECTION", the choice between the sensors that
// share one auto-id on a channel. It lists the candidate names with the first
// selected; "Done" closes it with the chosen position. There is no Cancel
// button; closing the window (Esc) leaves the channel as it was.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;

class CAutoIDSelect : public QDialog {
    Q_OBJECT
public:
    /// nChannel 0-3; astrNames the candidates, position k naming auto-id id + k.
    CAutoIDSelect(int nChannel, const QStringList& astrNames, QWidget* pParent = nullptr);

    /// The chosen position (0 until the user picks another).
    int Choice() const { return m_nChoice; }

    /// Shows the dialog modally; returns the chosen position, or -1 when it
    /// was closed without "Done".
    static int Choose(int nChannel, const QStringList& astrNames, QWidget* pParent = nullptr);

    QComboBox* SensorCombo() const { return m_pCombo; }
    QLabel* ChannelLabel() const { return m_pChannel; }

private:
    QLabel* m_pChannel = nullptr;
    QComboBox* m_pCombo = nullptr;
    int m_nChoice = 0;
};
